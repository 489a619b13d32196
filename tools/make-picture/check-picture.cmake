# Runs make-picture once and checks what it did. Called by the pictures.* tests:
#   cmake -DTOOL=... -DKIND=ico|bmp|png... -DMAP=... -DOUT=... [options] -P check-picture.cmake
# Options:
#   -DEXPECT_EXIT=2      the map is malformed: exit status 2, a message, no output file
#   -DSAME_AS=FILE       the output must equal FILE byte for byte
#   -DCONVERT=PROG -DPPM=FILE
#                        ImageMagick must decode the output to the pixels listed in the
#                        plain PPM FILE
#   -DCONVERT=PROG -DALPHA_PGM=FILE
#                        ImageMagick must decode the output's alpha to the plain PGM FILE
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()

file(REMOVE "${OUT}")
execute_process(COMMAND "${TOOL}" "${KIND}" "${MAP}" "${OUT}"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status STREQUAL EXPECT_EXIT)
  message(FATAL_ERROR "make-picture ${KIND} ${MAP}: exit status ${status}, expected ${EXPECT_EXIT}\n${errors}")
endif()

if(NOT EXPECT_EXIT EQUAL 0)
  if(errors STREQUAL "")
    message(FATAL_ERROR "make-picture rejected ${MAP} without saying why")
  endif()
  if(EXISTS "${OUT}")
    message(FATAL_ERROR "make-picture rejected ${MAP} but still wrote ${OUT}")
  endif()
  message(STATUS "rejected as expected: ${errors}")
  return()
endif()

if(DEFINED SAME_AS)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${SAME_AS}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${SAME_AS} does not match ${MAP}; run scripts/make-pictures and commit the result")
  endif()
endif()

# Decodes OUT with ImageMagick (extra arguments first, then the output
# format) and compares the numbers with those in the plain PNM file EXPECTED.
function(_expect_decoded expected format)
  execute_process(COMMAND "${CONVERT}" "${OUT}" ${ARGN} -compress none ${format}:-
                  RESULT_VARIABLE status OUTPUT_VARIABLE decoded ERROR_VARIABLE errors)
  if(status)
    message(FATAL_ERROR "${CONVERT} cannot read ${OUT}:\n${errors}")
  endif()
  file(READ "${expected}" wanted)
  # Plain PNM is whitespace-separated numbers; compare the numbers, not the layout.
  foreach(var decoded wanted)
    string(REGEX REPLACE "[ \t\r\n]+" " " ${var} "${${var}}")
    string(STRIP "${${var}}" ${var})
  endforeach()
  if(NOT decoded STREQUAL wanted)
    message(FATAL_ERROR "${OUT} decodes to\n  ${decoded}\nexpected\n  ${wanted}")
  endif()
endfunction()

if(DEFINED PPM)
  _expect_decoded("${PPM}" ppm)
endif()
if(DEFINED ALPHA_PGM)
  _expect_decoded("${ALPHA_PGM}" pgm -alpha extract)
endif()
