#!/usr/bin/env bash
# Runs one fuzz target for a while from its seed corpus and what earlier runs found:
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# TARGET is read_only, editing, slot_files, command_line or editing_with_fault. The fuzz build goes to build-fuzz
# (or $SKRY_FUZZ_BUILD); the growing corpus to <build>/corpus/TARGET. A crash, a leak, a
# timeout, an oversized allocation or a failed check of the harness stops the run: the input is
# copied to tests/fuzz/cases/TARGET/, where the test suite replays it, and the script fails.
set -euo pipefail
# All in one function, read whole before it runs: editing the script meanwhile is harmless.
main() {
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [ $# -lt 2 ]; then
    echo "usage: fuzz/run.sh TARGET SECONDS [options...]" >&2
    echo "TARGET: read_only, editing, slot_files, command_line or editing_with_fault" >&2
    exit 2
  fi
  target=$1
  seconds=$2
  shift 2
  build=${SKRY_FUZZ_BUILD:-$root/build-fuzz}

  if [ ! -f "$build/CMakeCache.txt" ]; then
    CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSKRY_WERROR="${SKRY_WERROR:-OFF}" \
      -DSKRY_FUZZ=ON -DSKRY_BUILD_TESTS=OFF -DSKRY_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)" --target "skry_fuzz_$target" skry_fuzz_seeds >/dev/null

  seeds=$build/seeds/$target
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  cases=$root/tests/fuzz/cases/$target
  # Every execution makes its sandbox under TMPDIR: a memory file system when there is one (the
  # runs are about twice as fast there), removed when the script ends.
  sandboxes=$build/sandboxes
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then sandboxes=/dev/shm/skry-fuzz-$$-$target; fi
  rm -rf "$seeds"
  mkdir -p "$corpus" "$artifacts" "$sandboxes"
  trap 'rm -rf "$sandboxes"' EXIT
  "$build/fuzz/skry_fuzz_seeds" "$target" "$seeds"
  "$build/fuzz/skry_fuzz_seeds" --dictionary "$build/seeds/$target.dict"
  inputs=("$corpus" "$seeds")
  [ -d "$cases" ] && inputs+=("$cases")

  status=0
  TMPDIR=$sandboxes \
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/skry_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=64 -print_final_stats=1 -dict="$build/seeds/$target.dict" \
    -artifact_prefix="$artifacts/" "$@" "${inputs[@]}" ||
    status=$?
  if [ "$status" -ne 0 ]; then
    mkdir -p "$cases"
    for finding in "$artifacts"/*; do
      [ -f "$finding" ] || continue
      cp "$finding" "$cases/"
      echo "fuzz/run.sh: $target finding kept as tests/fuzz/cases/$target/$(basename "$finding")" >&2
    done
    exit 1
  fi
}
main "$@"
exit
