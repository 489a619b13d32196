# Fails when a test of the build in BUILD_DIR has no time limit (TIMEOUT): a
# fault that makes a test loop must fail it, not hang the run.
# Usage: cmake -DCTEST=ctest -DBUILD_DIR=DIR -P check-time-limits.cmake
execute_process(COMMAND ${CTEST} --show-only=json-v1 --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE json RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${BUILD_DIR}")
endif()
string(JSON tests GET "${json}" tests)
string(JSON count LENGTH "${tests}")
set(unlimited "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON test GET "${tests}" ${i})
  string(JSON name GET "${test}" name)
  string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
  # A TIMEOUT property reads {"name" : "TIMEOUT", "value" : N} in the listing.
  if(NOT properties MATCHES "\"name\" *: *\"TIMEOUT\"")
    list(APPEND unlimited "${name}")
  endif()
endforeach()
if(unlimited)
  list(JOIN unlimited "\n  " names)
  message(FATAL_ERROR "tests without a TIMEOUT:\n  ${names}")
endif()
message(STATUS "${count} tests, each with a TIMEOUT")
