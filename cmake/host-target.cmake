# The native build: host tools and native test helpers.
add_compile_options(-g -Wall -Wextra)

# Sanitizers are set up here only: AddressSanitizer and
# UndefinedBehaviorSanitizer, any report ending the program. MENDORA_SANITIZE
# puts them on every target (scripts/sanitize.sh), MENDORA_FUZZ too, with
# libFuzzer's coverage (clang: scripts/fuzz-*.sh); mendora_sanitize() on one.
set(MENDORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
if(MENDORA_SANITIZE OR MENDORA_FUZZ)
  add_compile_options(${MENDORA_SANITIZER_FLAGS})
  add_link_options(${MENDORA_SANITIZER_FLAGS})
endif()
if(MENDORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# mendora_sanitize(target [PUBLIC]): the target, with PUBLIC also whatever
# links it, under both sanitizers.
function(mendora_sanitize target)
  cmake_parse_arguments(PARSE_ARGV 1 sanitize "PUBLIC" "" "")
  set(scope PRIVATE)
  if(sanitize_PUBLIC)
    set(scope PUBLIC)
  endif()
  target_compile_options(${target} ${scope} ${MENDORA_SANITIZER_FLAGS})
  target_link_options(${target} ${scope} ${MENDORA_SANITIZER_FLAGS})
endfunction()

# mendora_fuzzer(name sources...): a libFuzzer target (with MENDORA_FUZZ).
function(mendora_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds a native GoogleTest executable: mendora_host_test(name sources...
# [TIMEOUT seconds] [FIXTURE fixture]). Its tests require FIXTURE when given
# (one: the properties of discovered tests hold no lists).
function(mendora_host_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "TIMEOUT;FIXTURE" "")
  add_executable(${name} ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE gtest_main)
  set(properties)
  if(test_TIMEOUT)
    list(APPEND properties TIMEOUT ${test_TIMEOUT})
  endif()
  if(test_FIXTURE)
    list(APPEND properties FIXTURES_REQUIRED ${test_FIXTURE})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
