# Runs a fuzz target (FUZZ) from its seed files (every file of the folders
# SEEDS and, when given, MORE_SEEDS) in a fresh working corpus (WORK): 60
# seconds in continuous integration (CI set; CI_SECONDS when given), a
# short smoke run otherwise.
# MAX_LEN bounds an input (default 65536). Fails when the fuzzer finds a
# crash, a hang or a leak.
# The inputs follow a fixed seed (1, or the environment's ZE_FUZZ_SEED; "0"
# leaves the choice to the fuzzer), so that a run that fails in continuous
# integration fails again from the same seed where it is examined: a search
# for new findings runs longer with other seeds, apart from the gate.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  set(seconds 60)
  if(DEFINED CI_SECONDS)
    set(seconds ${CI_SECONDS})
  endif()
else()
  set(seconds 5)
endif()
set(seed 1)
if(DEFINED ENV{ZE_FUZZ_SEED} AND NOT "$ENV{ZE_FUZZ_SEED}" STREQUAL "")
  set(seed $ENV{ZE_FUZZ_SEED})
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
  COMMAND ${FUZZ} -seed=${seed} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=10 -max_len=${MAX_LEN}
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzz target failed (${result}); the input is in ${WORK}/artifacts")
endif()
