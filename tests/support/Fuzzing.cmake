# libFuzzer targets, built with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) when clang and libFuzzer are there, from plain
# sources of the layer only. Each runs briefly in the suite (label "fuzz");
# tools/fuzz runs them for longer.
#
# agendo_add_fuzzer(NAME SOURCES src... [INCLUDES dir...] [SEEDS dir] [SECONDS n]
#                   [ARGS arg...])
# The binary is tests/NAME; new inputs go to tests/NAME-corpus, crashes to
# tests/NAME-crash-*. Seeds are read, never written.
find_program(AGENDO_FUZZ_CLANG NAMES clang++ clang++-14)
if(AGENDO_FUZZ_CLANG AND NOT DEFINED AGENDO_FUZZERS_BUILD)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers_probe.cpp
    "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${AGENDO_FUZZ_CLANG} -fsanitize=fuzzer,address,undefined
      ${CMAKE_BINARY_DIR}/fuzzers_probe.cpp -o ${CMAKE_BINARY_DIR}/fuzzers_probe
    RESULT_VARIABLE fuzzers_probe_result OUTPUT_QUIET ERROR_QUIET)
  if(fuzzers_probe_result EQUAL 0)
    set(AGENDO_FUZZERS_BUILD ON CACHE INTERNAL "clang builds libFuzzer targets")
  else()
    set(AGENDO_FUZZERS_BUILD OFF CACHE INTERNAL "clang builds libFuzzer targets")
  endif()
endif()

function(agendo_add_fuzzer name)
  if(NOT AGENDO_FUZZERS_BUILD)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;SECONDS" "SOURCES;INCLUDES;ARGS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  set(binary ${CMAKE_BINARY_DIR}/tests/${name})
  set(includes)
  set(headers)
  foreach(dir ${F_INCLUDES})
    list(APPEND includes -I${dir})
    file(GLOB dir_headers ${dir}/*.h)
    list(APPEND headers ${dir_headers})
  endforeach()
  add_custom_command(OUTPUT ${binary}
    COMMAND ${AGENDO_FUZZ_CLANG} -std=c++20 -g -O1
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION -Wno-multichar
      ${includes} ${F_SOURCES} -o ${binary}
    DEPENDS ${F_SOURCES} ${headers}
    COMMENT "Building the fuzzer ${name} with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})
  set(corpus ${CMAKE_BINARY_DIR}/tests/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds)
  if(F_SEEDS)
    set(seeds ${F_SEEDS})
  endif()
  add_test(NAME Fuzz.${name}
    COMMAND ${binary} -max_total_time=${F_SECONDS} -timeout=10 -rss_limit_mb=2048
      -artifact_prefix=${CMAKE_BINARY_DIR}/tests/${name}-crash- ${F_ARGS} ${corpus} ${seeds}
    WORKING_DIRECTORY ${corpus})
  set_tests_properties(Fuzz.${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
