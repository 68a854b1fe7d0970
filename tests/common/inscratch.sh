#!/bin/sh
# Runs one test program in a fresh folder of its own under the current one,
# so that parallel tests never share a ./Log, a settings store or an
# instance socket (the test main points those at the working folder).
dir=$(mktemp -d "${PWD}/run.XXXXXX") || exit 1
cd "$dir" || exit 1
exec "$@"
