# Run after a test program is built: lists its test suites (those FILTER selects) into OUT, as the
# CMake list `tavrelin_suites`, which the program's CTest include file reads.
execute_process(COMMAND "${EXE}" --gtest_list_tests "--gtest_filter=${FILTER}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} could not list its tests (${rc}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Suites stand at the start of a line ("Suite." or "Instance/Suite.", perhaps with a comment);
  # their tests are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${OUT}.new" "set(tavrelin_suites [==[${suites}]==])\n")
file(RENAME "${OUT}.new" "${OUT}")
