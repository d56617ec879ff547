#!/usr/bin/env bash
# Fails on an include of a folder that the including folder does not declare.
# The declarations are the stelmar_folder(NAME USES ... [PUBLIC_HEADER]) lines of the
# top CMakeLists.txt; a folder may include itself, the folders it uses, and
# "stelmar.h" only with PUBLIC_HEADER. Prints file:line of every offending include.
set -u
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
declare -A uses header
while read -r line; do
  line=${line#*stelmar_folder(}
  line=${line%)*}
  read -r -a words <<<"$line"
  name=${words[0]}
  uses[$name]=" $name "
  header[$name]=0
  for w in "${words[@]:1}"; do
    case $w in
      USES) ;;
      PUBLIC_HEADER) header[$name]=1 ;;
      *) uses[$name]+="$w " ;;
    esac
  done
done < <(grep -E '^stelmar_folder\(' "$top/CMakeLists.txt")

if [ ${#uses[@]} -eq 0 ]; then
  echo "check_includes: no stelmar_folder declarations found in $top/CMakeLists.txt"
  exit 1
fi

status=0
for folder in "${!uses[@]}"; do
  [ -d "$top/src/$folder" ] || continue
  while IFS=: read -r file lineno text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
    if [ "$target" = "stelmar.h" ]; then
      if [ "${header[$folder]}" != 1 ]; then
        echo "${file#$top/}:$lineno: folder $folder includes stelmar.h but is not declared PUBLIC_HEADER"
        status=1
      fi
      continue
    fi
    dir=${target%%/*}
    [ "$dir" = "$target" ] && continue  # a header beside the file
    if [ -z "${uses[$dir]+x}" ]; then
      echo "${file#$top/}:$lineno: folder $folder includes $target of unknown folder $dir"
      status=1
    elif [[ "${uses[$folder]}" != *" $dir "* ]]; then
      echo "${file#$top/}:$lineno: folder $folder includes $target, but $folder does not use $dir"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$top/src/$folder" --include='*.h' --include='*.cpp' --include='*.inc')
done
# Every source folder must be declared.
for dir in "$top"/src/*/; do
  name=$(basename "$dir")
  [ "$name" = library ] && continue
  if [ -z "${uses[$name]+x}" ]; then
    echo "src/$name: folder is not declared with stelmar_folder in CMakeLists.txt"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check_includes: every include is of a declared folder"
exit $status
