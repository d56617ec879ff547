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
settings=(--timestamps clip/timestamps.txt --rolling-shutter 30 --exposure 4 --focal 500 --latency 3)
common=("${settings[@]}" --quiet)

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
run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${settings[@]}" --output good --plot good.svg \
  --path-csv good.csv >good.log 2>&1 || fail "good clip: exit status $? ($(cat good.log))"
check_frames "good clip" good 8
grep -q '<svg' good.svg || fail "good clip: no SVG plot"
[ "$(grep -c '^[0-9]' good.csv)" -eq 8 ] || fail "good clip: the path CSV has no line per frame"
grep -q 'stabilized 8 of 8 frames' good.log || fail "good clip: no summary in: $(cat good.log)"
# The crop follows the shake: the summary's is the mean over the frames, not the first's.
awk -F, 'NR > 1 { w += $14; h += $15; l += $12; t += $13; n++ }
         END { printf "the input'"'"'s %.0f x %.0f at (%.1f, %.1f)", w / n, h / n, l / n, t / n }' good.csv >good-crop.txt
grep -qF "$(cat good-crop.txt)" good.log || fail "good clip: the summary's crop is not the mean crop $(cat good-crop.txt): $(cat good.log)"
grep -q 'warning' good.log && fail "good clip: a warning: $(cat good.log)"

# Camera settings that do not match the clip make the output shakier than the input:
# the run succeeds and warns, naming the settings. The clip's focal length is 500 px
# (the tool's default is 1500), its axes x, y, z, its gyro on the frame clock.
for wrong in "--focal 1500" "--axes y,x,z" "--gyro-offset 0.05"; do
  # shellcheck disable=SC2086
  run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${common[@]}" $wrong --output wrong >wrong.log 2>&1 ||
    fail "$wrong: exit status $? ($(cat wrong.log))"
  grep -qE "^stelmar-stabilize: warning: the output moves more than the input \(([0-9.]+) px against ([0-9.]+) px per frame, RMS, in input pixels\): .*check --focal, --axes, --gyro-offset, --time-unit and --rolling-shutter$" wrong.log ||
    fail "$wrong: no warning of a shakier output in: $(cat wrong.log)"
done

# The same clip with a gyro log of other units, column order and axes, its timestamps
# in the gyro log's unit (--time-unit for both) and in a unit of their own.
awk -F, 'NR == 1 { print "wz,ignored,time_ms,wx,wy"; next }
         { printf "%.9f,0,%.6f,%.9f,%.9f\n", -$4 * 57.29577951308232, $1 * 1000, $2 * 57.29577951308232, $3 * 57.29577951308232 }' \
  clip/gyro.csv >clip/gyro-other.csv
awk '/^#/ { print; next } { printf "%.6f\n", $1 * 1000 }' clip/timestamps.txt >clip/timestamps-ms.txt
awk '/^#/ { print; next } { printf "%.3f\n", $1 * 1000000 }' clip/timestamps.txt >clip/timestamps-us.txt
for times in "clip/timestamps-ms.txt" "clip/timestamps-us.txt --timestamp-unit us"; do
  rm -rf other
  # shellcheck disable=SC2086
  run "$stabilize" --frames clip/frames --gyro clip/gyro-other.csv --timestamps $times \
    --columns z,-,t,x,y --time-unit ms --rate-unit deg --axes x,y,-z --rolling-shutter 30 --exposure 4 --focal 500 \
    --latency 3 --quiet --output other --path-csv other.csv >other.log 2>&1 ||
    fail "gyro log layout options ($times): exit status $? ($(cat other.log))"
  # The integrated gyroscope (columns 3 to 5 of the path) must be the same path, and the
  # frames as good: the same times. To 0.001 degrees: the converted log is printed to 9
  # decimals.
  paste -d, <(cut -d, -f3-5 good.csv) <(cut -d, -f3-5 other.csv) | awk -F, 'NR > 1 {
      for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d > 0.001 || d < -0.001) bad = 1 } }
      END { exit bad }' ||
    fail "gyro log layout options ($times): the camera path differs from the default layout's"
  grep -q 'warning' other.log && fail "gyro log layout options ($times): a warning: $(cat other.log)"
done

# Numbered frames in natural order, whatever the names' plain order: 3.png to 10.png
# (plain order puts 10 first) and clip-98 to clip-105 (plain order puts clip-100 first)
# must give the good clip's frames, byte for byte (the CPU render mode is exact).
for scheme in "%d.png 3" "clip-%d.png 98"; do
  read -r pattern first <<<"$scheme"
  rm -rf numbered && mkdir numbered
  for k in $(seq 0 7); do
    # shellcheck disable=SC2059
    cp "clip/frames/frame_0000$k.png" "numbered/$(printf "$pattern" $((first + k)))"
  done
  run "$stabilize" --frames numbered --gyro clip/gyro.csv "${common[@]}" --output numbered-out >numbered.log 2>&1 ||
    fail "numbered frames $pattern: exit status $? ($(cat numbered.log))"
  for k in $(seq 0 7); do
    cmp -s "good/frame_0000$k.png" "numbered-out/frame_0000$k.png" ||
      { fail "numbered frames $pattern: output frame $k is not the clip's frame $k"; break; }
  done
done

# Render modes: 0, 3 and 4 draw into the tool's targets (the frames are not black: a
# black 640 x 360 PNG is some 7 kB, the clip's over 150 kB); others are a bad command
# line. Under an emulator no GL driver runs, so modes 0 and 3 are left out there. Mesa's driver
# loses a little at eglTerminate, where it unloads itself, and the tool, a plain host,
# does not keep it loaded as the test programs do: the leak check is off for this run.
if [ -z "$emulator" ]; then
  for mode in 0 3; do
    rm -rf gpu
    ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" \
      run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${common[@]}" --render-mode $mode --output gpu \
      >gpu.log 2>&1 || fail "render mode $mode: exit status $? ($(cat gpu.log))"
    check_frames "render mode $mode" gpu 8
    [ "$(stat -c %s gpu/frame_00004.png)" -gt 50000 ] || fail "render mode $mode: frame 4 is black"
  done
fi
for entry in "1|is not a render mode the tool can use: 0 or 3 (OpenGL ES) or 4 (the CPU)" \
             "7|is not a render mode the tool can use: 0 or 3 (OpenGL ES) or 4 (the CPU)"; do
  IFS='|' read -r mode message <<<"$entry"
  rm -rf refused
  run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${common[@]}" --render-mode "$mode" --output refused \
    >refused.log 2>&1
  status=$?
  [ $status -eq 2 ] && grep -qF "stelmar-stabilize: --render-mode $mode: $message" refused.log && [ ! -e refused ] ||
    fail "render mode $mode: exit status $status, $(cat refused.log)"
done

# An output folder with frames of an earlier run: four frames into the good run's
# folder write over four of its eight and warn of the four that stay; more timestamps
# than frames are a warning, not an error.
mkdir -p four && cp clip/frames/frame_0000[0-3].png four/
cp -r good earlier
run "$stabilize" --frames four --gyro clip/gyro.csv "${common[@]}" --output earlier >earlier.log 2>&1 ||
  fail "earlier frames: exit status $? ($(cat earlier.log))"
grep -qF "stelmar-stabilize: warning: earlier already holds 8 frames (frame_NNNNN.png) of an earlier run; this run writes over 4 of them, and the 4 from frame_00004.png on stay" earlier.log ||
  fail "earlier frames: no warning in: $(cat earlier.log)"
grep -qF "stelmar-stabilize: warning: clip/timestamps.txt has 8 times for a clip of 4 frames; the last 4 are not used" earlier.log ||
  fail "more timestamps than frames: no warning in: $(cat earlier.log)"
check_frames "earlier frames" earlier 8

# A raw NV12 clip in and out.
head -c $((64 * 48 * 3 / 2 * 8)) /dev/zero | tr '\0' '\200' >clip.nv12
run "$stabilize" --nv12 clip.nv12 --size 64x48 --gyro clip/gyro.csv "${common[@]}" --output-nv12 out.nv12 \
  >nv12.log 2>&1 || fail "NV12 clip: exit status $? ($(cat nv12.log))"
[ "$(stat -c %s out.nv12 2>/dev/null)" = "$(stat -c %s clip.nv12)" ] || fail "NV12 clip: the output is not 8 frames"

# The demo's pictures: the input beside the output as PNG files, and all of them as one
# animated PNG, whose chunks must be whole (lengths, CRCs), its frame count announced,
# its sequence numbers one after another from 0, and every frame's image data inflate
# to the rows of the half-size picture the first frame's header gives.
run "$synthclip" side-by-side clip/frames good pairs pairs.png >pairs.log 2>&1 || fail "side-by-side: $(cat pairs.log)"
[ "$(find pairs -name 'frame_*.png' | wc -l)" -eq 8 ] || fail "side-by-side: not 8 frames in pairs/"
perl -MCompress::Zlib -e '
  local $/; open(my $f, "<:raw", $ARGV[0]) or die "cannot read\n"; my $d = <$f>;
  substr($d, 0, 8) eq "\x89PNG\r\n\x1a\n" or die "no PNG signature\n";
  my ($at, $seq, @types, %ihdr, $announced, $frames, $data, $row) = (8, 0);
  my $inflate = sub {
    return unless defined $data;
    my $raw = uncompress($data);
    defined $raw && length($raw) == $ihdr{h} * $row or die "frame $frames: its data is not the picture'"'"'s rows\n";
  };
  while ($at < length $d) {
    my ($n, $type) = unpack("N a4", substr($d, $at, 8));
    $at + 12 + $n <= length $d or die "$type runs past the end\n";
    my $body = substr($d, $at + 8, $n);
    unpack("N", substr($d, $at + 8 + $n, 4)) == crc32($type . $body) or die "$type: bad CRC\n";
    push @types, $type;
    if ($type eq "IHDR") { @ihdr{qw(w h)} = unpack("N N", $body); $row = 1 + 3 * $ihdr{w} }
    elsif ($type eq "acTL") { ($announced) = unpack("N", $body) }
    elsif ($type eq "fcTL") {
      $inflate->(); $data = ""; $frames++;
      my ($s, $w, $h) = unpack("N N N", $body);
      $s == $seq++ or die "fcTL: sequence $s\n";
      $w == $ihdr{w} && $h == $ihdr{h} or die "fcTL: a frame of $w x $h\n";
    } elsif ($type eq "fdAT") {
      my ($s) = unpack("N", $body); $s == $seq++ or die "fdAT: sequence $s\n";
      $frames > 1 or die "fdAT in the first frame\n"; $data .= substr($body, 4);
    } elsif ($type eq "IDAT") { $frames == 1 or die "IDAT outside the first frame\n"; $data .= $body }
    $at += 12 + $n;
  }
  $inflate->();
  "@types[0, 1, -1]" eq "IHDR acTL IEND" or die "chunks @types[0, 1, -1]\n";
  $ihdr{w} == 648 && $ihdr{h} == 210 or die "the animation is $ihdr{w} x $ihdr{h}, not 648 x 210\n";
  $announced == 8 && $frames == 8 or die "$frames frames, $announced announced, not 8\n";
' pairs.png >apng.log 2>&1 || fail "the animated PNG: $(cat apng.log)"

# Bad input: a missing file, a malformed row, a frame of another size, too few
# timestamps, a gyro log with a header alone, a plot that cannot be written, a partial
# NV12 frame. Each stops with status 1 and a message naming the file (and line), after
# writing every frame before the bad one; the whole timestamp file and the gyro log's
# first sample are read before the first frame.
sed '232s/.*/1.150,0.01,abc,0.02/' clip/gyro.csv >clip/gyro-bad.csv
sed '4s/.*/0.995,0.01/' clip/gyro.csv >clip/gyro-short.csv
head -n 4 clip/timestamps.txt >clip/timestamps-short.txt
head -n 1 clip/gyro.csv >clip/gyro-header.csv
mkdir -p mixed
cp clip/frames/*.png mixed/
cp pairs/frame_00005.png mixed/frame_00005.png
head -c $((64 * 48 * 3 / 2 * 2 + 100)) clip.nv12 >partial.nv12

# name | expected message (a fixed string) | frames left | arguments
cases=(
  "missing frame folder|nowhere: no such folder|0|--frames nowhere --gyro clip/gyro.csv"
  "missing gyro log|clip/gyro-none.csv: No such file or directory|0|--frames clip/frames --gyro clip/gyro-none.csv"
  "malformed gyro row|clip/gyro-bad.csv:232: the y rate 'abc' (column 3) is not a number||--frames clip/frames --gyro clip/gyro-bad.csv"
  "short gyro row|clip/gyro-short.csv:4: 2 fields where 4 are needed|0|--frames clip/frames --gyro clip/gyro-short.csv"
  "frame of another size|mixed/frame_00005.png: the frame is 1292 x 405, but the clip's frames are 640 x 360|5|--frames mixed --gyro clip/gyro.csv"
  "too few timestamps|clip/timestamps-short.txt: 3 times for a clip of 8 frames|0|--frames clip/frames --gyro clip/gyro.csv --timestamps clip/timestamps-short.txt"
  "gyro log without a sample|clip/gyro-header.csv: no gyro sample in the log|0|--frames clip/frames --gyro clip/gyro-header.csv"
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

# Last, as a fault here would overwrite the clip: the frame folder as the output.
run "$stabilize" --frames clip/frames --gyro clip/gyro.csv "${common[@]}" --output clip/frames >same.log 2>&1
status=$?
[ $status -eq 1 ] && grep -qF "clip/frames: the output folder is the frame folder" same.log ||
  fail "output into the frame folder: exit status $status, $(cat same.log)"

[ $failures -eq 0 ] && echo "all stelmar-stabilize cases passed"
exit $((failures > 0))
