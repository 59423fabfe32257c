# Helpers shared by the library, test and benchmark folders.

# AUTOMOC's build step does not notice a header that a re-globbing configure
# added, so a new Q_OBJECT class would link without its moc code. When the
# source list of a target changes, drop the step's stamp so it runs again.
function(kavrin_refresh_automoc target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  list(SORT sources)
  string(SHA1 now "${sources}")
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT before STREQUAL now)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${now}")
  endif()
endfunction()

# kavrin_add_library(<target> [SOURCES ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PCH_WIDGETS|PCH_CORE])
# Without SOURCES every .h/.cpp below the folder belongs to the library, so new
# files need no edit here. Headers are included from the source root, as
# "platform/base/KvVariant.h".
function(kavrin_add_library target)
  cmake_parse_arguments(L "PCH_WIDGETS;PCH_CORE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT L_SOURCES)
    file(GLOB_RECURSE L_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(cpp_sources ${L_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder whose code has not arrived yet: an empty target others can link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${L_PUBLIC_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${L_SOURCES})
  kavrin_refresh_automoc(${target} "${L_SOURCES}")
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  # Named through the include path, not by absolute path, so the generated
  # header is the same in every checkout and ccache can share its objects.
  if(L_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE "<cmake/pch_widgets.h>")
  elseif(L_PCH_CORE)
    target_precompile_headers(${target} PRIVATE "<cmake/pch_core.h>")
  endif()
endfunction()

# kavrin_add_test(<target> LABEL unit|pg|gui [WIDGETS] [USES_PG] [SOURCES ...] LIBS ...)
# Without SOURCES every .cpp of the folder (not below it) is taken.
# GUI tests (and any test marked WIDGETS, such as a pg test that composes
# widgets) get a main that creates a QApplication; the others use gtest_main.
# Tests labelled pg, and GUI tests marked USES_PG, share one resource lock so they
# never race on the test databases.
include(GoogleTest)
function(kavrin_add_test target)
  cmake_parse_arguments(T "WIDGETS;USES_PG" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${T_SOURCES})
  kavrin_refresh_automoc(${target} "${T_SOURCES}")
  target_link_libraries(${target} PRIVATE ${T_LIBS} kv_test_support GTest::gtest GTest::gmock)
  if(T_LABEL STREQUAL "gui" OR T_WIDGETS)
    target_link_libraries(${target} PRIVATE kv_test_gui_main)
  else()
    target_link_libraries(${target} PRIVATE kv_test_core_main)
  endif()
  # A hung test fails after five minutes instead of holding up the run.
  set(props LABELS ${T_LABEL} TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABEL STREQUAL "pg" OR T_USES_PG)
    list(APPEND props RESOURCE_LOCK kavrin_pg)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
endfunction()
