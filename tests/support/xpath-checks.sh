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
