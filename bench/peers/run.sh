#!/usr/bin/env bash
# The player beside the players a person would run instead, in one run.
# Usage: bench/peers/run.sh [--install] [SECONDS [SETTLE [ROUNDS [LAUNCHES]]]]
#   --install  first installs the peers from Debian with apt-get: VLC with
#              its Qt interface, QMMP, Audacious and mpv.
# Builds peers-bench through the build lock and runs it: every program is
# launched LAUNCHES times (default 5) in turn, the order turning each time;
# the first ROUNDS (default 3) play SECONDS (default 60) after SETTLE
# (default 20) seconds. One table: CPU, RSS, PSS and start to sound of each,
# the ratios to the player, the goals, and the player's memory by mapping
# beside a bare Qt window with libVLC.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TOBRI_BUILD_DIR:-$root/build}
if [[ ${1:-} == --install ]]; then
  shift
  apt-get install -y --no-install-recommends vlc-bin vlc-plugin-qt qmmp audacious mpv
fi
(cd "$root" && flock "$root/.buildlock" cmake --build "$build" --target peers-bench Tobri tobri-station)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
"$build/bench/peers-bench" "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
