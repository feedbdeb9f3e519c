# One plug-in binary, made the same way for every format:
#
#   brumhold_plugin_binary(TARGET name FORMAT vst2|vst3|clap|lv2
#                          SOURCES ... EXPORTS file.def exports.map
#                          [OUTPUT_NAME name] [SUFFIX .ext] [OUTPUT_DIRECTORY dir])
#
# A module library with the panel images inside (the resources target), the
# C++ symbols hidden, and only the format's entry points exported: on
# Windows the module-definition file (.def) names them, elsewhere the version
# script (.map) leaves only them global. Undefined symbols fail the link.
# The C and C++ runtimes are linked in (on Windows for every program, by the
# top-level link options; elsewhere here, except in sanitizer trees, whose
# runtimes want the shared C++ runtime). Export files are named relative to
# the calling folder. Each binary's export test checks that it exports its
# format's entry points and nothing else: tests/module (VST 2), tests/vst3,
# tests/clap and tests/lv2.
function(brumhold_plugin_binary)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;FORMAT;OUTPUT_NAME;SUFFIX;OUTPUT_DIRECTORY" "SOURCES;EXPORTS")
  if(NOT arg_TARGET OR NOT arg_SOURCES OR NOT arg_EXPORTS)
    message(FATAL_ERROR "brumhold_plugin_binary: TARGET, SOURCES and EXPORTS are required")
  endif()
  if(NOT arg_FORMAT MATCHES "^(vst2|vst3|clap|lv2)$")
    message(FATAL_ERROR "brumhold_plugin_binary(${arg_TARGET}): FORMAT is vst2, vst3, clap or lv2, not '${arg_FORMAT}'")
  endif()
  set(def_file "")
  set(map_file "")
  foreach(file IN LISTS arg_EXPORTS)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE file)
    if(file MATCHES "\\.def$")
      set(def_file ${file})
    elseif(file MATCHES "\\.map$")
      set(map_file ${file})
    else()
      message(FATAL_ERROR "brumhold_plugin_binary(${arg_TARGET}): ${file} is neither a .def nor a .map file")
    endif()
  endforeach()

  add_library(${arg_TARGET} MODULE ${arg_SOURCES} ${BRUMHOLD_MODULE_RESOURCES})
  set_source_files_properties(${BRUMHOLD_MODULE_RESOURCES} PROPERTIES GENERATED TRUE)
  if(WIN32)
    set_source_files_properties(${BRUMHOLD_MODULE_RESOURCES} PROPERTIES
                                OBJECT_DEPENDS "${BRUMHOLD_IMAGES};${BRUMHOLD_IMAGES_2X}")
  endif()
  add_dependencies(${arg_TARGET} brumhold_resources)
  set_target_properties(${arg_TARGET} PROPERTIES PREFIX "" BRUMHOLD_PLUGIN_FORMAT ${arg_FORMAT}
                                                 CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(arg_OUTPUT_NAME)
    set_target_properties(${arg_TARGET} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  endif()
  if(arg_SUFFIX)
    set_target_properties(${arg_TARGET} PROPERTIES SUFFIX ${arg_SUFFIX})
  endif()
  if(arg_OUTPUT_DIRECTORY)
    set_target_properties(${arg_TARGET} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY}
                                                   RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
  endif()

  target_link_options(${arg_TARGET} PRIVATE -Wl,--no-undefined)
  if(WIN32)
    if(NOT def_file)
      message(FATAL_ERROR "brumhold_plugin_binary(${arg_TARGET}): a Windows binary needs a .def file among EXPORTS")
    endif()
    target_sources(${arg_TARGET} PRIVATE ${def_file})
    if(arg_FORMAT STREQUAL "vst3" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
      # The VST 3 factory function is __stdcall: exported under its plain name.
      target_link_options(${arg_TARGET} PRIVATE -Wl,--enable-stdcall-fixup)
    endif()
  else()
    if(NOT map_file)
      message(FATAL_ERROR "brumhold_plugin_binary(${arg_TARGET}): an ELF binary needs a .map file among EXPORTS")
    endif()
    target_link_options(${arg_TARGET} PRIVATE -Wl,--version-script=${map_file})
    set_property(TARGET ${arg_TARGET} APPEND PROPERTY LINK_DEPENDS ${map_file})
    if(NOT BRUMHOLD_SANITIZE)
      target_link_options(${arg_TARGET} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
endfunction()
