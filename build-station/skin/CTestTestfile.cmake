# CMake generated Testfile for 
# Source directory: /work/main/skin
# Build directory: /work/main/build-station/skin
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
