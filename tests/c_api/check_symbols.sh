#!/usr/bin/env bash
# The shared library must export exactly the stelmar_ functions that the public header
# declares, each at version LIBSTELMAR, and nothing else (no C++ symbols, no operator new).
set -euo pipefail
lib=$1
header=$2

declared=$(grep -oE '\bstelmar_[a-z0-9_]+\s*\(' "$header" | sed -E 's/\s*\($//' | sort -u)
# Defined, exported dynamic symbols: skip undefined (UND) entries, local section symbols
# (ARM links put .init and .data there; they are not exported) and the version node.
exported=$(readelf --dyn-syms --wide "$lib" | awk 'NR>3 && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' | sort -u)

status=0
names=$(echo "$exported" | sed -E 's/@.*//' | sort -u | grep -v '^LIBSTELMAR$' || true)
while read -r sym; do
  [ -z "$sym" ] && continue
  if ! grep -qx "$sym" <<<"$declared"; then
    echo "exported but not declared in stelmar.h: $sym"
    status=1
  fi
done <<<"$names"
while read -r sym; do
  [ -z "$sym" ] && continue
  if ! grep -qx "$sym@@LIBSTELMAR" <<<"$exported"; then
    echo "declared but not exported at version LIBSTELMAR: $sym"
    status=1
  fi
done <<<"$declared"
count=$(echo "$declared" | grep -c . || true)
[ $status -eq 0 ] && echo "exported symbols match the header ($count functions at LIBSTELMAR)"
exit $status
