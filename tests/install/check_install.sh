#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds a small C host against it
# twice, once with pkg-config and once with find_package(stelmar), then runs each.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$(dirname "$(find "$prefix" -name stelmar.pc -print -quit)")/.." && pwd)

echo "== pkg-config"
flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --define-prefix --cflags --libs stelmar)
# shellcheck disable=SC2086
cc -std=c11 -Wall -Wextra -Werror "$here/host.c" -o "$work/host-pc" $flags -Wl,-rpath,"$libdir"
"$work/host-pc"

echo "== find_package"
mkdir -p "$work/project"
cp "$here/host.c" "$work/project/"
cp "$here/CMakeLists.txt.in" "$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_RPATH="$libdir" >/dev/null
cmake --build "$work/project/build" >/dev/null
"$work/project/build/host"
echo "the installed package builds and runs a host both ways"
