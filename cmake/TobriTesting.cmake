# Every test runs in a scratch folder of its own with its own settings store,
# so the programs' "./Log" and "$XDG_CONFIG_HOME/Tobri" never touch the user's.
find_package(GTest REQUIRED)
include(GoogleTest)

set(TOBRI_TEST_SCRATCH ${CMAKE_BINARY_DIR}/test-scratch)

function(tobri_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(dir ${TOBRI_TEST_SCRATCH}/${name})
  file(MAKE_DIRECTORY ${dir} ${dir}/config ${dir}/run)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${dir}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "XDG_CONFIG_HOME=${dir}/config;XDG_RUNTIME_DIR=${dir}/run;QT_QPA_PLATFORM=offscreen;TOBRI_BIN_DIR=${TOBRI_BIN_DIR};TOBRI_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
endfunction()
