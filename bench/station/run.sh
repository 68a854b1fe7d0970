#!/usr/bin/env bash
# Measures tobri-station: time to its ready line, and its CPU use idle and
# while two listeners (ffmpeg, one per channel) play for SECONDS.
# Usage: bench/station/run.sh [BIN_DIR] [SECONDS]
set -euo pipefail
bin=${1:-$(dirname "$0")/../../build/bin}
secs=${2:-20}
tick=$(getconf CLK_TCK)
mkdir -p "$bin/../bench-scratch"
work=$(mktemp -d "$bin/../bench-scratch/station.XXXXXX")
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

t0=$(date +%s%N)
"$bin/tobri-station" --service-port 0 --signon-port 0 --stream-port 0 > "$work/out" &
pid=$!
until grep -q ready "$work/out" 2>/dev/null; do sleep 0.005; done
t1=$(date +%s%N)
stream=$(grep -o 'stream=[^ ]*' "$work/out" | cut -d= -f2)
echo "start-up: $(((t1 - t0) / 1000000)) ms to the ready line"

c0=$(cpu "$pid"); sleep "$secs"; c1=$(cpu "$pid")
share() { awk -v a="$1" -v b="$2" -v t="$tick" -v s="$secs" 'BEGIN { printf "%.2f", (b - a) * 100 / t / s }'; }
echo "idle: $(share "$c0" "$c1")% of one core over ${secs}s"

for ch in L-FM_300k L-VFM_300k; do
  ffmpeg -nostdin -loglevel fatal -i "mmsh://$stream/$ch" -t $((secs + 8)) -f null - &
done
sleep 4
c0=$(cpu "$pid"); sleep "$secs"; c1=$(cpu "$pid")
echo "two listeners: $(share "$c0" "$c1")% of one core over ${secs}s"
echo "resident memory: $(awk '/VmRSS/ { print $2, $3 }' "/proc/$pid/status")"
wait %2 %3 2>/dev/null || true
