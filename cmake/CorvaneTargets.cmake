# corvane_subsystem(<name> [DEPENDS <libs>...] [LIBS <system libs>...])
# Builds every .cpp of the calling folder into the static library <name>, and every
# tests/*_test.cpp beside it into <name>_tests, one ctest test per GoogleTest case so
# that each case runs in a fresh process (the engine adopts its first caller as main thread).
function(corvane_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # *_install.cpp units put a layer behind a lower layer's hook from a static initializer. An
  # archive member nobody refers to would never be linked, so they are objects that go onto the
  # link line of every program linking <name>.
  set(installs ${sources})
  list(FILTER installs INCLUDE REGEX "_install\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_install\\.cpp$")
  add_library(${name} STATIC ${sources})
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
    if(tests)
      add_executable(${name}_tests ${tests})
      target_link_libraries(${name}_tests PRIVATE ${name} corvane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES TIMEOUT 300 LABELS ${name})
    endif()
  endif()
endfunction()
