# Runs the binary rule file fuzz target from its seed files in a fresh
# working corpus: 60 seconds in continuous integration (CI set), a short
# smoke run otherwise. Fails when the fuzzer finds a crash, a hang or a leak.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  set(seconds 60)
else()
  set(seconds 5)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZ} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=10 -max_len=65536
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (${result}); the input is in ${WORK}/artifacts")
endif()
