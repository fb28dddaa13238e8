# Helpers shared by every folder's CMakeLists.txt.

set(RUVIRI_WARNINGS -Wall -Wextra)

# The MFC stand-ins are included nearly everywhere: libraries that use them pass
# PCH ${RUVIRI_MFC_PCH} to ruviri_add_library.
set(RUVIRI_MFC_PCH "${CMAKE_SOURCE_DIR}/platform/mfc/Mfc.h")

# ruviri_add_library(<name> SOURCES ... [DEPS ...] [PCH ...])
# One static library per source folder; the include root is the source root,
# so headers are included as "geometry/entities/Line.h".
function(ruviri_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${RUVIRI_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# ruviri_add_test(<name> SOURCES ... [DEPS ...] [MAIN gtest|qt|gl] [PCH ...] [ALONE filter])
# One GoogleTest program per library. MAIN qt creates a QApplication on the
# offscreen platform; MAIN gl creates one on the X display (run under xvfb-run)
# so OpenGL contexts come from Mesa's software renderer. ALONE names (as a GoogleTest filter) the
# tests that send keys to the active window: they run with no other test beside them, since a
# test program beside them on the same display can take the focus.
function(ruviri_add_test name)
  cmake_parse_arguments(ARG "" "MAIN;ALONE" "SOURCES;DEPS;PCH" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN gtest)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${RUVIRI_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ruviri_testsupport GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(ARG_MAIN STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE ruviri_testmain)
    set(platform offscreen)
  elseif(ARG_MAIN STREQUAL "qt")
    target_link_libraries(${name} PRIVATE ruviri_testmain_qt)
    set(platform offscreen)
  elseif(ARG_MAIN STREQUAL "gl")
    target_link_libraries(${name} PRIVATE ruviri_testmain_qt)
    set(platform xcb)
  else()
    message(FATAL_ERROR "ruviri_add_test: unknown MAIN ${ARG_MAIN}")
  endif()
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  # One environment entry: the discovered tests' properties travel as a flat list, in which a
  # second entry would be read as a property name.
  set(environment "QT_QPA_PLATFORM=${platform}")
  if(ARG_ALONE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${ARG_ALONE}"
      PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_ALONE}"
      PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
  endif()
endfunction()
