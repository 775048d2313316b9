#!/usr/bin/env bash
# The window program's command line, without a window: --help answers on
# standard output with exit 0; a bad argument gives one line on standard
# error, nothing on standard output, and exit 2, before any window opens.
#   tests/app/desktop_cli.sh PATH/TO/match3
set -uo pipefail
program="$1"
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

"$program" --help >"$out" 2>"$err"
status=$?
if [ "$status" -ne 0 ] || ! head -1 "$out" | grep -q '^Usage: match3 ' || [ -s "$err" ]; then
  echo "--help: exit $status, first line \"$(head -1 "$out")\", errors \"$(cat "$err")\""
  failures=$((failures + 1))
fi

expect_bad() {  # message-fragment arguments...
  local fragment="$1" status lines
  shift
  "$program" "$@" >"$out" 2>"$err" </dev/null
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -s "$out" ] || ! grep -qF -- "$fragment" "$err"; then
    echo "match3 $*: exit $status, $lines line(s) of error: $(cat "$err")"
    failures=$((failures + 1))
  fi
}
expect_bad 'match3: --seed takes a whole number of 0 or more' --seed x
expect_bad 'match3: --seed takes a whole number of 0 or more' --seed 18446744073709551616
expect_bad 'match3: --size needs WIDTHxHEIGHT' --size 100x960
expect_bad 'match3: --frames goes with --screenshot' --frames 3
expect_bad 'match3: --level needs a file' --level
expect_bad 'match3: --renderer needs software or accelerated' --renderer gpu
expect_bad 'match3: unknown argument "--bogus"' --bogus
expect_bad 'match3: --level and --campaign do not go together' --level a.json --campaign b.json
expect_bad 'nowhere.json: no such level file' --level nowhere.json --seed 7
level="$(dirname "$0")/../../levels/test/scored.json"
folder=$(dirname "$out")
expect_bad "match3: cannot read the script $folder: it is a folder, not a file" --level "$level" --script "$folder"
expect_bad 'match3: cannot read the script /dev/zero: it is a device, not a regular file' --level "$level" --script /dev/zero
# A save path that is no regular file is refused before anything is touched.
expect_bad "match3: cannot keep the progress in $folder: it is a folder, not a file" --save "$folder"

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "desktop command line ok"
