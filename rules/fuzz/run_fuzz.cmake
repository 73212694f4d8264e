# Runs a fuzz target (FUZZ) from its seed files (every file of the folders
# SEEDS and, when given, MORE_SEEDS) in a fresh working corpus (WORK): 60
# seconds in continuous integration (CI set; CI_SECONDS when given), a
# short smoke run otherwise.
# MAX_LEN bounds an input (default 65536). Fails when the fuzzer finds a
# crash, a hang or a leak.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  set(seconds 60)
  if(DEFINED CI_SECONDS)
    set(seconds ${CI_SECONDS})
  endif()
else()
  set(seconds 5)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
if(NOT DEFINED MAX_LEN)
  set(MAX_LEN 65536)
endif()
file(GLOB seeds ${SEEDS}/*)
if(DEFINED MORE_SEEDS)
  file(GLOB more ${MORE_SEEDS}/*)
  list(APPEND seeds ${more})
endif()
file(COPY ${seeds} DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZ} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=10 -max_len=${MAX_LEN}
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (${result}); the input is in ${WORK}/artifacts")
endif()
