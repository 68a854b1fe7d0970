#!/usr/bin/env bash
# Builds the Debian package of the player into build/package/ (CPack, from
# the same install rules as `cmake --install`) and shows what lintian says
# of it; fails on a lintian error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
out=build/package
rm -rf "$out"
cpack --config build/CPackConfig.cmake -B "$out"
deb=$(ls "$out"/*.deb)
lintian --fail-on error "$deb"
echo "package: $deb"
