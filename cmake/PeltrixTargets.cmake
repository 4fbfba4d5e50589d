# The application's targets (app/, tools/gallery): Qt 6 Widgets, one static library per folder
# group, and the GUI test harness of tests/support/qt.
#
# peltrix_subsystem(<name> [FOLDERS <folder>...] [DEPENDS <libs>...] [QT <components>...] [LIBS <libs>...])
#   Builds every .cpp of the folders (relative to the calling folder, "." by default) into the
#   static library <name>, with AUTOMOC and precompiled Qt headers. The tests/*_test.cpp of each
#   folder become <name>_tests (one folder) or <name>_<folder>_tests (several folders), linked
#   with peltrix_test_support; every GoogleTest case is its own ctest test in the pinned
#   environment, labelled with the program's name without "_tests" and "gui". Files named
#   *_xvfb_test.cpp go into a program of their own, <...>_xvfb_tests, labelled "xvfb" too,
#   that runs under its own Xvfb with the xcb platform and software OpenGL.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGLWidgets Network Concurrent Test)
# QtTest hands every unit that links it the unit's own source and build folders as definitions,
# for QFINDTESTDATA, which no test here uses: left out, a unit's object is the same in every
# checkout, and the compiler cache finds it.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# Precompiled per library: the Qt headers nearly every file of a library includes.
set(PELTRIX_PCH <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QPointer>
    <functional> <memory> <vector>)
set(PELTRIX_PCH_WIDGETS <QtWidgets/QWidget> <QtGui/QPainter> <QtGui/QImage>)

set(PELTRIX_TEST_ENVIRONMENT
    LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
    FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/support/qt/fonts.conf
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/qt/lsan.supp:print_suppressions=0
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/qt/tsan.supp)

# libxkbcommon-x11, which Qt's xcb platform loads, reads strndup's source past its NUL-less end
# within the given length: legal, but strict string checks report it, so the Xvfb tier runs
# without them. Mesa's cached allocations are suppressed by its modules' names, which the leak
# check finds as the driver stays loaded to the end (platform::OpenGLView::openGLAvailable), so
# allocations unwind by frame pointers, and llvmpipe compiles the shaders. The unwinding by the
# unwind tables and softpipe's interpreted shaders took half of this tier's processor time.
# The driver's compiler library (libLLVM), loaded with it, has thread-local storage of its own,
# whose block glibc allocates on first use; Clang 14's runtime, told of it by __tls_get_addr, takes
# a block 16 bytes past a page for one with a pre-2.25 glibc header and records the allocator's
# chunk header as its range, which the leak check at exit reads and dies of ("Tracer caught
# signal 11", now and then: the block's place varies from run to run). Untold, the check still
# finds the blocks through the threads' own TLS (tests/support/qt/tls_block).
set(PELTRIX_XCB_ASAN_OPTIONS
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:intercept_tls_get_addr=0
    GALLIUM_DRIVER=llvmpipe)

# peltrix_discover_tests(<program> <label>...)
# One ctest test per GoogleTest suite (one per case for the peer cases), in the pinned environment; cases named *At2x* run again
# with QT_SCALE_FACTOR=2 (suffix ".scale2").
function(peltrix_discover_tests target platform)
  set(labels ${ARGN})
  set(env ${PELTRIX_TEST_ENVIRONMENT} QT_QPA_PLATFORM=${platform})
  if(platform STREQUAL "xcb")
    list(APPEND env LIBGL_ALWAYS_SOFTWARE=1 ${PELTRIX_XCB_ASAN_OPTIONS})
  endif()
  list(TRANSFORM env REPLACE "^QT_SCALE_FACTOR=1$" "QT_SCALE_FACTOR=2" OUTPUT_VARIABLE env2x)
  # Cases of tests/peer_suites.txt start outside peers: labelled <label>_peer, allowed to.
  set(own_filter)
  if(CORVANE_PEER_FILTER)
    set(own_filter TEST_FILTER "-${CORVANE_PEER_FILTER}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_peer
                         TEST_FILTER "${CORVANE_PEER_FILTER}" PROPERTIES TIMEOUT 300)
  endif()
  corvane_discover_suites(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_list
                          ${own_filter} PROPERTIES TIMEOUT 120)
  corvane_discover_suites(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_2x
                          TEST_FILTER "*At2x*" TEST_SUFFIX ".scale2" PROPERTIES TIMEOUT 120)
  # The discovery passes each property value on as one word, so list values (several labels, the
  # environment) are set by a file of our own that ctest reads after the discovered tests; the
  # sanitizer option of CORVANE_TEST_ASAN_TLS (cmake/CorvaneTargets.cmake) goes after the
  # runner's, and after the Xvfb tier's own, which already holds it.
  set(peer_labels ${labels})
  list(TRANSFORM peer_labels APPEND _peer AT 0)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${file}
       "foreach(case IN LISTS ${target}_list)\n"
       "  set_tests_properties(\"\${case}\" PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${env}]==] ENVIRONMENT_MODIFICATION [==[${CORVANE_TEST_ASAN_TLS}]==])\n"
       "endforeach()\n"
       "foreach(case IN LISTS ${target}_peer)\n"
       "  set_tests_properties(\"\${case}\" PROPERTIES LABELS [==[${peer_labels}]==] ENVIRONMENT [==[${env};CORVANE_PEER_TEST=1]==] ENVIRONMENT_MODIFICATION [==[${CORVANE_TEST_ASAN_TLS}]==])\n"
       "endforeach()\n"
       "foreach(case IN LISTS ${target}_2x)\n"
       "  set_tests_properties(\"\${case}\" PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${env2x}]==] ENVIRONMENT_MODIFICATION [==[${CORVANE_TEST_ASAN_TLS}]==])\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# peltrix_test_program(<program> <label> <test folder> <sources>... LINK <libs>...)
function(peltrix_test_program target label folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(plain ${ARG_UNPARSED_ARGUMENTS})
  set(xvfb ${plain})
  list(FILTER xvfb INCLUDE REGEX "_xvfb_test\\.cpp$")
  list(FILTER plain EXCLUDE REGEX "_xvfb_test\\.cpp$")
  if(plain)
    add_executable(${target}_tests ${plain})
    peltrix_test_target(${target}_tests ${folder} ${ARG_LINK})
    peltrix_discover_tests(${target}_tests offscreen ${label} gui)
  endif()
  if(xvfb)
    add_executable(${target}_xvfb_tests ${xvfb})
    peltrix_test_target(${target}_xvfb_tests ${folder} ${ARG_LINK})
    # Each run has an X server of its own (tests/support/qt/xvfb_run.sh), so they run in parallel.
    set_target_properties(${target}_xvfb_tests PROPERTIES
                          CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/qt/xvfb_run.sh)
    peltrix_discover_tests(${target}_xvfb_tests xcb ${label} gui xvfb)
  endif()
endfunction()

# Ninja's autogen step does not look again at a target whose list of files changed when its glob
# found a new file: a configure run makes it do so (moc still skips the unchanged files).
function(peltrix_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  get_target_property(dir ${target} BINARY_DIR)
  file(REMOVE ${dir}/${target}_autogen/timestamp)
endfunction()

# The application's test programs parse GoogleTest's and Qt's headers once, into the precompiled
# header of peltrix_test_headers, a program of one empty unit: most of a test unit's compile time
# goes to them.
set(PELTRIX_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <QtTest/QTest> <QtTest/QSignalSpy> <QtWidgets/QWidget>
    <QtWidgets/QApplication> <QtGui/QPainter> <QtGui/QImage> <QtCore/QObject> <QtCore/QString> <QtCore/QVariant>
    <QtCore/QList> <QtCore/QPointer> <QtCore/QTimer> <functional> <memory> <string> <vector>)

function(peltrix_test_target target folder)
  peltrix_automoc(${target})
  target_link_libraries(${target} PRIVATE ${ARGN} peltrix_test_support GTest::gtest GTest::gmock)
  if(CORVANE_PCH)
    if(NOT TARGET peltrix_test_headers)
      file(CONFIGURE OUTPUT ${CORVANE_GENERATED_INCLUDE}/peltrix_test_headers.cpp
           CONTENT "// Generated by CMake: holds the application tests' precompiled headers.\nint main() { return 0; }\n")
      add_executable(peltrix_test_headers ${CORVANE_GENERATED_INCLUDE}/peltrix_test_headers.cpp)
      # Linked as the test programs are, so its Qt definitions are theirs and its header fits all.
      target_link_libraries(peltrix_test_headers PRIVATE peltrix_test_support GTest::gtest GTest::gmock)
      target_precompile_headers(peltrix_test_headers PRIVATE ${PELTRIX_TEST_PCH})
    endif()
    target_precompile_headers(${target} REUSE_FROM peltrix_test_headers)
  endif()
  # The source tree's path comes from the generated header (corvane_source_dir.h) that only the
  # units reading files of the tree include, so the other units' objects are the same in any
  # checkout and the compiler cache finds them.
  target_include_directories(${target} PRIVATE ${CORVANE_GENERATED_INCLUDE})
  target_compile_definitions(${target} PRIVATE PELTRIX_TEST_DIR="${folder}")
endfunction()

# peltrix_library_pch(<library> <holder> <Qt component> <headers>...): the library takes the
# precompiled header of <holder>, a library of one empty unit made on first use, so that the
# application's libraries parse Qt's headers twice in all (with and without its widgets) rather than
# once each. Compiled as the libraries are, with their Qt component's definitions. Clang only:
# GCC refuses a header made under other definitions (the libraries link different Qt parts), so
# there each library keeps its own.
function(peltrix_library_pch target holder component)
  if(NOT CORVANE_PCH)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${ARGN})
    return()
  endif()
  if(NOT TARGET ${holder})
    file(CONFIGURE OUTPUT ${CORVANE_GENERATED_INCLUDE}/${holder}.cpp
         CONTENT "// Generated by CMake: holds the application libraries' precompiled headers.\n")
    add_library(${holder} STATIC ${CORVANE_GENERATED_INCLUDE}/${holder}.cpp)
    target_link_libraries(${holder} PRIVATE Qt6::${component})
    target_precompile_headers(${holder} PRIVATE ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

function(peltrix_subsystem name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS;QT;LIBS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(qt_libs)
  foreach(component ${ARG_QT})
    list(APPEND qt_libs Qt6::${component})
  endforeach()
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder whose code has not come yet: its users link it already.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${qt_libs} ${ARG_LIBS} Threads::Threads)
  else()
    add_library(${name} STATIC ${sources})
    peltrix_automoc(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${qt_libs} ${ARG_LIBS} Threads::Threads)
    if("Widgets" IN_LIST ARG_QT OR ARG_DEPENDS)
      peltrix_library_pch(${name} peltrix_widgets_headers Widgets ${PELTRIX_PCH} ${PELTRIX_PCH_WIDGETS})
    else()
      peltrix_library_pch(${name} peltrix_core_headers Core ${PELTRIX_PCH})
    endif()
  endif()

  if(CORVANE_TESTS)
    list(LENGTH ARG_FOLDERS count)
    foreach(folder ${ARG_FOLDERS})
      file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tests/*_test.cpp)
      if(NOT tests)
        continue()
      endif()
      if(count EQUAL 1)
        set(program ${name})
      else()
        string(REPLACE "/" "_" part ${folder})
        set(program ${name}_${part})
      endif()
      file(RELATIVE_PATH test_dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tests)
      cmake_path(NORMAL_PATH test_dir)
      string(REGEX REPLACE "/$" "" test_dir ${test_dir})
      peltrix_test_program(${program} ${program} ${test_dir} ${tests} LINK ${name})
    endforeach()
  endif()
endfunction()

# peltrix_optimise_app(<folder>...): gives the application's own code under the folders (its
# libraries, programs and the libraries' precompiled-header holders; not the test programs, which
# take CORVANE_TEST_OPTIMIZE) the compile options of PELTRIX_APP_OPTIMIZE. Under the sanitizers its
# units compile in under half the time at -O0, where they check the same; the engine, whose media
# code runs hot in the tests, keeps the build's own optimisation. Every library that shares a
# holder's precompiled header is under the folders, as clang refuses a header made at another
# optimisation. The colour conversions (PELTRIX_KEEP_OPTIMISED) run on every pixel of every video
# frame the tests show: their own units keep the build type's optimisation, without the shared
# header (the library's generated units, moc's, take it at the application's); so do the units of
# PELTRIX_KEEP_OPTIMISED_UNITS (paths under the source folder) in whatever library holds them,
# each compiled on its own (corvane_batch_units leaves them out of its batches).
set(PELTRIX_KEEP_OPTIMISED peltrix_camera_colour)
# A received share's colour conversion, and the shared screen's pixels into the encoder's rows
# and into opaque pictures: per pixel of every frame.
set(PELTRIX_KEEP_OPTIMISED_UNITS app/sharing/yw_as_colour_converter.cpp app/platform/windowserver/bgr_rows.cpp)
function(peltrix_optimise_app)
  get_property(tests_done GLOBAL PROPERTY CORVANE_TEST_OPTIMIZED)
  foreach(folder ${ARGN})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target IN_LIST tests_done)
        continue()
      endif()
      corvane_target_units(${target} units)
      set(kept)
      if(target IN_LIST PELTRIX_KEEP_OPTIMISED)
        set(kept ${units})
      else()
        foreach(unit ${units})
          file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${unit})
          if(relative IN_LIST PELTRIX_KEEP_OPTIMISED_UNITS)
            list(APPEND kept ${unit})
          endif()
        endforeach()
      endif()
      if(kept)
        string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
        string(REGEX MATCHALL "-O[^ ]*" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
        list(POP_BACK levels own)
        set_source_files_properties(${kept} TARGET_DIRECTORY ${target} PROPERTIES
                                    SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS "${own}")
      endif()
      set(tests_only TRUE)
      foreach(unit ${units})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${unit})
        if(NOT relative MATCHES "(^|/)tests/")
          set(tests_only FALSE)
        endif()
      endforeach()
      if(units AND NOT tests_only)
        target_compile_options(${target} PRIVATE ${PELTRIX_APP_OPTIMIZE})
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    if(subfolders)
      peltrix_optimise_app(${subfolders})
    endif()
  endforeach()
endfunction()
