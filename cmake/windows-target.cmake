# The 32-bit Windows build: flags every target of the cross build shares.
enable_language(RC)
enable_language(ASM)
include(${CMAKE_CURRENT_LIST_DIR}/faultra-module-data.cmake)
# Speculative devirtualization compares the vtable pointer and inlines the
# method it expects, which would bypass a replaced virtual slot.
add_compile_options(
  -fnon-call-exceptions -fasynchronous-unwind-tables -g -fno-devirtualize-speculatively
  "$<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8;-fexec-charset=CP1252>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra>")
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 NOMINMAX)
add_link_options(-static -Wl,--no-insert-timestamp)

# Every test of the cross build runs inside the one Wine session that the
# fixture ends (no wineserver or Xvfb left behind).
add_test(NAME wine_session_end COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-session.sh end)
set_tests_properties(wine_session_end PROPERTIES FIXTURES_CLEANUP wine_session)

# Adds a GoogleTest executable run under Wine: mendora_windows_test(name
# sources... [TEST_PREFIX prefix] [FIXTURE fixture] [TIMEOUT seconds]; each
# test may take 120 s unless TIMEOUT says otherwise). Its tests require the
# Wine session, or FIXTURE instead, whose own tests must then require the
# session (one fixture: the properties of discovered tests hold no lists).
function(mendora_windows_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "TEST_PREFIX;FIXTURE;TIMEOUT" "")
  if(NOT test_FIXTURE)
    set(test_FIXTURE wine_session)
  endif()
  if(NOT test_TIMEOUT)
    set(test_TIMEOUT 120)
  endif()
  add_executable(${name} ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_PREFIX "${test_TEST_PREFIX}"
    PROPERTIES FIXTURES_REQUIRED ${test_FIXTURE} TIMEOUT ${test_TIMEOUT})
endfunction()

# minizip, cross-built by scripts/setup.sh from Debian's zlib sources.
add_library(mendora_minizip STATIC IMPORTED GLOBAL)
set_target_properties(mendora_minizip PROPERTIES
  IMPORTED_LOCATION ${MENDORA_DEPS}/minizip/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${MENDORA_DEPS}/minizip/include
  INTERFACE_LINK_LIBRARIES z)

# libgcrypt of Debian's mingw packages (digests, ciphers, big integers).
add_library(mendora_gcrypt INTERFACE)
target_link_libraries(mendora_gcrypt INTERFACE gcrypt gpg-error ws2_32)
