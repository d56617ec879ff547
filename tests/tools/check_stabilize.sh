#!/usr/bin/env bash
# stelmar-stabilize on a tiny synthetic clip, and on the bad inputs a user meets: each
# run's exit status, its message (naming the file and line) and the frames it leaves.
# usage: check_stabilize.sh STELMAR_STABILIZE STELMAR_SYNTHCLIP WORK_DIR
# STELMAR_TOOL_EMULATOR, when set, runs the programs (qemu-arm for a cross-built tree).
set -uo pipefail
stabilize=$1
synthclip=$2
work=$3
emulator=${STELMAR_TOOL_EMULATOR:-}
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# shellcheck disable=SC2086
run() { $emulator "$@"; }

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
run "$synthclip" make clip 8 >/dev/null || { echo "FAIL: the clip could not be made"; exit 1; }
common=(--timestamps clip/timestamps.txt --rolling-shutter 30 --exposure 4 --focal 500 --latency 3 --quiet)

# A frame written by the tool is a PNG of the clip's size.
check_frames() { # name, folder, count
  local count
  count=$(find "$2" -name 'frame_*.png' 2>/dev/null | wc -l)
  [ "$count" -eq "$3" ] || fail "$1: $count frames in $2, expected $3"
  local frame
  for frame in "$2"/frame_*.png; do
    [ -e "$frame" ] || continue
    head -c 24 "$frame" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a0000000d4948445200000280' ||
      fail "$1: $frame is not a 640-pixel-wide PNG"
  done
}

# The whole clip, every frame out (the latency's last frames too), and the plot.
run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${common[@]}" --output good --plot good.svg \
  --path-csv good.csv >good.log 2>&1 || fail "good clip: exit status $? ($(cat good.log))"
check_frames "good clip" good 8
grep -q '<svg' good.svg || fail "good clip: no SVG plot"
[ "$(grep -c '^[0-9]' good.csv)" -eq 8 ] || fail "good clip: the path CSV has no line per frame"

# The same clip with a gyro log of other units, column order and axes.
awk -F, 'NR == 1 { print "wz,ignored,time_ms,wx,wy"; next }
         { printf "%.9f,0,%.6f,%.9f,%.9f\n", -$4 * 57.29577951308232, $1 * 1000, $2 * 57.29577951308232, $3 * 57.29577951308232 }' \
  clip/gyro.csv >clip/gyro-other.csv
awk '/^#/ { print; next } { printf "%.6f\n", $1 * 1000 }' clip/timestamps.txt >clip/timestamps-ms.txt
run "$stabilize" --frames clip/frames --gyro clip/gyro-other.csv --timestamps clip/timestamps-ms.txt \
  --columns z,-,t,x,y --time-unit ms --rate-unit deg --axes x,y,-z --rolling-shutter 30 --exposure 4 --focal 500 \
  --latency 3 --quiet --output other --path-csv other.csv >other.log 2>&1 ||
  fail "gyro log layout options: exit status $? ($(cat other.log))"
# The integrated gyroscope (columns 3 to 5 of the path) must be the same path.
# To 0.001 degrees: the converted log is printed to 9 decimals.
paste -d, <(cut -d, -f3-5 good.csv) <(cut -d, -f3-5 other.csv) | awk -F, 'NR > 1 {
    for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d > 0.001 || d < -0.001) bad = 1 } }
    END { exit bad }' ||
  fail "gyro log layout options: the camera path differs from the default layout's"

# A raw NV12 clip in and out.
head -c $((64 * 48 * 3 / 2 * 8)) /dev/zero | tr '\0' '\200' >clip.nv12
run "$stabilize" --nv12 clip.nv12 --size 64x48 --gyro clip/gyro.csv "${common[@]}" --output-nv12 out.nv12 \
  >nv12.log 2>&1 || fail "NV12 clip: exit status $? ($(cat nv12.log))"
[ "$(stat -c %s out.nv12 2>/dev/null)" = "$(stat -c %s clip.nv12)" ] || fail "NV12 clip: the output is not 8 frames"

# Bad input: a missing file, a malformed row, a frame of another size, too few
# timestamps, a plot that cannot be written, a partial NV12 frame. Each stops with status 1 and a message naming the
# file (and line), after writing every frame before the bad one.
sed '232s/.*/1.150,0.01,abc,0.02/' clip/gyro.csv >clip/gyro-bad.csv
sed '4s/.*/0.995,0.01/' clip/gyro.csv >clip/gyro-short.csv
head -n 4 clip/timestamps.txt >clip/timestamps-short.txt
mkdir -p mixed
cp clip/frames/*.png mixed/
run "$synthclip" side-by-side clip/frames clip/frames wide >/dev/null
cp wide/frame_00005.png mixed/frame_00005.png
head -c $((64 * 48 * 3 / 2 * 2 + 100)) clip.nv12 >partial.nv12

# name | expected message (a fixed string) | frames left | arguments
cases=(
  "missing frame folder|nowhere: no such folder|0|--frames nowhere --gyro clip/gyro.csv"
  "missing gyro log|clip/gyro-none.csv: No such file or directory|0|--frames clip/frames --gyro clip/gyro-none.csv"
  "malformed gyro row|clip/gyro-bad.csv:232: the y rate 'abc' (column 3) is not a number||--frames clip/frames --gyro clip/gyro-bad.csv"
  "short gyro row|clip/gyro-short.csv:4: 2 fields where 4 are needed|0|--frames clip/frames --gyro clip/gyro-short.csv"
  "frame of another size|mixed/frame_00005.png: the frame is 1288 x 360, but the clip's frames are 640 x 360|5|--frames mixed --gyro clip/gyro.csv"
  "too few timestamps|clip/timestamps-short.txt: 3 times for a clip of 8 frames|3|--frames clip/frames --gyro clip/gyro.csv --timestamps clip/timestamps-short.txt"
  "unwritable plot|nowhere/path.svg: cannot create (No such file or directory)|0|--frames clip/frames --gyro clip/gyro.csv --plot nowhere/path.svg"
  "partial NV12 frame|partial.nv12: 9316 bytes is not a whole number of 64 x 48 NV12 frames|0|--nv12 partial.nv12 --size 64x48 --gyro clip/gyro.csv"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name message frames args <<<"$entry"
  out="bad-${name// /-}"
  # shellcheck disable=SC2086
  run "$stabilize" "${common[@]}" $args --output "$out" >"$out.log" 2>&1
  status=$?
  [ $status -eq 1 ] || fail "$name: exit status $status, expected 1"
  grep -qF "stelmar-stabilize: $message" "$out.log" || fail "$name: no message '$message' in: $(cat "$out.log")"
  if [ -z "$frames" ]; then
    # The row at line 232 (1.15 s) lies past the samples the first frames need (from
    # 1 s on, 30 frames/s, each up to a little past its readout): some come before it.
    count=$(find "$out" -name 'frame_*.png' 2>/dev/null | wc -l)
    [ "$count" -gt 0 ] && [ "$count" -lt 8 ] || fail "$name: $count frames written, expected some of 8"
    check_frames "$name" "$out" "$count"
  else
    check_frames "$name" "$out" "$frames"
  fi
done

# A bad command line: status 2 and the option named.
run "$stabilize" --frames clip/frames --gyro clip/gyro.csv --timestamps clip/timestamps.txt --output x --crop 1.5 \
  >crop.log 2>&1
[ $? -eq 2 ] && grep -qF -- "--crop: '1.5' is not above 0 up to 1" crop.log || fail "bad crop option: $(cat crop.log)"
run "$stabilize" --help >help.log 2>&1 && grep -qF -- "--axes MAP" help.log || fail "--help: $(head -3 help.log)"

[ $failures -eq 0 ] && echo "all stelmar-stabilize cases passed"
exit $((failures > 0))
