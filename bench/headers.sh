#!/usr/bin/env bash
# What a source file costs the compiler: its size after the preprocessor and
# the median of three compiles, with the debug build's own flags (from
# build/debug/compile_commands.json), one compile at a time.
#   bench/headers.sh [FILE...]      (default: hud/ScreenFader.cpp)
# Prints one line per file: bytes, median seconds, the three times, and the
# machine's load average, which the times depend on.
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
cd "$(dirname "$0")/.."
root=$PWD

commands=build/debug/compile_commands.json
if [ ! -f "$commands" ]; then
  echo "headers.sh: $commands not found (run: cmake --preset debug)" >&2
  exit 1
fi
[ $# -gt 0 ] || set -- hud/ScreenFader.cpp

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for file in "$@"; do
  # The command line of that file, without its output and input.
  line=$(python3 - "$commands" "$root/$file" <<'EOF'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"] == sys.argv[2]:
        args = shlex.split(entry["command"])
        keep, skip = [], False
        for a in args[1:]:
            if skip:
                skip = False
            elif a in ("-o", "-c", "-MF", "-MT"):
                skip = True
            elif a not in ("-MD",):
                keep.append(a)
        print(entry["directory"] + "\t" + args[0] + "\t" + shlex.join(keep))
        break
EOF
)
  if [ -z "$line" ]; then
    echo "headers.sh: $file: not in $commands" >&2
    exit 1
  fi
  IFS=$'\t' read -r dir compiler flags <<<"$line"
  eval "args=($flags)"
  source_file="$root/$file"
  bytes=$(cd "$dir" && "$compiler" "${args[@]}" -E "$source_file" | wc -c)
  times=()
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    (cd "$dir" && "$compiler" "${args[@]}" -c "$source_file" -o "$out")
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
  printf '%s  %d bytes  median %.2f s  (%s)  load %s\n' "$file" "$bytes" "$median" "${times[*]}" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
done
