# Shared helpers: one line per layer, per precompiled header and per test area.
#
#   vellmora_pch(<name> HEADERS <h>... [LINK <targets>...])
#       a precompiled header that layers and test areas reuse (REUSE_FROM):
#       built once, not once per target. LINK names what its headers need.
#   vellmora_layer(<target> DIR <folder> [USES <layers>...] [LINK <targets>...]
#                  [PRIVATE_LINK <targets>...] [PCH <pch name>])
#       one static library from every .cpp/.h under <folder>. Its headers are
#       included as "<folder name>/..." ("domain/model/x.h"), and a file of the
#       layer sees only its own folder and those of the layers in USES (and
#       theirs): a wrong include fails to compile. LINK: outside libraries its
#       headers use; PRIVATE_LINK: those only its .cpp files use.
#   vellmora_layer_rule(<layer> CANNOT_INCLUDE <header>)
#       a ctest case showing that a file of <layer> cannot include <header>.
#   vellmora_page_folders_rule(<name> DIR <folder> [REFUSES <regex>])
#       a ctest case checking the includes between the folders of <folder>
#       against the rooms its README.md declares (cmake/page_folders.cmake);
#       with REFUSES it passes only when the check fails with that message.
#
# Every layer joins the global list VELLMORA_LAYERS (link order kept), which
# the benchmarks and the catch-all test areas link.

set(VELLMORA_PCH_CORE "${CMAKE_CURRENT_LIST_DIR}/pch_core.h")
set(VELLMORA_PCH_WIDGETS "${CMAKE_CURRENT_LIST_DIR}/pch_widgets.h")
set(VELLMORA_PAGE_FOLDERS_CHECK "${CMAKE_CURRENT_LIST_DIR}/page_folders.cmake")
set(VELLMORA_UNITY_BATCH 16 CACHE STRING "Sources per unity unit of a layer or test area (0: all in one)")
option(VELLMORA_UNITY "Compile each layer and test area in unity batches" ON)

# Flags every project target gets: warnings and Qt's string-safety defines.
# A precompiled header that does not fit a target fails its build instead of
# being dropped in silence.
function(vellmora_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=invalid-pch)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
  if(VELLMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELLMORA_UNITY_BATCH})
    # In a batch every source counts as an included file, so the compiler
    # would take a coroutine frame holding a type of the file's anonymous
    # namespace for a header's type that leaks it.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# vellmora_pch(<name> HEADERS ... [LINK ...]): the header is compiled once in
# the small library vellmora_pch_<name>; the targets naming it reuse it. The
# reusing targets must be compiled with the same flags and definitions, which
# vellmora_target_defaults gives them.
function(vellmora_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(target vellmora_pch_${name})
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// the precompiled header ${name} is built with this unit\n")
  add_library(${target} STATIC "${source}")
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  vellmora_target_defaults(${target})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

function(vellmora_use_pch target name)
  target_precompile_headers(${target} REUSE_FROM vellmora_pch_${name})
endfunction()

# vellmora_layer(<target> DIR <folder> ...): see the top of this file.
function(vellmora_layer name)
  cmake_parse_arguments(ARG "" "DIR;PCH" "USES;LINK;PRIVATE_LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  if(NOT sources)
    # A layer whose code has not arrived yet still links.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(CONFIGURE OUTPUT "${placeholder}" CONTENT "// no sources yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})

  # The layer's include root holds one entry, a link named after the folder:
  # <build>/layers/<target>/<folder name> -> <folder>.
  get_filename_component(folder_name "${ARG_DIR}" NAME)
  set(root "${CMAKE_BINARY_DIR}/layers/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${ARG_DIR}" "${root}/${folder_name}" SYMBOLIC)
  target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${root}>")

  target_link_libraries(${name} PUBLIC ${ARG_USES} ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  vellmora_target_defaults(${name})
  if(NOT ARG_PCH)
    set(ARG_PCH core)
  endif()
  vellmora_use_pch(${name} ${ARG_PCH})
  set_property(GLOBAL APPEND PROPERTY VELLMORA_LAYERS ${name})
endfunction()

# vellmora_layer_rule(<layer> CANNOT_INCLUDE <header>): compiles a one-line
# file that includes <header> with exactly the include roots a file of
# <layer> has; the case passes when the compiler cannot find the header.
function(vellmora_layer_rule layer)
  cmake_parse_arguments(ARG "" "CANNOT_INCLUDE" "" ${ARGN})
  string(MAKE_C_IDENTIFIER "${layer}_${ARG_CANNOT_INCLUDE}" id)
  set(probe "${CMAKE_BINARY_DIR}/layer_rules/${id}.cpp")
  file(CONFIGURE OUTPUT "${probe}" CONTENT "#include \"${ARG_CANNOT_INCLUDE}\"\n")
  set(includes "$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>")
  add_test(NAME layers.${layer}_cannot_include_${ARG_CANNOT_INCLUDE}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>" "${probe}"
    COMMAND_EXPAND_LISTS)
  set_tests_properties(layers.${layer}_cannot_include_${ARG_CANNOT_INCLUDE} PROPERTIES
    LABELS layers
    PASS_REGULAR_EXPRESSION "${ARG_CANNOT_INCLUDE}: No such file or directory")
endfunction()

# vellmora_page_folders_rule(<name> DIR <folder> [REFUSES <regex>]): the
# folders of a layer that is one library (the pages) cannot be kept apart by
# include roots, so their includes are read and checked as text.
function(vellmora_page_folders_rule name)
  cmake_parse_arguments(ARG "" "DIR;REFUSES" "" ${ARGN})
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_COMMAND} "-DPAGES_DIR=${ARG_DIR}" -P "${VELLMORA_PAGE_FOLDERS_CHECK}")
  set_tests_properties(layers.${name} PROPERTIES LABELS layers)
  if(ARG_REFUSES)
    set_tests_properties(layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_REFUSES}")
  endif()
endfunction()

# vellmora_add_test_area(<area> [WIDGETS|GUI] LINK ...): one GoogleTest executable built from
# tests/<area>/*.cpp, its cases labelled <area> so that `ctest -L <area>` runs them.
# LINK names the layers the area tests; it sees nothing else of the application.
# GUI areas run under a QGuiApplication (fonts, painting), WIDGETS areas under a QApplication.
function(vellmora_add_test_area area)
  cmake_parse_arguments(ARG "WIDGETS;GUI" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h")
  set(target test_${area})
  add_executable(${target} ${sources} "${CMAKE_CURRENT_SOURCE_DIR}/support/main/test_main.cpp")
  target_link_libraries(${target} PRIVATE vellmora_test_support ${ARG_LINK})
  if(ARG_WIDGETS)
    target_compile_definitions(${target} PRIVATE VELLMORA_TEST_WIDGETS)
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  elseif(ARG_GUI)
    target_compile_definitions(${target} PRIVATE VELLMORA_TEST_GUI)
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  endif()
  vellmora_target_defaults(${target})
  vellmora_use_pch(${target} test)
  # Every test sees the same zone and platform whatever the machine has. The
  # emulator slot is the one place gtest_discover_tests takes a command prefix
  # that reaches both discovery and each test (its ENVIRONMENT splits at ";").
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;TZ=Europe/Moscow;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${area}
      TIMEOUT 120)
endfunction()
