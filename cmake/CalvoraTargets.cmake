# One folder, one static library: every .cpp of the folder (not below it) is a source.
# A folder without sources yet becomes an interface library, so that later code drops in.
function(calvora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;DIRS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(_src)
  foreach(d IN LISTS ARG_DIRS)
    file(GLOB _more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.qrc)
    list(APPEND _src ${_more})
  endforeach()
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_has_cpp FALSE)
  foreach(f IN LISTS _src)
    if(f MATCHES "\\.cpp$")
      set(_has_cpp TRUE)
    endif()
  endforeach()
  if(_has_cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE calvora_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per library: every .cpp of the test folder.
# Registered with ctest under a label and a timeout; discovery runs at test time.
# Test tiers, per test: `unit` needs no socket, process or server (a file on disk is fine);
# `integration` needs one of them. LABEL names the tier of the whole program; INTEGRATION lists
# GoogleTest filter patterns of the tests that need more than the program's LABEL (unit) allows, so
# one program's tests land in both tiers (CALVORA_TEST_TIER names the tier to the test, and a
# unit-tier test that opens a socket fails, tests/support/TierCheck.h). LOCK and SERIAL hold for
# the integration tier only when the program has both.
function(calvora_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT;DIR;LOCK;COST" "DEPS;INTEGRATION" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} calvora_testsupport GTest::gtest GTest::gmock calvora_warnings)
  add_dependencies(${name} calvora_data)
  # LOCK names a resource that the program's tests share with others (ctest runs them one at a time).
  set(_lock)
  if(ARG_LOCK)
    set(_lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  # SERIAL: the program's tests run alone, for checks of whole programs whose timing a loaded
  # machine would otherwise decide.
  if(ARG_SERIAL)
    list(APPEND _lock RUN_SERIAL TRUE)
  endif()
  # COST: ctest starts costlier tests first. Long checks that take turns on a lock go first, so
  # their chain runs beside the rest of the suite instead of after it (a fresh clone has no timings).
  if(ARG_COST)
    list(APPEND _lock COST ${ARG_COST})
  endif()
  set(_env "QT_QPA_PLATFORM=offscreen;CALVORA_BUILT_PROGRAM_DIR=${CMAKE_BINARY_DIR}/bin;CALVORA_PROBE=${CMAKE_BINARY_DIR}/tests/probe;CALVORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};CALVORA_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared/data/ctg-real")
  # A test that skips (a real recording that is not on this machine) is counted as skipped, not passed.
  list(APPEND _lock SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(ARG_INTEGRATION)
    list(JOIN ARG_INTEGRATION ":" _filter)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "-${_filter}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
        ENVIRONMENT "${_env};CALVORA_TEST_TIER=${ARG_LABEL}")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${_filter}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES LABELS integration TIMEOUT ${ARG_TIMEOUT} ${_lock} FIXTURES_REQUIRED stray_gateways
        ENVIRONMENT "${_env};CALVORA_TEST_TIER=integration")
  else()
    # Integration tests may start the gateway: the clean-up after them ends what a killed one left.
    if(ARG_LABEL STREQUAL "integration")
      list(APPEND _lock FIXTURES_REQUIRED stray_gateways)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${_lock}
        ENVIRONMENT "${_env};CALVORA_TEST_TIER=${ARG_LABEL}")
  endif()
endfunction()
