# CMake generated Testfile for 
# Source directory: /work/main/app/program
# Build directory: /work/main/build-station/app/program
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
