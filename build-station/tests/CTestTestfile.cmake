# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build-station/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("app")
subdirs("platform")
subdirs("prefex")
subdirs("shortcut")
subdirs("skin")
