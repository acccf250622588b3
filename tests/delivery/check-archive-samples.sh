#!/usr/bin/env bash
# Judges what archive_samples wrote with the host's own tools: unzip and 7z
# must accept the archives (and refuse a wrong password), give back the input
# bytes and the files' local times; base64 must agree with our Base64 texts.
# Usage: check-archive-samples.sh FOLDER PASSWORD
set -uo pipefail
folder="$1" password="$2"
inputs="$folder/inputs"
# busy.txt (held by another writer) and missing.txt must have been left out.
entries="report.txt screenshot.png empty.txt"
wrong="not the password"
failures=0

# Without the zone's data every time would be UTC and the date check blind.
if [ "$(date -d @0 +%z)" = +0000 ]; then
  echo "FAIL: TZ=${TZ:-} gives UTC; the time zone data is missing"
  exit 1
fi

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Entry times are MS-DOS times: local, rounded down to an even second.
expected_time() {
  date -d "@$(($(stat -c %Y "$1") / 2 * 2))" +%Y%m%d.%H%M%S
}

# check_archive ARCHIVE METHOD PASSWORD: 7z is always given a password so that
# it never stops to ask for one.
check_archive() {
  local archive="$1" method="$2" pass="$3" name stamp out
  local listed
  listed="$(zipinfo -1 "$archive" | tr '\n' ' ')"
  [ "$listed" = "$entries " ] || fail "$archive lists: $listed"
  [ "$(7z l -slt -p"$pass" "$archive" | grep -c "^Method = $method$")" = 3 ] ||
    fail "$archive: not every entry is $method"
  unzip -tq -P "$pass" "$archive" >/dev/null || fail "unzip -t rejects $archive"
  7z t -p"$pass" "$archive" >/dev/null || fail "7z t rejects $archive"
  out="$(mktemp -d)"
  7z x -y -p"$pass" -o"$out" "$archive" >/dev/null || fail "7z x fails on $archive"
  for name in $entries; do
    cmp -s "$inputs/$name" "$out/$name" || fail "$archive: $name differs from its input"
    stamp="$(zipinfo -T "$archive" "$name" | awk '{print $(NF-1)}')"
    [ "$stamp" = "$(expected_time "$inputs/$name")" ] ||
      fail "$archive: $name dated $stamp, file written $(expected_time "$inputs/$name") local"
  done
  rm -rf "$out"
}

check_archive "$folder/plain.zip" "Deflate:Maximum" "$wrong"
check_archive "$folder/secret.zip" "ZipCrypto Deflate:Maximum" "$password"
unzip -tq -P "$wrong" "$folder/secret.zip" >/dev/null 2>&1 && fail "unzip accepts a wrong password"
7z t -p"$wrong" "$folder/secret.zip" >/dev/null 2>&1 && fail "7z accepts a wrong password"

# An archive made over an existing file (read-only or not) replaces it.
for archive in replaced.zip readonly.zip; do
  [ "$(head -c 4 "$folder/$archive" | od -An -tx1 | tr -d ' ')" = 504b0506 ] &&
    [ "$(stat -c %s "$folder/$archive")" = 22 ] || fail "$archive is not an empty archive"
  7z t "$folder/$archive" >/dev/null || fail "7z t rejects $archive"
done
# Wine keeps the read-only attribute in the owner's write bit. Run as root, the
# host lets a read-only file be overwritten in place; Windows would not.
[ "$(stat -c %A "$folder/readonly.zip" | cut -c3)" = w ] || fail "readonly.zip was overwritten, not replaced"

for bin in "$folder"/base64/*.bin; do
  [ "$(base64 -w0 <"$bin")" = "$(cat "${bin%.bin}.b64")" ] ||
    fail "Base64 of $(basename "$bin") differs from base64's"
done

[ "$failures" = 0 ] && echo "archives and Base64 texts agree with the host's tools"
exit $((failures > 0))
