# The native build: host tools and native test helpers.
add_compile_options(-g -Wall -Wextra)

function(mendora_host_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
