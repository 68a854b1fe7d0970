# Every test runs in a scratch folder of its own with its own settings store,
# so the programs' "./Log" and "$XDG_CONFIG_HOME/Tobri" never touch the user's.
find_package(GTest REQUIRED)
include(GoogleTest)

set(TOBRI_TEST_SCRATCH ${CMAKE_BINARY_DIR}/test-scratch)
# Every run starts from an empty scratch tree.
file(REMOVE_RECURSE ${TOBRI_TEST_SCRATCH})

add_library(tobri_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/common/testmain.cpp)
target_link_libraries(tobri_test_main PUBLIC GTest::gtest)
target_include_directories(tobri_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/common)
target_compile_definitions(tobri_test_main PRIVATE
  TOBRI_BIN_DIR="${TOBRI_BIN_DIR}" TOBRI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# tobri_add_gtest(name SOURCES ... LIBS ... [ENV NAME=value ...] [TIMEOUT s] [LOCK resource]
#                 [FIXTURE name])
# LOCK: tests that hold the same resource (a fixed port) never run at once.
# FIXTURE: the tests need what the test marked FIXTURES_SETUP `name` makes.
function(tobri_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT;LOCK;FIXTURE" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tobri_test_main)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    # Each test process gets a folder of its own (ctest runs them in parallel).
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/common/inscratch.sh)
  set(dir ${TOBRI_TEST_SCRATCH}/${name})
  file(MAKE_DIRECTORY ${dir})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_FIXTURE)
    list(APPEND props FIXTURES_REQUIRED ${T_FIXTURE})
  endif()
  if(T_ENV)
    # One variable only: the discovery script flattens lists.
    list(APPEND props ENVIRONMENT ${T_ENV})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${dir}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES ${props})
endfunction()
