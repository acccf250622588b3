# Shared by the scripts that judge XML with xmllint; source it after setting
# `xml` to the file. `failures` counts what failed.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect XPATH VALUE: the XPath's string value must be VALUE.
expect() {
  local got
  got="$(xmllint --xpath "$1" "$xml" 2>&1)"
  [ "$got" = "$2" ] || fail "$1 gave '$got', expected '$2'"
}

# expect_sections N: the N-th report of the XML copy holds one element per
# section of the report, in the report's order.
expect_sections() {
  local sections=(General CallStack Modules Processes Assembler CPU) i
  expect "count(/Doc/Log[$1]/*)" ${#sections[@]}
  for i in "${!sections[@]}"; do
    expect "name(/Doc/Log[$1]/*[$((i + 1))])" "${sections[$i]}"
  done
}
