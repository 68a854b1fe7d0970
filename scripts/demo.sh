#!/usr/bin/env bash
# Sets up and runs the player against the demo station.
# With a display: runs interactively until you close the player.
# Without one: runs under Xvfb with a recording sound sink for a bounded
# time and leaves a screenshot, a sound recording and the log in demo-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
scripts/build.sh
bin=$root/build/bin
out=$root/demo-out
mkdir -p "$out"

# The install step: record where the player lives.
"$bin/tobri-register" "$bin"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

if [[ -x "$bin/tobri-station" ]]; then
  "$bin/tobri-station" >"$out/station.log" 2>&1 &
  pids+=($!)
  sleep 0.5
fi

headless=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  headless=1
  export XDG_RUNTIME_DIR=$(mktemp -d)
  Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:77
  pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=rec" \
    --load=module-native-protocol-unix >/dev/null 2>&1 || true
  parec -d rec.monitor --file-format=wav "$out/sound.wav" &
  pids+=($!)
  sleep 0.5
fi

cd "$bin"
if ((headless)); then
  ./Tobri &
  player=$!
  pids+=($player)
  sleep "${DEMO_SECONDS:-20}"
  import -window root "$out/screenshot.png" || true
  kill "$player" 2>/dev/null || true
  pulseaudio --kill 2>/dev/null || true
else
  ./Tobri
fi

log=$(ls -t "$bin"/Log/*.log 2>/dev/null | head -1 || true)
if [[ -n "$log" ]]; then
  cp "$log" "$out/tobri.log"
  echo "--- $log"
  cat "$log"
fi
echo "demo output in $out"
