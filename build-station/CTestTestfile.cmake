# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build-station
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("prefex")
subdirs("shortcut")
subdirs("platform")
subdirs("app")
subdirs("skin")
subdirs("station")
subdirs("app/program")
subdirs("tests")
