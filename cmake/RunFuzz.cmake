# Runs one libFuzzer target for a bounded number of inputs from a fixed seed (cmake -P), with
#   FUZZER   the fuzz target
#   SCRATCH  a folder emptied first, where the fuzzer keeps the inputs it finds
#   CORPUS   the checked-in starting inputs (may be absent)
#   RUNS     how many inputs to try; SECONDS  the time limit
# Fails, with the fuzzer's report, when the target crashes, leaks or trips a sanitizer.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(folders "${SCRATCH}")
if(EXISTS "${CORPUS}")
  list(APPEND folders "${CORPUS}")
endif()
execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_total_time=${SECONDS} -rss_limit_mb=2048
          -print_final_stats=1 ${folders}
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the crashing input is in ${SCRATCH}")
endif()
