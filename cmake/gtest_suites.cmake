# ctest's discovery of a GoogleTest program, one ctest test per test suite instead of per case
# (corvane_discover_suites in CorvaneTargets.cmake): every case of a suite runs in one process, as
# GoogleTest itself runs them. A process of its own per case cost more than the cases themselves:
# under AddressSanitizer a start and the leak check at exit take 0.05-0.3 CPU s, and an Xvfb
# program's start its own X server. gtest_discover_tests includes this file at ctest time in place
# of its own script and calls gtest_discover_tests_impl with the arguments it was given.
#
# Each suite's test runs exactly its listed cases (by name, so a filtered-out case of the same suite
# stays out) and is named after the suite; its time limit grows with its cases. A case marked skipped
# does not mark its suite skipped: the suite's other cases still decide its result. The suites of
# tests/case_processes.txt test what a process fixes once (its home folder, the engine's
# singletons): each of their cases stays a test and a process of its own, "Suite.Case".

set(_corvane_case_processes "${CMAKE_CURRENT_LIST_DIR}/../tests/case_processes.txt")

function(gtest_discover_tests_impl)
  cmake_parse_arguments(
    "" "" "NO_PRETTY_TYPES;NO_PRETTY_VALUES;TEST_EXECUTABLE;TEST_WORKING_DIR;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;CTEST_FILE;TEST_DISCOVERY_TIMEOUT;TEST_XML_OUTPUT_DIR;TEST_FILTER"
    "TEST_EXTRA_ARGS;TEST_PROPERTIES;TEST_EXECUTOR" ${ARGN})
  set(filter)
  if(_TEST_FILTER)
    set(filter "--gtest_filter=${_TEST_FILTER}")
  endif()
  execute_process(COMMAND ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" --gtest_list_tests ${filter}
                  WORKING_DIRECTORY "${_TEST_WORKING_DIR}" TIMEOUT ${_TEST_DISCOVERY_TIMEOUT}
                  OUTPUT_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${_TEST_EXECUTABLE} failed (${result}):\n${output}")
  endif()

  # The listing: "Suite." (or "Prefix/Suite/0.  # TypeParam = ...") then its cases indented
  # ("  Case" or "  Case/1  # GetParam() = ..."). Names hold no ';' or brackets in GoogleTest.
  string(REPLACE "\n" ";" lines "${output}")
  # Each group is a test: a suite's cases, or one case of a suite of tests/case_processes.txt.
  file(STRINGS "${_corvane_case_processes}" alone REGEX "^[A-Za-z_]")
  set(groups)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(FIND alone "${suite}" alone_at)
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      set(case "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
        continue()
      endif()
      set(group "${suite}")
      if(alone_at GREATER -1)
        set(group "${suite}.${case}")
      endif()
      string(MAKE_C_IDENTIFIER "${group}" key)
      if(NOT DEFINED cases_${key})
        list(APPEND groups "${group}")
        set(cases_${key})
      endif()
      list(APPEND cases_${key} "${suite}.${case}")
    endif()
  endforeach()

  # The time limit given is a case's; a suite gets it once more for every further ten cases.
  set(properties ${_TEST_PROPERTIES})
  set(limit 0)
  list(FIND properties TIMEOUT at)
  if(at GREATER -1)
    math(EXPR at "${at} + 1")
    list(GET properties ${at} limit)
    list(REMOVE_AT properties ${at})
    math(EXPR at "${at} - 1")
    list(REMOVE_AT properties ${at})
  endif()

  set(script)
  set(names)
  foreach(group IN LISTS groups)
    string(MAKE_C_IDENTIFIER "${group}" key)
    list(LENGTH cases_${key} count)
    list(JOIN cases_${key} ":" cases)
    set(name "${_TEST_PREFIX}${group}${_TEST_SUFFIX}")
    set(args)
    foreach(arg IN LISTS _TEST_EXECUTOR ITEMS "${_TEST_EXECUTABLE}" "--gtest_filter=${cases}" LISTS _TEST_EXTRA_ARGS)
      string(APPEND args " [==[${arg}]==]")
    endforeach()
    string(APPEND script "add_test([==[${name}]==]${args})\n")
    set(props " WORKING_DIRECTORY [==[${_TEST_WORKING_DIR}]==]")
    if(limit)
      math(EXPR suite_limit "${limit} * (1 + (${count} - 1) / 10)")
      string(APPEND props " TIMEOUT ${suite_limit}")
    endif()
    foreach(prop IN LISTS properties)
      string(APPEND props " [==[${prop}]==]")
    endforeach()
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${props})\n")
    list(APPEND names "${name}")
  endforeach()
  string(APPEND script "set([==[${_TEST_LIST}]==] [==[${names}]==])\n")
  file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()
