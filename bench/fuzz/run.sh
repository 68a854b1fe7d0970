#!/usr/bin/env bash
# bench/fuzz/run.sh MINUTES [TARGET...]: builds the fuzz targets with clang
# and libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer (in
# ./build-fuzz), runs each for MINUTES (two at a time), and prints per
# target its executions, coverage (cov/ft of libFuzzer's last report) and
# crashes. New inputs go to a working corpus under build-fuzz; crash inputs
# to build-fuzz/artifacts/<target>/. bench/fuzz/keep.sh then minimises what
# a run found into the kept corpora.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. bench/fuzz/scratch.sh
minutes=${1:?usage: bench/fuzz/run.sh MINUTES [TARGET...]}
shift
all=(layoutkeys number tagfiles timetable membercookie servertime redirect regdocument wirelheaders mmsrequest formtext asfmedia
     httpresponse cookiejar)
targets=("${all[@]}")
(($# == 0)) || targets=("$@")
parallel=${FUZZ_JOBS:-2}

# The compiler and libFuzzer's runtime, once.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

out=$root/build-fuzz
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOBRI_FUZZING=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

# Larger inputs only where the format needs them (an ASF file of a few packets).
max_len() { [[ $1 == asfmedia ]] && echo 40000 || echo 4096; }

run_one() {
  local name=$1 work=$out/corpus/$1 log=$out/logs/$1.log
  mkdir -p "$work" "$out/artifacts/$name" "$out/logs"
  in_scratch "$out/scratch/$name" "$out/fuzz/${name}_fuzz" "$work" "$root/fuzz/corpus/$name" \
    -max_total_time=$((minutes * 60)) -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$name/" >"$log" 2>&1 || true
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if ((running >= parallel)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '%-14s %8s %12s %8s %8s %8s\n' target minutes executions cov ft crashes
for name in "${targets[@]}"; do
  log=$out/logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=$(find "$out/artifacts/$name" -type f | wc -l)
  printf '%-14s %8s %12s %8s %8s %8s\n' "$name" "$minutes" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
done
