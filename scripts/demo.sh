#!/usr/bin/env bash
# Sets up and runs the player against the demo station.
# With a display: runs interactively until you close the player; log in as
#   demo / demo1234.
# Without one: runs under Xvfb with a recording sound sink for a bounded
#   time (DEMO_SECONDS, default 20), logs in by typing as a person would,
#   and leaves a screenshot, the recorded sound and the log in demo-out/.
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
  if [[ -n "${pulse_started:-}" ]]; then pulseaudio --kill 2>/dev/null || true; fi
  if [[ -n "${runtime:-}" ]]; then rm -rf "$runtime"; fi
}
trap cleanup EXIT

"$bin/tobri-station" >"$out/station.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q ready "$out/station.log" && break; sleep 0.1; done

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  cd "$bin" && ./Tobri
  exit 0
fi

# Headless: a private X server and sound server.
# Its sockets in a 0700 folder of the user's own, never the shared /tmp.
base=${XDG_RUNTIME_DIR:-$HOME/.cache}
mkdir -p -m 0700 "$base"
runtime=$(mktemp -d "$base/tobri-demo.XXXXXX")
export XDG_RUNTIME_DIR=$runtime
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=rec" \
  --load=module-native-protocol-unix >/dev/null 2>&1 && pulse_started=1
sleep 0.5

cd "$bin"
./Tobri &
player=$!
pids+=($player)

# Log in as a person would: click into the ID field, type, Tab, type, Enter.
window=""
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --pid "$player" 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
sleep 1
if [[ -n "$window" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT * 2 / 5)) click 1
  xdotool type demo
  xdotool key Tab
  # Through standard input: a command line is readable by every user.
  printf %s demo1234 | xdotool type --file -
  xdotool key Return
fi

parec -d rec.monitor --file-format=wav "$out/sound.wav" &
recorder=$!
pids+=($recorder)
sleep "${DEMO_SECONDS:-20}"
import -window root "$out/screenshot.png" || true
# The recorder writes the sound file's length when it ends.
kill "$recorder" "$player" 2>/dev/null || true
wait "$recorder" "$player" 2>/dev/null || true

log=$(ls -t "$bin"/Log/*.log 2>/dev/null | head -1 || true)
if [[ -n "$log" ]]; then
  cp "$log" "$out/tobri.log"
  echo "--- $log"
  cat "$log"
fi
if command -v sox >/dev/null && [[ -s "$out/sound.wav" ]]; then
  echo "--- sound"
  sox "$out/sound.wav" -n stat 2>&1 | grep -E 'Length|RMS +amplitude' || true
fi
echo "demo output in $out"
