# Tests of the query language, the volume index, BQuery and the index tools.
agendo_add_test(query_index_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/QueryPatternTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IndexTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryLiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryOracleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BatchWorkersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueryTestSupport.cpp)
add_dependencies(query_index_tests query mkindex lsindex reindex addattr)

# A libFuzzer target of the query parser, built with clang when clang and
# libFuzzer are there; its ctest test runs a fixed number of inputs.
find_program(AGENDO_FUZZ_CXX NAMES clang++ clang++-14)
if(AGENDO_FUZZ_CXX AND NOT DEFINED AGENDO_FUZZ_WORKS)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_probe.cpp
    "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${AGENDO_FUZZ_CXX} -fsanitize=fuzzer,address
      ${CMAKE_BINARY_DIR}/fuzz_probe.cpp -o ${CMAKE_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE fuzz_probe_result OUTPUT_QUIET ERROR_QUIET)
  if(fuzz_probe_result EQUAL 0)
    set(AGENDO_FUZZ_WORKS ON CACHE INTERNAL "clang builds libFuzzer targets")
  else()
    set(AGENDO_FUZZ_WORKS OFF CACHE INTERNAL "clang builds libFuzzer targets")
  endif()
endif()
if(AGENDO_FUZZ_WORKS)
  set(query_fuzzer ${CMAKE_BINARY_DIR}/tests/query_parser_fuzzer)
  set(query_fuzz_sources
    ${CMAKE_CURRENT_LIST_DIR}/QueryParserFuzzer.cpp
    ${CMAKE_SOURCE_DIR}/platform/storage/QueryParser.cpp
    ${CMAKE_SOURCE_DIR}/platform/storage/QueryNode.cpp
    ${CMAKE_SOURCE_DIR}/platform/storage/QueryPattern.cpp
    ${CMAKE_SOURCE_DIR}/platform/support/Clock.cpp)
  add_custom_command(OUTPUT ${query_fuzzer}
    COMMAND ${AGENDO_FUZZ_CXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
      -I${CMAKE_SOURCE_DIR}/platform/support -I${CMAKE_SOURCE_DIR}/platform/storage
      -Wno-multichar ${query_fuzz_sources} -o ${query_fuzzer}
    DEPENDS ${query_fuzz_sources}
      ${CMAKE_CURRENT_LIST_DIR}/MapAttrSource.h
      ${CMAKE_SOURCE_DIR}/platform/storage/QueryParser.h
      ${CMAKE_SOURCE_DIR}/platform/storage/QueryNode.h
      ${CMAKE_SOURCE_DIR}/platform/storage/QueryPattern.h
      ${CMAKE_SOURCE_DIR}/platform/support/Clock.h
    COMMENT "Building the query parser fuzzer with clang"
    VERBATIM)
  add_custom_target(query_parser_fuzzer ALL DEPENDS ${query_fuzzer})
  # New inputs go to the build tree, never into the seeds.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/query_fuzz_corpus)
  add_test(NAME QueryParserFuzz.Parse
    COMMAND ${query_fuzzer} -runs=100000 -seed=1 -max_len=2048 -max_total_time=30
      -timeout=10 -rss_limit_mb=1024
      -artifact_prefix=${CMAKE_BINARY_DIR}/tests/query_fuzz_
      ${CMAKE_BINARY_DIR}/tests/query_fuzz_corpus ${CMAKE_CURRENT_LIST_DIR}/query_corpus
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/query_fuzz_corpus)
  set_tests_properties(QueryParserFuzz.Parse PROPERTIES TIMEOUT 120 LABELS fuzz)
endif()
