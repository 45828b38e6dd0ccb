# Run by CTest (see TestSuites.cmake): asks a test program for its tests and writes one add_test per
# suite into `list_file`, with the suites' names in `suites`.
function(sorelle_write_test_suites program list_file working_directory)
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${working_directory}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} could not list its tests (${result}):\n${listing}\n${errors}")
  endif()
  # A suite's line is its name and a dot, perhaps followed by a comment naming its type parameter; the
  # tests' lines are indented. Semicolons (in a parameter's comment) would split CMake's list.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      string(APPEND content "add_test([==[${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n")
    endif()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${program} listed no tests:\n${listing}")
  endif()
  string(APPEND content "set(suites [==[${suites}]==])\n")
  file(WRITE "${list_file}" "${content}")
endfunction()
