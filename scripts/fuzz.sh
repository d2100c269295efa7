#!/usr/bin/env bash
# Builds the view state fuzz target with clang in build-fuzz/ and runs it for
# a bounded time from a freshly written seed corpus. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${FUZZ_SECONDS:-60}"
BUILD=build-fuzz
mkdir -p "$BUILD"

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >"$BUILD/configure.log" 2>&1 ||
  { tail -20 "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" --target viewstate_fuzz viewstate_fuzz_seeds -j"$(nproc)" >"$BUILD/build.log" 2>&1 ||
  { grep -E "error|FAILED" "$BUILD/build.log" | head -20; exit 1; }

corpus="$BUILD/corpus"
rm -rf "$corpus" "$BUILD/findings"
mkdir -p "$corpus" "$BUILD/findings"
"$BUILD/fuzz/viewstate_fuzz_seeds" "$corpus"

log="$BUILD/fuzz.log"
if (cd "$BUILD/findings" && ../fuzz/viewstate_fuzz -max_total_time="$SECONDS_TO_RUN" \
      -max_len=8192 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
      -print_final_stats=1 "../corpus") >"$log" 2>&1; then
  echo "fuzz: no findings in ${SECONDS_TO_RUN}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
else
  echo "fuzz: FINDING (log: $log, inputs in $BUILD/findings)"
  grep -E "ERROR|SUMMARY|runtime error|inconsistent|#[0-9]+ 0x" "$log" | head -30
  exit 1
fi
