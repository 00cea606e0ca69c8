# One bounded fuzz run: the seeds are copied to a fresh corpus folder (the run adds to it), then the
# target runs for a few seconds. Called by CTest with FUZZER, SEEDS, CORPUS and SECONDS.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
# A target without seeds starts from an empty corpus: an empty SEEDS would glob the filesystem's root.
if(SEEDS)
  file(GLOB seeds ${SEEDS}/*)
  if(seeds)
    file(COPY ${seeds} DESTINATION ${CORPUS})
  endif()
endif()
# The target's scratch files go to a folder of the run's own, which must be empty when the run ends.
set(scratch ${CORPUS}-scratch)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
set(ENV{TMPDIR} ${scratch})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10
          -print_final_stats=1 ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz run failed (${result})")
endif()
file(GLOB left ${scratch}/*)
if(left)
  message(FATAL_ERROR "fuzz run left files behind: ${left}")
endif()
file(REMOVE_RECURSE ${scratch})
