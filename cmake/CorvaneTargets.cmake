# Precompiled headers (CORVANE_PCH): most of a unit's compile time goes to the same outside
# headers, GoogleTest's above all, so each library and test program parses them once.
option(CORVANE_PCH "Precompile the standard and GoogleTest headers" ON)
set(CORVANE_PCH_STD <algorithm> <atomic> <cstdint> <cstring> <list> <map> <memory> <mutex> <string>
    <string_view> <vector>)
# ccache caches a unit built on a precompiled header only when told to trust it.
if(CORVANE_PCH)
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$" AND NOT CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "SLOPPINESS")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
          CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
          ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()
# corvane_precompile(<target> [TESTS]): the standard headers, with TESTS GoogleTest's too; not for
# a target of one or two units, where the header costs more than it saves.
function(corvane_precompile target)
  get_target_property(units ${target} SOURCES)
  list(LENGTH units count)
  if(NOT CORVANE_PCH OR count LESS 3)
    return()
  endif()
  set(headers ${CORVANE_PCH_STD})
  if(ARGN STREQUAL "TESTS")
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# corvane_subsystem(<name> [DEPENDS <libs>...] [LIBS <system libs>...] [SHARED_TEST_UNITS <units>...])
# Builds every .cpp of the calling folder into the static library <name>, and every
# tests/*.cpp beside it into <name>_tests, one ctest test per GoogleTest case so
# that each case runs in a fresh process (the engine adopts its first caller as main thread).
# SHARED_TEST_UNITS names units of tests/ that other test programs use too: they are compiled
# once, into the object library <name>_test_units, which <name>_tests links and so does every
# other program that needs them (target_link_libraries). Objects rather than an archive: a
# unit that only registers something from a static initializer must not be left out.
function(corvane_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;SHARED_TEST_UNITS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # *_install.cpp units put a layer behind a lower layer's hook from a static initializer. An
  # archive member nobody refers to would never be linked, so they are objects that go onto the
  # link line of every program linking <name>.
  set(installs ${sources})
  list(FILTER installs INCLUDE REGEX "_install\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_install\\.cpp$")
  add_library(${name} STATIC ${sources})
  corvane_precompile(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS} Threads::Threads)
  if(installs)
    add_library(${name}_install OBJECT ${installs})
    target_include_directories(${name}_install PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_install PRIVATE ${ARG_DEPENDS} ${ARG_LIBS})
    target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_install>)
    add_dependencies(${name} ${name}_install)
  endif()
  set(CORVANE_ENGINE_LIBS ${CORVANE_ENGINE_LIBS} ${name} PARENT_SCOPE)

  if(CORVANE_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(ARG_SHARED_TEST_UNITS)
      list(TRANSFORM ARG_SHARED_TEST_UNITS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/)
      list(REMOVE_ITEM tests ${ARG_SHARED_TEST_UNITS})
      add_library(${name}_test_units OBJECT ${ARG_SHARED_TEST_UNITS})
      target_link_libraries(${name}_test_units PUBLIC ${name} corvane_test_support GTest::gtest GTest::gmock)
      target_compile_definitions(${name}_test_units PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    endif()
    if(tests)
      add_executable(${name}_tests ${tests})
      corvane_precompile(${name}_tests TESTS)
      target_link_libraries(${name}_tests PRIVATE ${name} corvane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
      if(ARG_SHARED_TEST_UNITS)
        target_link_libraries(${name}_tests PRIVATE ${name}_test_units)
      endif()
      target_compile_definitions(${name}_tests PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      corvane_discover_tests(${name}_tests ${name})
    endif()
  endif()
endfunction()

# The tests that start an outside peer process (tests/peer_suites.txt), as a GoogleTest filter.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/peer_suites.txt corvane_peer_entries REGEX "^[A-Za-z_]")
set(CORVANE_PEER_FILTER)
foreach(entry ${corvane_peer_entries})
  string(STRIP "${entry}" entry)
  if(NOT entry MATCHES "\\.")
    set(entry "${entry}.*")
  endif()
  list(APPEND CORVANE_PEER_FILTER ${entry})
endforeach()
list(JOIN CORVANE_PEER_FILTER ":" CORVANE_PEER_FILTER)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tests/peer_suites.txt)

# corvane_discover_tests(<test program> <label>)
# One ctest test per GoogleTest case: those of tests/peer_suites.txt labelled <label>_peer and
# allowed to start peers (CORVANE_PEER_TEST), every other one labelled <label>.
function(corvane_discover_tests target label)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_own
                       TEST_FILTER "-${CORVANE_PEER_FILTER}" PROPERTIES TIMEOUT 300 LABELS ${label})
  if(CORVANE_PEER_FILTER)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_peer
                         TEST_FILTER "${CORVANE_PEER_FILTER}"
                         PROPERTIES TIMEOUT 300 LABELS ${label}_peer ENVIRONMENT CORVANE_PEER_TEST=1)
  endif()
endfunction()
