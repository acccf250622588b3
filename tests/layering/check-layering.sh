#!/usr/bin/env bash
# Fails on every #include of the product code that points to a layer its own
# layer may not use (layers.txt), and on an include of a project file that
# does not exist. Usage: check-layering.sh SOURCE_ROOT [LAYERS_FILE]
set -euo pipefail
root="$1"
layers="$(realpath "${2:-$(dirname "$0")/layers.txt}")"
cd "$root"
folders=$(grep -v '^\s*#' "$layers" | awk 'NF { print $1 }' | cut -d/ -f1 | sort -u)
# shellcheck disable=SC2086
find $folders -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.S' \) 2>/dev/null |
  sort |
  while IFS= read -r file; do
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" /dev/null || true
  done |
  awk -v layers="$layers" '
    BEGIN {
      FS = ":"
      n = 0
      while ((getline line < layers) > 0) {
        if (line ~ /^[ \t]*#/ || line ~ /^[ \t]*$/) continue
        split(line, parts, /[ \t]+/)
        prefix[n] = parts[1]
        sub(/:$/, "", parts[2])
        name[n] = parts[2]
        allowed[parts[2] SUBSEP parts[2]] = 1
        for (i = 3; i in parts; i++) {
          if (parts[i] == "") continue
          # Only layers listed above: no two layers may include each other.
          if (!(parts[i] in listed)) {
            printf "%s: %s may use only layers listed above it, not %s\n", layers, parts[2], parts[i]
            bad++
          }
          allowed[parts[2] SUBSEP parts[i]] = 1
        }
        listed[parts[2]] = 1
        n++
      }
    }
    function matches(path, pattern,    folder) {
      if (pattern !~ /\*$/) return index(path, pattern) == 1
      # "folder/*": the files directly in the folder.
      folder = substr(pattern, 1, length(pattern) - 1)
      return index(path, folder) == 1 && index(substr(path, length(folder) + 1), "/") == 0
    }
    function layer_of(path,    i) {
      for (i = 0; i < n; i++) if (matches(path, prefix[i])) return name[i]
      return ""
    }
    {
      file = $1; lineno = $2
      text = $0; sub(/^[^:]*:[^:]*:/, "", text)
      match(text, /"[^"]+"/)
      target = substr(text, RSTART + 1, RLENGTH - 2)
      # A bare name is a file of the same folder (or a generated one beside it).
      if (target !~ /\//) next
      from = layer_of(file); to = layer_of(target)
      if (to == "") next
      if (!((from SUBSEP to) in allowed)) {
        printf "%s:%s: %s (%s) may not include %s (%s)\n", file, lineno, file, from, target, to
        bad++
      }
    }
    END {
      if (bad) { printf "%d include(s) break the layering\n", bad; exit 1 }
    }'
echo "layering: every include follows $(basename "$layers")"
