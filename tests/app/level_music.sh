#!/usr/bin/env bash
# A level started with --level plays its music from the start: the sound
# device opens on a thread of its own while the first frames run, and the
# music those frames asked for must start once it is open. SDL's disk driver
# records what the game hands the device (mono 32-bit floats); a short
# screenshot run must leave music in it, not silence.
#   tests/app/level_music.sh PATH/TO/match3 LEVELS_FOLDER
set -uo pipefail
program="$1"
levels="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait 5\n' >"$work/steps.txt"
failures=0
# A campaign level loops its music across scenes; a fixture plays its tune once.
for level in campaign/level01.json test/scored.json; do
  rm -f "$work/sound.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" SDL_VIDEODRIVER=offscreen \
    "$program" --level "$levels/$level" --seed 1 --script "$work/steps.txt" --screenshot "$work/shot.png" \
    >"$work/out.txt" 2>&1
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "$level: match3 exited $status: $(tail -3 "$work/out.txt")"
    failures=$((failures + 1))
    continue
  fi
  if ! verdict=$(python3 - "$work/sound.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
seconds = len(samples) / 44100
if seconds < 0.05:
    print("the device took only %.3f s of sound" % seconds)
    sys.exit(1)
rms = math.sqrt(sum(s * s for s in samples) / len(samples))
print("%.2f s of sound, rms %.5f" % (seconds, rms))
sys.exit(rms < 0.01)
PY
  ); then
    echo "$level: $verdict: silence where the music should be"
    failures=$((failures + 1))
  fi
done
if ((failures)); then
  echo "$failures level(s) without music"
  exit 1
fi
echo "music plays in --level runs"
