# Shared helpers: one line per library and per test area.

set(VELLMORA_PCH_CORE "${CMAKE_CURRENT_LIST_DIR}/pch_core.h")

# Flags every project target gets: warnings and Qt's string-safety defines.
function(vellmora_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
endfunction()

# vellmora_add_library(<name> DIR <dir> [PUBLIC_LINK ...] [PRIVATE_LINK ...] [PCH <header>])
# Sources are every .cpp/.h under <dir>/; headers are included relative to the
# library root (e.g. "domain/model/outcome_model.h" for app/).
function(vellmora_add_library name)
  cmake_parse_arguments(ARG "" "DIR;INCLUDE_ROOT;PCH" "PUBLIC_LINK;PRIVATE_LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  if(NOT sources)
    # A layer whose code has not arrived yet still links.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${placeholder}" "// no sources yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT "${ARG_DIR}")
  endif()
  target_include_directories(${name} PUBLIC "${ARG_INCLUDE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  vellmora_target_defaults(${name})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE "${ARG_PCH}")
  else()
    target_precompile_headers(${name} PRIVATE "${VELLMORA_PCH_CORE}")
  endif()
endfunction()

# vellmora_add_test_area(<area> [WIDGETS|GUI] LINK ...): one GoogleTest executable built from
# tests/<area>/*.cpp, its cases labelled <area> so that `ctest -L <area>` runs them.
# GUI areas run under a QGuiApplication (fonts, painting), WIDGETS areas under a QApplication.
function(vellmora_add_test_area area)
  cmake_parse_arguments(ARG "WIDGETS;GUI" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h")
  set(target test_${area})
  add_executable(${target} ${sources} "${CMAKE_CURRENT_SOURCE_DIR}/support/main/test_main.cpp")
  target_link_libraries(${target} PRIVATE vellmora_test_support ${VELLMORA_ALL_LIBS} ${ARG_LINK})
  if(ARG_WIDGETS)
    target_compile_definitions(${target} PRIVATE VELLMORA_TEST_WIDGETS)
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  elseif(ARG_GUI)
    target_compile_definitions(${target} PRIVATE VELLMORA_TEST_GUI)
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  endif()
  vellmora_target_defaults(${target})
  target_precompile_headers(${target} PRIVATE "${VELLMORA_PCH_CORE}" <gtest/gtest.h> "${CMAKE_CURRENT_SOURCE_DIR}/support/qt_printers.h")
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
