# Qt 6 and the dialog layer's resource build (included by ZeBuild.cmake).
#
#   zeqtui_add_resources(target PREFIX :/name DIR dir)
#       checks the resource folder `dir` (dialogs.json, menus.json,
#       accelerators.json, strings.tsv, bitmaps.tsv, icons.tsv) with the layer's tool
#       zeqtui_rc, draws its bitmaps and compiles everything with rcc under
#       the prefix. An existing target gets the data among its sources; a
#       new name makes a data-only shared library lib<target>.so whose only
#       code is rcc's registration, run when the library is loaded. A bad
#       file fails the build with the tool's numbered message and position.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)

# rcc over one .qrc file into <out>/qrc_<name>.cpp; the file's name in the
# variable named by `result`.
function(zeqtui_rcc name qrc out result)
  set(cpp ${out}/qrc_${name}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${name} --output ${cpp} ${qrc}
    DEPENDS ${qrc} ${ARGN}
    COMMENT "Compiling the resources ${name}"
    VERBATIM)
  set(${result} ${cpp} PARENT_SCOPE)
endfunction()

function(zeqtui_add_resources target)
  cmake_parse_arguments(ARG "" "PREFIX;DIR" "" ${ARGN})
  get_filename_component(dir ${ARG_DIR} ABSOLUTE)
  string(REGEX REPLACE "^:/" "" bare ${ARG_PREFIX})
  string(MAKE_C_IDENTIFIER "${target}_${bare}" name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/zeqtui_resources/${name})
  set(inputs)
  foreach(f dialogs.json menus.json accelerators.json strings.tsv bitmaps.tsv icons.tsv)
    if(EXISTS ${dir}/${f})
      list(APPEND inputs ${dir}/${f})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${out}/resources.qrc
    COMMAND ${CMAKE_COMMAND} -E env ${ZE_BUILD_STEP_ENV} QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:zeqtui_rc> ${ARG_PREFIX} ${dir} ${out}
    DEPENDS zeqtui_rc ${inputs}
    COMMENT "Checking the resources ${ARG_PREFIX} (${dir})"
    VERBATIM)
  zeqtui_rcc(${name} ${out}/resources.qrc ${out} cpp ${inputs})
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${cpp})
  else()
    add_library(${target} SHARED ${cpp})
    target_link_libraries(${target} PRIVATE Qt6::Core)
  endif()
endfunction()
