# Precompiled headers (CALVORA_PCH, what ./test.sh builds with): the Qt and C++ library headers
# most sources include are parsed once for all libraries and once for all test programs, instead of
# once per source. Sharing one precompiled header needs the same macros everywhere, so each target
# sees every Qt module's QT_*_LIB macro (Qt's own headers name their module, so the headers parse
# in a target that does not link the module). Off by default: a developer's build still finds a
# source that lacks an include of its own.
option(CALVORA_PCH "Precompile the common Qt and C++ library headers" OFF)
set(CALVORA_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <span> <vector>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QVariant>
  <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QPainter>
  <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QWidget>)
set(CALVORA_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QtCore/QCoreApplication> <QtCore/QJsonObject>)
set(CALVORA_QT_MACROS QT_CORE_LIB QT_GUI_LIB QT_MULTIMEDIA_LIB QT_NETWORK_LIB QT_PRINTSUPPORT_LIB
  QT_SERIALPORT_LIB QT_SQL_LIB QT_WIDGETS_LIB)
# TESTS: a test program or its support library (which holds the test programs' header); otherwise
# a library, whose header lives in calvora_pch.
function(calvora_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT CALVORA_PCH)
    return()
  endif()
  target_compile_definitions(${target} PRIVATE ${CALVORA_QT_MACROS})
  if(ARG_TESTS)
    set(_host calvora_testsupport)
    set(_headers ${CALVORA_PCH_HEADERS} ${CALVORA_PCH_TEST_HEADERS})
  else()
    set(_host calvora_pch)
    set(_headers ${CALVORA_PCH_HEADERS})
    if(NOT TARGET calvora_pch)
      add_library(calvora_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
      set_target_properties(calvora_pch PROPERTIES AUTOMOC OFF)
      target_link_libraries(calvora_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets calvora_warnings)
      calvora_library_options(calvora_pch)
      target_compile_definitions(calvora_pch PRIVATE ${CALVORA_QT_MACROS})
      target_precompile_headers(calvora_pch PRIVATE ${_headers})
    endif()
  endif()
  if(target STREQUAL _host)
    target_precompile_headers(${target} PRIVATE ${_headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${_host})
  endif()
endfunction()

# What every library's sources are compiled with beyond the tree's options: in the fuzz build, the
# coverage libFuzzer steers by (the tests and programs need none; the sanitizer runtime answers
# its calls in them).
function(calvora_library_options target)
  if(CALVORA_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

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
    calvora_library_options(${name})
    calvora_precompile(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The integration tier's cases are listed when ctest starts, by running each test program with
# --gtest_list_tests; a sanitized program's start on a loaded machine can take far longer than
# CMake's 5 seconds, and a listing cut off by its limit fails the whole run before any check.
set(CALVORA_DISCOVERY_TIMEOUT 300 CACHE STRING "Seconds a test program may take to list its cases")

# One GoogleTest executable per library: every .cpp of the test folder.
# Test tiers, per test: `unit` needs no socket, process or server (a file on disk is fine);
# `integration` needs one of them. LABEL names the tier of the whole program; INTEGRATION lists
# GoogleTest filter patterns of the tests that need more than the program's LABEL (unit) allows, so
# one program's tests land in both tiers (CALVORA_TEST_TIER names the tier to the test, and a
# unit-tier test that opens a socket fails, tests/support/TierCheck.h). LOCK and SERIAL hold for
# the integration tier only when the program has both.
# The unit tier is one ctest test per program, all its unit cases in one process (a sanitized
# process start per case cost more than most cases); the integration tier is one ctest test per
# case, found at test time, so that its long checks run side by side and can be run once more.
function(calvora_test name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL;TIMEOUT;DIR;LOCK;COST;LANE;LANE_LOCK" "DEPS;INTEGRATION" ${ARGN})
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
  calvora_precompile(${name} TESTS)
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
  # A case that skips (a real recording that is not on this machine) is counted as skipped, not
  # passed (the integration tier; a unit program names its skipped cases in its own output).
  list(APPEND _lock SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(ARG_LABEL STREQUAL "unit")
    set(_only)
    if(ARG_INTEGRATION)
      list(JOIN ARG_INTEGRATION ":" _filter)
      set(_only "--gtest_filter=-${_filter}")
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT ${CALVORA_DISCOVERY_TIMEOUT}
        TEST_FILTER "${_filter}"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES LABELS integration TIMEOUT ${ARG_TIMEOUT} ${_lock} FIXTURES_REQUIRED stray_gateways
          ENVIRONMENT "${_env};CALVORA_TEST_TIER=integration")
    endif()
    # The whole program's time: each case keeps its own limit's worth, the sum is far below this.
    add_test(NAME ${name} COMMAND ${name} ${_only} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 900
      ENVIRONMENT "${_env};CALVORA_TEST_TIER=unit")
  else()
    # Integration tests may start the gateway: the clean-up after them ends what a killed one left.
    list(APPEND _lock FIXTURES_REQUIRED stray_gateways)
    # LANE: the program's cases matching this gtest filter take LANE_LOCK instead of LOCK, so that
    # two chains of long checks on one kind of resource (the gateway's listen ports: each check
    # claims its own pair, tests/Vido/PortPick.h) run side by side instead of one after the other.
    set(_filter)
    if(ARG_LANE)
      set(_filter TEST_FILTER "-${ARG_LANE}")
      set(_lane ${_lock})
      list(REMOVE_ITEM _lane RESOURCE_LOCK ${ARG_LOCK})
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT ${CALVORA_DISCOVERY_TIMEOUT}
        TEST_FILTER "${ARG_LANE}"
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} RESOURCE_LOCK ${ARG_LANE_LOCK} ${_lane}
          ENVIRONMENT "${_env};CALVORA_TEST_TIER=${ARG_LABEL}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${CALVORA_DISCOVERY_TIMEOUT}
      ${_filter}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${_lock}
        ENVIRONMENT "${_env};CALVORA_TEST_TIER=${ARG_LABEL}")
  endif()
endfunction()
