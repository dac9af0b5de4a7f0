#!/bin/sh
# saftool's command line: pack a folder into each version, list it and extract it again.
set -eu
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/bgm" "$work/flat"
printf 'OggS' > "$work/in/bgm/title.ogg"
seq 1 2000 > "$work/in/start.txt"
seq 1 2000 > "$work/flat/start.txt"
printf 'x' > "$work/flat/x.txt"
for v in 0x0501 0x0401; do
  "$tool" pack --version $v "$work/$v.saf" "$work/in"
  "$tool" list "$work/$v.saf" | grep -q 'bgm/title.ogg'
  "$tool" extract "$work/$v.saf" "$work/out$v"
  diff -r "$work/in" "$work/out$v"
done
for p in lzss zlib raw; do
  "$tool" pack --version 0x0301 --packing $p "$work/$p.saf" "$work/flat"
  "$tool" extract "$work/$p.saf" "$work/out$p"
  diff -r "$work/flat" "$work/out$p"
done
if "$tool" pack --bogus x "$work/bad.saf" "$work/in" 2>/dev/null; then exit 1; fi
if "$tool" list "$work/in/start.txt" 2>/dev/null; then exit 1; fi
echo round trips ok
