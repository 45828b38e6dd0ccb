# One CTest test per GoogleTest suite: `<Suite>` runs `<program> --gtest_filter=<Suite>.*`.
#
# A test program's start (loading the program, Qt, fonts, a GL context, the sanitizers' runtime) cost
# more CPU than most of its tests: run one process per test, the cheap tests of a program took four to
# five times the CPU they take in one process. A suite's tests share a fixture and a subject, so they
# run together; the suites still run in parallel, and a failure names the suite and, in its output,
# the test.
#
# The suites are listed when CTest starts (like gtest_discover_tests' PRE_TEST mode), again only once
# the program is rebuilt; two programs must not name a suite alike, or CTest stops with an error.
#
# sorelle_add_test_suites(target [PROPERTIES name value ...])
function(sorelle_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  # The properties go into the generated file as bracket arguments, so lists (an environment) stay whole.
  set(properties "")
  list(LENGTH arg_PROPERTIES count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET arg_PROPERTIES ${i} name)
      list(GET arg_PROPERTIES ${j} value)
      string(APPEND properties " ${name} [==[${value}]==]")
    endforeach()
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(EXISTS \"\${program}\")
  if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\")
    include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuitesList.cmake]==])
    sorelle_write_test_suites(\"\${program}\" \"\${list_file}\" [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  endif()
  include(\"\${list_file}\")
  foreach(suite IN LISTS suites)
    list(FIND sorelle_suites_seen \"\${suite}\" seen)
    if(NOT seen EQUAL -1)
      message(FATAL_ERROR \"Two test programs have a suite named \${suite}; rename one.\")
    endif()
    list(APPEND sorelle_suites_seen \"\${suite}\")
    set_tests_properties(\"\${suite}\" PROPERTIES WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]${properties})
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
