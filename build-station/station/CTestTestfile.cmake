# CMake generated Testfile for 
# Source directory: /work/main/station
# Build directory: /work/main/build-station/station
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
