#!/usr/bin/env bash
# Builds the player and the named tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan and runs them; every report
# of the programs the tests start (the player among them) lands in
# build-asan/sanitizer-logs. Prints the reports and fails when there are any.
#
#   scripts/sanitize.sh                      # the end-at-any-moment table
#   scripts/sanitize.sh service_tests ServiceClientTest
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-ending_e2e_tests}
filter=${2:-EndAtAnyMoment}
scripts/deps.sh
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j"$(nproc)" --target Tobri tobri-station "$target"
logs=$PWD/build-asan/sanitizer-logs
rm -rf "$logs" && mkdir -p "$logs"
# Leaks of the libraries' own start-up (Qt, libVLC, fontconfig) are not
# what this looks for; memory errors and undefined behaviour are.
export ASAN_OPTIONS="detect_leaks=0:log_path=$logs/asan:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$logs/ubsan"
status=0
(cd build-asan && ctest -R "$filter" --output-on-failure) || status=$?
if compgen -G "$logs/*" >/dev/null; then
  cat "$logs"/*
  echo "sanitizer reports: $(ls "$logs" | wc -l)"
  exit 1
fi
echo "no sanitizer reports"
exit $status
