# CMake generated Testfile for 
# Source directory: /work/main/tests/prefex
# Build directory: /work/main/build-station/tests/prefex
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build-station/tests/prefex/prefex_tests[1]_include.cmake")
