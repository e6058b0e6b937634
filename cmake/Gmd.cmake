# gmd_library(NAME DIR LIBS...): a static library of every .cpp in the calling folder.
function(gmd_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs MATCHES "\\.cpp")
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# gmd_test_suite(NAME [PG] LIBS...): one GoogleTest executable of every .cpp in the calling folder,
# its tests discovered one by one for CTest, run offscreen, with the fixtures folder at hand.
# With PG the suite reaches the run's throw-away PostgreSQL cluster (support/PgCluster.h): its
# tests require the fixture that starts the cluster before them and removes it after the run.
function(gmd_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 suite "PG" "" "")
  set(libs ${suite_UNPARSED_ARGUMENTS})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  if(suite_PG)
    list(APPEND libs gmd_test_pg)
    list(APPEND props FIXTURES_REQUIRED gmd_pg)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Tables of cases leave their trailing members at their defaults on purpose.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${name} PRIVATE
    GMD_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    GMD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GMD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
