# Shared build settings and helper functions of the suite.
#
#   ze_add_library(name SOURCES ... [LINKS ...])   shared library lib<name>.so
#   ze_add_program(name SOURCES ... [LINKS ...])   program in build/bin
#   ze_add_gtest(name [QT] [NO_TUNING_HELPERS] SOURCES ... [LINKS ...])
#                                                  GoogleTest executable under CTest
#                                                  (QT: Qt widgets, offscreen, with
#                                                  the dialog layer's test fixture
#                                                  zeqtui_test as its main;
#                                                  NO_TUNING_HELPERS: a test beside
#                                                  the tuning tool)
#   ze_add_messages(lang file ...)                 message-text fragments for the
#                                                  catalogue build/lib/zetxt_<lang>.txt
#   ze_library_part(lib FOLDER dir [TEST_LINKS ...])
#                                                  one folder's share of a library
#                                                  built from several folders

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# The layering check (tools/check_layering) reads the build's targets, links
# and include paths from CMake's file API. CMake answers the queries present
# when it generates, so ./setup writes this one before the first run; this
# keeps it for builds configured otherwise (their next run answers it).
file(WRITE ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/client-tunivar/codemodel-v2 "")

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# Assertions stay on in every build: they guard cheap invariants.
set(CMAKE_CXX_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)

find_program(ZE_CCACHE ccache)
if(ZE_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${ZE_CCACHE})
endif()

option(ZE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZE_SANITIZE)
  # -g1: line tables only, enough for the sanitizers' stack traces and a
  # fifth quicker to compile than full debug information.
  # float-cast-overflow: a double converted to an integer it does not fit
  # (a figure read from a file), which "undefined" leaves out.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
# The environment of the build's own steps that run our programs (grammar
# tables, resources, rule files, the test templates, the demo instance and
# settings, the tuning road of the shell's tests): `cmake -E env
# ${ZE_BUILD_STEP_ENV} ...`. They make files; they test nothing, so in the
# sanitizer build they run without the leak check at exit (leaks of a build
# step are not the tests' concern), without the quarantine of freed memory
# and without the allocation stacks: the quarantine alone tripled the CPU
# time of building the demo instance. The tests keep the defaults. A build
# without the sanitizers ignores the variable.
set(ZE_BUILD_STEP_ENV ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0:malloc_context_size=0)

add_compile_options(-Wall -Wextra)

# Links with lld when it is there (./setup installs it): it links our
# libraries and programs in a half to a fifth of the CPU time of the default
# linker, and the build links about a hundred and thirty of them. Without
# it the compiler's default linker is used. ZE_LINKER_OPTIONS carries the
# choice to the commands that call the compiler themselves (the fuzz
# targets).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZE_HAVE_LLD)
set(ZE_LINKER_OPTIONS)
if(ZE_HAVE_LLD)
  set(ZE_LINKER_OPTIONS -fuse-ld=lld)
  add_link_options(${ZE_LINKER_OPTIONS})
endif()

# Test programs are compiled without optimisation: their sources are half of
# the build's compile time, the optimiser spends most of it on the code that
# GoogleTest's macros expand to, and a test's run time goes into the
# libraries it calls, which keep the build's flags. ZE_LIBRARIES_OPTIMIZED
# tells a test whether those libraries are optimised (tests that only an
# optimised build has time for).
set(ZE_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation flag of the test programs' own sources")
# Each test program is compiled in unity batches: ZE_TEST_UNITY_BATCH of its
# sources are included into one translation unit, so GoogleTest's and our
# headers are parsed once per batch instead of once per file. A test source's
# file-local names (anonymous namespaces, statics, macros) must therefore be
# distinct within its program. 0 compiles each source on its own.
set(ZE_TEST_UNITY_BATCH 6 CACHE STRING "Test sources per unity translation unit (0: no unity build)")
if(ZE_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ZE_LIBRARIES_OPTIMIZED 0)
else()
  set(ZE_LIBRARIES_OPTIMIZED 1)
endif()

# ZE_TEST_PER_PROGRAM (the default) registers each test program as one CTest
# test that runs all its cases in one process: starting a process and
# loading the libraries costs more than most test cases (about two thousand
# of them), and a failing case still names itself in the output. Configured
# OFF, each case is a test of its own, so a developer can run one by name.
option(ZE_TEST_PER_PROGRAM "One CTest test per test program instead of one per test case" ON)
set(ZE_TEST_PROGRAM_TIMEOUT 3000 CACHE STRING "Time limit in seconds of a whole test program (ZE_TEST_PER_PROGRAM)")

# Libraries and programs are compiled in unity batches too:
# ZE_UNITY_BATCH of a target's sources are included into one translation
# unit (ze_finish_unity_batches: every target of two sources or more but the
# test programs, which have their own batch size). Most of a source's
# compile time goes into parsing the headers it includes and instantiating
# their templates, which a batch does once: a batch of eight compiles in
# about two fifths of the time of its sources one by one. A source's
# file-local names (anonymous namespaces, statics, macros) must therefore be
# distinct from those of the other sources of its target, or the source is
# named in ZE_UNITY_ALONE (path from the top of the tree) and compiled on its
# own; so are the sources generated into the build tree (grammar tables,
# resources), whose tables share their names. 0 compiles every source on its
# own.
set(ZE_UNITY_BATCH 8 CACHE STRING "Sources per unity translation unit of a library or program (0: no unity build)")
set(ZE_UNITY_ALONE
    model/core/src/zejm_journal.cpp
    model/core/src/zeob_repository.cpp
    model/core/src/zerc_repcontrol.cpp
    model/core/src/zeur_user_rule.cpp
    model/core/src/zevd_validate.cpp
    model/schema/src/zels_export_tables.cpp
    model/schema/src/zels_import_storage.cpp
    model/schema/src/zels_parts.cpp
    model/session/src/zeob_database_file.cpp
    model/session/src/zeob_instance.cpp
    model/session/src/zeob_instance_file.cpp
    model/session/src/zeob_instancestats_report.cpp
    model/statement/src/zesm_sql.cpp
    model/workload/src/zewk_cache_import.cpp
    model/workload/src/zewk_export.cpp
    model/workload/src/zewk_kwf_reader.cpp
    model/workload/src/zewk_request.cpp
    model/workload/src/zewk_trace_translate.cpp
    model/zeglue/src/zeglue_user_rule.cpp)

set(ZE_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
# The Corvan demo instance, built once per build (platform/cvn73/CMakeLists.txt).
set(ZE_DEMO_DIR ${CMAKE_BINARY_DIR}/demo-instance)
set(ZE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ZE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZE_LIB_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZE_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive)
set(CMAKE_BUILD_RPATH ${ZE_LIB_DIR})

function(ze_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  # Calls inside a library bind locally instead of through the PLT.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

function(ze_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# Every test runs with the build's library directory as its working set-up:
# ZE_TEST_DATA names the folder's tests/data, ZE_INCLUDE_DIR its include/
# (headers a test reads as text, such as the message id tables), ZE_LIB_DIR
# the built libraries and catalogues.
# DATA and INCLUDE name other folders for ZE_TEST_DATA and ZE_INCLUDE_DIR
# (default: tests/data and include of the current source folder). QT marks a
# test of widgets: it runs with QT_QPA_PLATFORM=offscreen, so it needs no
# display (CI has none). NO_TUNING_HELPERS leaves out what only the tuning
# tool's tests use (the shared test helpers of foundation/tests/shared and
# the tuning tool's message catalogues); the tests of platform/, om/,
# gui/dpkocx/ and import/, which may not use the tuning tool, always go
# without them (tools/check_layering refuses the include path there).
function(ze_add_gtest name)
  cmake_parse_arguments(ARG "QT;NO_TUNING_HELPERS" "DATA;INCLUDE" "SOURCES;LINKS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(platform|om|import|gui/dpkocx)(/|$)")
    set(ARG_NO_TUNING_HELPERS TRUE)
  endif()
  if(NOT ARG_DATA)
    set(ARG_DATA ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  endif()
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(TARGET ${name} PROPERTY ZE_TEST_PROGRAM TRUE)
  # Every test program has the one scratch directory helper
  # (platform/basis35/testing/ze_scratch_dir.h).
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock ze_scratch)
  # A widget test's main is the dialog layer's fixture (one QApplication,
  # offscreen, Fusion, DejaVu Sans 9, Qt warnings fail the test).
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE zeqtui_test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_options(${name} PRIVATE ${ZE_TEST_OPTIMIZATION})
  if(ZE_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZE_TEST_UNITY_BATCH})
    # The compiler warns of a type from an anonymous namespace used by a type
    # that a header declares (a fault in a header included twice); in a unity
    # batch every test source counts as an included file, so a fixture in an
    # anonymous namespace would warn at each TEST_F.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZE_LIBRARIES_OPTIMIZED=${ZE_LIBRARIES_OPTIMIZED}
    ZE_TEST_DATA="${ARG_DATA}"
    ZE_INCLUDE_DIR="${ARG_INCLUDE}"
    ZE_LIB_DIR="${ZE_LIB_DIR}")
  if(NOT ARG_NO_TUNING_HELPERS)
    # Test helpers shared by the tuning tool's tests, and its catalogues.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/foundation/tests/shared)
    add_dependencies(${name} ze_catalogues)
  endif()
  # One value per property: discovery does not pass lists through.
  set(qt_env)
  if(ARG_QT)
    set(qt_env ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  endif()
  if(ZE_TEST_PER_PROGRAM)
    add_test(NAME ${name} COMMAND ${name} --gtest_also_run_disabled_tests
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ZE_LIB_DIR=${ZE_LIB_DIR}" ${qt_env} TIMEOUT ${ZE_TEST_PROGRAM_TIMEOUT})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "ZE_LIB_DIR=${ZE_LIB_DIR}" ${qt_env})
  endif()
endfunction()

# One folder's share of a library that several folders build together (the
# object model's libzeobj.so is built from model/core, model/session, ...).
# The library is made first with ze_add_library (its own include/ may be
# absent); then each folder contributes, by pattern, so adding a file needs
# no edit:
#   <dir>/src/*.cpp        sources of the library
#   <dir>/include          public include directory of the library
#   <dir>/text/us/*.txt    message-text fragments
#   <dir>/tests/*.cpp      the test program <lib>_<folder>_tests, linked with
#                          the library and TEST_LINKS; its ZE_TEST_DATA is
#                          <dir>/tests/data
# A folder that does not exist contributes nothing.
function(ze_library_part lib)
  cmake_parse_arguments(ARG "" "FOLDER" "TEST_LINKS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER})
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/src/*.cpp)
  file(GLOB texts CONFIGURE_DEPENDS ${dir}/text/us/*.txt)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  target_sources(${lib} PRIVATE ${sources})
  target_include_directories(${lib} PUBLIC ${dir}/include)
  if(texts)
    ze_add_messages(us ${texts})
  endif()
  if(tests)
    string(REPLACE "/" "_" part ${ARG_FOLDER})
    ze_add_gtest(${lib}_${part}_tests SOURCES ${tests} LINKS ${lib} ${ARG_TEST_LINKS}
                 DATA ${dir}/tests/data INCLUDE ${dir}/include)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ZeQtUi.cmake)
add_custom_target(ze_catalogues ALL)

function(ze_add_messages lang)
  foreach(f IN LISTS ARGN)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ZE_MESSAGES_${lang} ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZE_MESSAGE_LANGS ${lang})
endfunction()

# Concatenates the fragments of each language into build/lib/zetxt_<lang>.txt.
function(ze_finish_message_catalogues)
  get_property(langs GLOBAL PROPERTY ZE_MESSAGE_LANGS)
  if(NOT langs)
    return()
  endif()
  list(REMOVE_DUPLICATES langs)
  foreach(lang IN LISTS langs)
    get_property(files GLOBAL PROPERTY ZE_MESSAGES_${lang})
    list(SORT files)
    set(out ${ZE_LIB_DIR}/zetxt_${lang}.txt)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} "-DOUT=${out}" "-DFILES=${files}"
              -P ${ZE_CMAKE_DIR}/concat_catalogue.cmake
      DEPENDS ${files}
      COMMENT "Message catalogue ${lang}"
      VERBATIM)
    add_custom_target(ze_catalogue_${lang} DEPENDS ${out})
    add_dependencies(ze_catalogues ze_catalogue_${lang})
  endforeach()
endfunction()

# Every target of the tree, folder by folder (for the finishing steps that
# set properties on what the folders made).
function(ze_all_targets out)
  set(all)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The sanitizer build compiles everything but the test programs with -Og
# (the test programs with ZE_TEST_OPTIMIZATION): under the sanitizers it
# compiles a quarter to a third quicker than -O1 and the tests run about as
# fast. The test programs' own sources are compiled with AddressSanitizer
# only: UndefinedBehaviorSanitizer stays on every library and program source,
# where the faults it finds live, and instrumenting the test sources with it
# cost about a third of the sanitizer build's compile time. The test sources
# also go without AddressSanitizer's use-after-scope check, which poisons
# every temporary of GoogleTest's assertion macros at -O0 (a tenth to a
# quarter of a test batch's compile time); their stack variables keep their
# guard zones, so a library call writing past a test's buffer is still
# caught. Called once, after every folder has made its targets.
function(ze_finish_sanitizer_options)
  if(NOT ZE_SANITIZE)
    return()
  endif()
  ze_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} ZE_TEST_PROGRAM)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      if(test)
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=undefined
                                                                       -fno-sanitize-address-use-after-scope)
      else()
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -Og)
      endif()
    endif()
  endforeach()
endfunction()

# Unity batches for the commands that call the compiler themselves (the fuzz
# targets, which compile a library's sources again with clang's
# instrumentation): writes the sources into unity files of ZE_UNITY_BATCH
# under the current build folder's unity-<name>/, batched as
# ze_finish_unity_batches batches a library given the same sources in the
# same order (so a clash of file-local names fails the library's build
# first), and sets out to what to compile: the unity files, and the sources
# that are compiled alone (ZE_UNITY_ALONE, generated sources, a batch of
# one).
function(ze_unity_files out name)
  if(NOT ZE_UNITY_BATCH GREATER 0)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result)
  set(batch)
  set(group 0)
  foreach(source IN LISTS ARGN ITEMS ZE_UNITY_FLUSH)
    if(source STREQUAL "ZE_UNITY_FLUSH")
      set(flush TRUE)
    else()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${abs} NORMALIZE generated)
      if(generated OR rel IN_LIST ZE_UNITY_ALONE)
        list(APPEND result ${abs})
      else()
        list(APPEND batch ${abs})
      endif()
      list(LENGTH batch size)
      set(flush FALSE)
      if(size EQUAL ZE_UNITY_BATCH)
        set(flush TRUE)
      endif()
    endif()
    list(LENGTH batch size)
    if(flush AND size EQUAL 1)
      list(APPEND result ${batch})
    elseif(flush AND size GREATER 1)
      set(content "/* Unity batch of ${name} (cmake/ZeBuild.cmake). */\n")
      foreach(file IN LISTS batch)
        string(APPEND content "#include \"${file}\"\n")
      endforeach()
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/unity-${name}/unity_${group}.cpp)
      file(CONFIGURE OUTPUT ${unity} CONTENT "${content}" @ONLY)
      list(APPEND result ${unity})
      math(EXPR group "${group} + 1")
    endif()
    if(flush)
      set(batch)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Puts the sources of every library and program of two sources or more into
# unity batches of ZE_UNITY_BATCH (see above). Called once, after every
# folder has made its targets.
function(ze_finish_unity_batches)
  if(NOT ZE_UNITY_BATCH GREATER 0)
    return()
  endif()
  ze_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} ZE_TEST_PROGRAM)
    if(test OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    # Batches are unity groups (UNITY_BUILD_MODE GROUP): a source without
    # a group is compiled alone.
    set(batched 0)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE abs)
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${abs} NORMALIZE generated)
      if(NOT generated AND NOT rel IN_LIST ZE_UNITY_ALONE)
        math(EXPR group "${batched} / ${ZE_UNITY_BATCH}")
        set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
        math(EXPR batched "${batched} + 1")
      endif()
    endforeach()
    if(batched GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
      # As in the test programs' batches: a type of a source's anonymous
      # namespace used by a type its header declares would warn.
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# Compiles the sources of a fuzz target (or of its instrumented library) for
# the commands that call the compiler themselves, one command per source, so
# the build spreads them over the cores instead of compiling them one after
# the other in the link command; sets out to the object files, in the order
# of the sources, for that command to link. COMPILER and FLAGS are the
# compiler and its flags for every source (generator expressions and lists
# expand); each object also waits for DEPENDS (the targets whose generated
# headers the sources include). The compiler writes each object's header
# dependencies, so an edit of a header recompiles what includes it.
function(ze_fuzz_objects out name)
  cmake_parse_arguments(ARG "" "COMPILER" "FLAGS;SOURCES;DEPENDS" ${ARGN})
  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(GET source FILENAME file)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/fuzz-objects/${name}/${file}.o)
    if(object IN_LIST objects)
      message(FATAL_ERROR "ze_fuzz_objects(${name}): two sources named ${file}")
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${ARG_COMPILER} ${ARG_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source} ${ARG_DEPENDS}
      DEPFILE ${object}.d
      COMMENT "Instrumented object ${file} of ${name}"
      COMMAND_EXPAND_LISTS
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()
