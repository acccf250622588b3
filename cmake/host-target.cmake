# The native build: host tools and native test helpers.
add_compile_options(-g -Wall -Wextra)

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
