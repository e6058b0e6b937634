# The throw-away PostgreSQL cluster of the tests and benchmarks: the gmd_test_pg library that
# reaches it, the gmd-test-pgcluster tool, and the CTest fixture "gmd_pg" whose set-up step starts
# one cluster for the whole run and whose clean-up step removes it. A test suite made with
# gmd_test_suite(NAME PG ...) links the library and requires the fixture.
set(GMD_PG_CLUSTER_FILE ${CMAKE_BINARY_DIR}/pgcluster.run)

add_library(gmd_test_pg STATIC ${CMAKE_CURRENT_LIST_DIR}/PgCluster.cpp ${CMAKE_CURRENT_LIST_DIR}/PgCluster.h)
target_include_directories(gmd_test_pg PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(gmd_test_pg PUBLIC Qt6::Core PkgConfig::LIBPQ)
target_compile_definitions(gmd_test_pg PRIVATE GMD_PG_CLUSTER_FILE="${GMD_PG_CLUSTER_FILE}")

add_executable(gmd-test-pgcluster ${CMAKE_CURRENT_LIST_DIR}/PgClusterTool.cpp)
target_link_libraries(gmd-test-pgcluster PRIVATE gmd_test_pg)

if(GMD_TESTS)
  enable_testing()
  add_test(NAME pgcluster.start COMMAND gmd-test-pgcluster start ${GMD_PG_CLUSTER_FILE})
  add_test(NAME pgcluster.stop COMMAND gmd-test-pgcluster stop ${GMD_PG_CLUSTER_FILE})
  set_tests_properties(pgcluster.start PROPERTIES FIXTURES_SETUP gmd_pg TIMEOUT 300)
  set_tests_properties(pgcluster.stop PROPERTIES FIXTURES_CLEANUP gmd_pg TIMEOUT 120)
endif()
