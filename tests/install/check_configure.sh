#!/usr/bin/env bash
# The tree a packager configures: -DBUILD_TESTING=OFF must not look for GoogleTest (a
# FindGTest that fails the configure stands in for a machine without it) and still make
# the library and the tools, with no test; warnings are errors only with
# -DSTELMAR_WERROR=ON. Configures only: the build is the one every other tree does.
# usage: check_configure.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/modules"
echo 'message(FATAL_ERROR "GoogleTest was looked for")' >"$work/modules/FindGTest.cmake"
tree=$work/tree
configure() {
  cmake -S "$source" -B "$tree" -G "Unix Makefiles" -DCMAKE_MODULE_PATH="$work/modules" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure with $*"; }
}

configure -DBUILD_TESTING=OFF
targets=$(cmake --build "$tree" --target help)
for target in stelmar stelmar-stabilize stelmar-synthclip; do
  grep -qE "^\.\.\. $target\$" <<<"$targets" || fail "no target $target"
done
if grep -E '^\.\.\. test_' <<<"$targets"; then fail "test programs configured"; fi
tests=$(cd "$tree" && ctest -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "$tests tests registered"
grep -q -- '-Wextra' "$tree/compile_commands.json" || fail "no warnings asked for"
if grep -q -- '-Werror' "$tree/compile_commands.json"; then fail "-Werror without STELMAR_WERROR"; fi
echo "BUILD_TESTING=OFF: library and tools, no GoogleTest, no test, no -Werror"

configure -DSTELMAR_WERROR=ON
grep -q -- '-Werror' "$tree/compile_commands.json" || fail "STELMAR_WERROR=ON without -Werror"
echo "STELMAR_WERROR=ON: -Werror"

# And the default tree does look for it (so the stand-in above is what is tested).
if cmake -S "$source" -B "$work/default" -DCMAKE_MODULE_PATH="$work/modules" >"$work/default.log" 2>&1; then
  fail "a default tree configured without GoogleTest"
fi
grep -q "GoogleTest was looked for" "$work/default.log" || { cat "$work/default.log"; fail "the default tree failed otherwise"; }
echo "default: GoogleTest required"
