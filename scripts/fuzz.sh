#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time from its seed corpus. Fails on any finding.
#
# fuzz/targets.list names the targets, one a line: "<target> <seconds>
# [<seed writer target>]". A target without a seed writer starts from an
# empty corpus. FUZZ_SECONDS overrides every target's time.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build-fuzz
mkdir -p "$BUILD"

mapfile -t lines < <(grep -v -e '^#' -e '^[[:space:]]*$' fuzz/targets.list)
targets=()
for line in "${lines[@]}"; do
  read -r name _ seeds <<<"$line"
  targets+=("$name")
  [ -n "${seeds:-}" ] && targets+=("$seeds")
done

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >"$BUILD/configure.log" 2>&1 ||
  { tail -20 "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" --target "${targets[@]}" -j"$(nproc)" >"$BUILD/build.log" 2>&1 ||
  { grep -E "error|FAILED" "$BUILD/build.log" | head -20; exit 1; }

status=0
for line in "${lines[@]}"; do
  read -r name seconds seeds <<<"$line"
  seconds="${FUZZ_SECONDS:-$seconds}"
  work="$BUILD/run/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  [ -n "${seeds:-}" ] && "$BUILD/fuzz/$seeds" "$work/corpus"
  log="$work/fuzz.log"
  if (cd "$work/findings" && "../../../fuzz/$name" -max_total_time="$seconds" \
        -max_len=8192 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
        -print_final_stats=1 ../corpus) >"$log" 2>&1; then
    echo "fuzz $name: no findings in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $name: FINDING (log: $log, inputs in $work/findings)"
    grep -E "ERROR|SUMMARY|runtime error|inconsistent|#[0-9]+ 0x" "$log" | head -30
    status=1
  fi
done
exit $status
