#!/bin/sh
# Runs one test program in a fresh folder of its own under the current one,
# so that parallel tests never share a ./Log, a settings store or an
# instance socket (the test main points those at the working folder too, but
# process-wide objects such as the settings store are made before main runs).
dir=$(mktemp -d "${PWD}/run.XXXXXX") || exit 1
cd "$dir" || exit 1
mkdir -m 700 run || exit 1
export XDG_CONFIG_HOME="$dir/config" XDG_CONFIG_DIRS="$dir/xdg" XDG_RUNTIME_DIR="$dir/run" \
  XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state"
exec "$@"
