# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "RelWithDebInfo")
  file(REMOVE_RECURSE
  "app/CMakeFiles/tobri_app_autogen.dir/AutogenUsed.txt"
  "app/CMakeFiles/tobri_app_autogen.dir/ParseCache.txt"
  "app/tobri_app_autogen"
  "platform/CMakeFiles/tobri_platform_autogen.dir/AutogenUsed.txt"
  "platform/CMakeFiles/tobri_platform_autogen.dir/ParseCache.txt"
  "platform/tobri_platform_autogen"
  "skin/CMakeFiles/tobri_skin_autogen.dir/AutogenUsed.txt"
  "skin/CMakeFiles/tobri_skin_autogen.dir/ParseCache.txt"
  "skin/tobri_skin_autogen"
  )
endif()
