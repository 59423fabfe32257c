# Helpers shared by the library, test and benchmark folders.

# kavrin_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PCH_WIDGETS])
# The folder itself is the include root of its library: headers are included
# as "platform/base/KvVariant.h" from the source root.
function(kavrin_add_library target)
  cmake_parse_arguments(L "PCH_WIDGETS;PCH_CORE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  if(L_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_widgets.h)
  elseif(L_PCH_CORE)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_core.h)
  endif()
endfunction()

# kavrin_add_test(<target> LABEL unit|pg|gui SOURCES ... LIBS ...)
# GUI tests get a main that creates a QApplication; the others use gtest_main.
# Tests labelled pg share one resource lock so they never race on the test databases.
include(GoogleTest)
function(kavrin_add_test target)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} kv_test_support GTest::gtest GTest::gmock)
  if(T_LABEL STREQUAL "gui")
    target_link_libraries(${target} PRIVATE kv_test_gui_main)
  else()
    target_link_libraries(${target} PRIVATE kv_test_core_main)
  endif()
  set(props LABELS ${T_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABEL STREQUAL "pg")
    list(APPEND props RESOURCE_LOCK kavrin_pg)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
