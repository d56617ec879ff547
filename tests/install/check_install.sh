#!/usr/bin/env bash
# The installed package as hosts, debuggers and packagers meet it. Installs the build
# tree, stripped, into a temporary prefix that is not the one it was configured with and:
#   - builds and runs a small C host with plain pkg-config (stelmar.pc names the prefix
#     the package was installed into);
#   - stops gdb in the host's result callback and requires the library's own frames of
#     the backtrace to have names and source lines, found through the debug link;
#   - moves the prefix, then builds and runs the host again with find_package(stelmar)
#     and with pkg-config --define-prefix, and runs gdb once more from the new place;
#   - installs with DESTDIR, as a package build does: every path names the prefix alone.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
prefix=$work/prefix
[ "$prefix" != "$configured" ] || fail "the test prefix is the configured one"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
pc=$(find "$prefix" -name stelmar.pc -print -quit)
libdir=$(cd "$(dirname "$pc")/.." && pwd)
library=$(find "$libdir" -maxdepth 1 -type f -name 'libstelmar.so.*' -print -quit)
name=$(basename "$library")

echo "== pkg-config, installed into $prefix (configured for $configured)"
export PKG_CONFIG_PATH=$libdir/pkgconfig
pc_prefix=$(pkg-config --variable=prefix stelmar)
[ "$pc_prefix" = "$prefix" ] || fail "stelmar.pc says prefix=$pc_prefix"
flags=$(pkg-config --cflags --libs stelmar)
echo "$flags"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Wextra -Werror "$here/host.c" -o "$work/host-pc" $flags -Wl,-rpath,"$libdir"
"$work/host-pc"

echo "== debug info of the stripped library"
sections=$(readelf --sections "$library")
if grep -q '\.debug_info' <<<"$sections"; then fail "$library is not stripped"; fi
link=$(readelf --string-dump=.gnu_debuglink "$library" | awk '/\]/ { print $3; exit }')
[ "$link" = "$name.debug" ] || fail "debug link '$link', expected $name.debug"
debug=$libdir/.debug/$link
[ -f "$debug" ] || fail "no $debug"
build_id() { readelf --notes "$1" | awk '/Build ID:/ { print $3 }'; }
id=$(build_id "$library")
[ -n "$id" ] || fail "$library has no build id"
[ "$(build_id "$debug")" = "$id" ] || fail "$debug has build id $(build_id "$debug"), the library $id"
by_id=$prefix/lib/debug/.build-id/${id:0:2}/${id:2}.debug
[ "$(readlink -f "$by_id")" = "$(readlink -f "$debug")" ] || fail "$by_id does not lead to $debug"
echo "$name -> .debug/$link, build id $id"

# The frames inside the library must come from its debug file: a frame that gdb could
# only place in the library file ("?? () from .../libstelmar.so.2", or an exported name
# without a source line) means it was not found, or its checksum did not match.
backtrace() { # host program, library folder
  command -v gdb >/dev/null || fail "gdb is missing (scripts/install-deps --gdb installs it)"
  local out
  out=$(env -u DEBUGINFOD_URLS LD_LIBRARY_PATH="$2" gdb -batch -nx -ex 'break on_result' -ex run -ex bt "$1" 2>&1) ||
    fail "gdb failed: $out"
  local frames
  frames=$(grep -E '^#[0-9]+ ' <<<"$out") || fail "no backtrace: $out"
  grep -q '^#0 .*on_result' <<<"$frames" || fail "gdb did not stop in on_result: $out"
  if grep -E 'from [^ ]*libstelmar' <<<"$frames"; then fail "library frames without debug info"; fi
  grep -qE 'stelmar::[A-Za-z_:]+ \(.*\) at [^ ]*src/[^ ]+\.cpp:[0-9]+' <<<"$frames" ||
    fail "no library frame with a name and a source line: $frames"
  grep -E 'stelmar::' <<<"$frames" | head -3
}
echo "== gdb backtrace through the library"
backtrace "$work/host-pc" "$libdir"

echo "== the prefix moved"
moved=$work/moved
mv "$prefix" "$moved"
libdir=$moved/${libdir#"$prefix"/}
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --define-prefix --cflags --libs stelmar)
[[ "$flags" == *"-I$moved/"* ]] || fail "pkg-config --define-prefix gives $flags"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Wextra -Werror "$here/host.c" -o "$work/host-moved" $flags -Wl,-rpath,"$libdir"
"$work/host-moved"
mkdir -p "$work/project"
cp "$here/host.c" "$work/project/"
cp "$here/CMakeLists.txt.in" "$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$moved" \
  -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build "$work/project/build" >/dev/null
"$work/project/build/host"
echo "find_package: $(sed -n 's/^stelmar_DIR:PATH=//p' "$work/project/build/CMakeCache.txt")"
backtrace "$work/project/build/host" "$libdir"

echo "== DESTDIR"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /opt/stelmar --strip >/dev/null
staged_pc=$(find "$stage" -name stelmar.pc -print -quit)
[ "$(sed -n 's/^prefix=//p' "$staged_pc")" = /opt/stelmar ] || fail "$staged_pc: $(head -1 "$staged_pc")"
if grep -rlF "$stage" "$stage" --include='*.pc' --include='*.cmake'; then fail "staged files name the stage folder"; fi
[ -f "$(dirname "$(dirname "$staged_pc")")/.debug/$name.debug" ] || fail "no staged debug file"
[ -L "$stage/opt/stelmar/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no staged build-id link"
echo "the installed package builds, runs and debugs a host from any prefix"
