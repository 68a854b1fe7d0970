#!/usr/bin/env bash
# bench/fuzz/keep.sh TARGET...: after bench/fuzz/run.sh, minimises each
# target's kept corpus together with what the run found (libFuzzer's
# -merge=1) into fuzz/corpus/<target>. Files with names of our own (seeds,
# inputs that once broke a reader) always stay; merged ones are named by
# their hash.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. bench/fuzz/scratch.sh
out=$root/build-fuzz
for name in "$@"; do
  kept=$root/fuzz/corpus/$name merged=$out/merged/$name
  rm -rf "$merged"
  mkdir -p "$merged"
  in_scratch "$out/scratch/$name" "$out/fuzz/${name}_fuzz" -merge=1 -max_len=40000 \
    "$merged" "$kept" "$out/corpus/$name" >"$out/logs/$name.merge.log" 2>&1
  find "$kept" -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  # libFuzzer names merged files by their SHA-1: a merged copy of a named
  # file is not kept twice.
  named=$(cd "$kept" && find . -type f -exec sha1sum {} + | cut -d' ' -f1)
  for file in "$merged"/*; do
    [[ -e $file ]] || continue
    grep -qx "$(basename "$file")" <<<"$named" || cp "$file" "$kept/"
  done
  echo "$name: $(find "$kept" -type f | wc -l) files, $(du -sk "$kept" | cut -f1) KB"
done
