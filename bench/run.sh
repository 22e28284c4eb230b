#!/usr/bin/env bash
# Benchmarks skry against the standard tools on large synthetic game directories and writes
# the table to bench/results.md (and prints it).
#
#   bench/run.sh            build (Release, in build-bench/), generate, measure
#
# Environment: RUNS (runs per measurement, default 9), BENCH_BUILD (build directory),
# BENCH_WORK (scratch directory; default a fresh one under /tmp, removed afterwards),
# BENCH_SKRY (another skry binary to measure, an older build say), BENCH_RESULTS (where the
# table goes instead of bench/results.md).
#
# Every timing is the median of RUNS runs, skry and its baseline run alternately, so that both
# see the same machine. Standard output goes to /dev/null for both sides.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
runs=${RUNS:-9}
results=${BENCH_RESULTS:-$root/bench/results.md}

need() { command -v "$1" >/dev/null 2>&1; }
# What is missing is installed quietly, as the build scripts do.
"$root/scripts/deps" cmake ninja-build g++ xxd valgrind time
for tool in cmake ninja c++ xxd valgrind /usr/bin/time; do
  need "$tool" || { echo "bench: $tool is missing" >&2; exit 1; }
done

echo "== building (Release) in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKRY_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j"$(( $(nproc) > 4 ? 4 : $(nproc) ))" skry bench_gen bench_time demo >/dev/null
skry=${BENCH_SKRY:-$build/skry}
gen=$build/bench_gen
timer=$build/bench_time

if [ -n "${BENCH_WORK:-}" ]; then
  work=$BENCH_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/skry-bench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== generating game directories in $work" >&2
declare -A kept chunks bytes
for name in 1 8 64 x w; do
  rm -rf "${work:?}/g$name"
  case $name in
    x) line=$("$gen" "$work/g$name" --chunks 30000) ;;
    w) line=$("$gen" "$work/g$name" --worn 64) ;;  # every item needs repair
    *) line=$("$gen" "$work/g$name" --mib "$name") ;;
  esac
  read -r _ c _ b _ k <<<"$line"
  chunks[$name]=$c bytes[$name]=$b kept[$name]=$k
done
seq 1 "${chunks[x]}" >"$work/all-chunks"
# The dump stops before chunk 32768 (chunk numbers are 16-bit signed).
seq 1 32767 >"$work/dumpable-chunks"
cat "$work"/g*/SAVE0/* >/dev/null  # into the page cache

# time_once DIR [bench_time arguments...]: one timed run with SKRY=DIR; prints the seconds.
time_once() {
  local dir=$1
  shift
  SKRY=$dir "$timer" "$@"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair LABEL SETUP -- SKRY-RUN -- BASELINE-RUN: RUNS alternating runs; sets a_med and b_med.
# SETUP is a shell function run before each of the two (not timed), or "none".
pair() {
  local setup=$1
  shift
  local -a a=() b=()
  while [ "$1" != "--" ]; do shift; done
  shift
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local ta="" tb="" r
  for ((r = 0; r < runs; r++)); do
    [ "$setup" = none ] || "$setup"
    ta+="$("${a[@]}")"$'\n'
    [ "$setup" = none ] || "$setup"
    tb+="$("${b[@]}")"$'\n'
  done
  a_med=$(printf '%s' "$ta" | median)
  b_med=$(printf '%s' "$tb" | median)
}

rows=()
failed=0
# row MEASUREMENT SKRY BASELINE RATIO TARGET-TEXT MET
row() {
  rows+=("| $1 | $2 | $3 | $4 | $5 | $6 |")
  [ "$6" = yes ] || failed=1
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
atmost() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "yes" : "no" }'; }

tree() { echo "$work/g$1/SAVE0/SAVETREE.DAT"; }
mib() { awk -v b="${bytes[$1]}" 'BEGIN { printf "%.2f", b / 1048576 }'; }

echo "== -x with every chunk number against xxd -p" >&2
pair none -- time_once "$work/gx" --args "$work/all-chunks" "$skry" -x 0 -- \
  time_once "$work/gx" xxd -p "$(tree x)"
r=$(ratio "$a_med" "$b_med")
row "\`-x 0 1 ... ${chunks[x]}\` ($(mib x) MiB, ${chunks[x]} chunks) vs \`xxd -p\`" \
  "$(ms "$a_med")" "$(ms "$b_med")" "$r" "≤ 0.25" "$(atmost "$r" 0.25)"

echo "== -I against xxd -p" >&2
pair none -- time_once "$work/g64" "$skry" -I 0 -- time_once "$work/g64" xxd -p "$(tree 64)"
r=$(ratio "$a_med" "$b_med")
row "\`-I 0\` ($(mib 64) MiB) vs \`xxd -p\`" "$(ms "$a_med")" "$(ms "$b_med")" "$r" "≤ 0.3" \
  "$(atmost "$r" 0.3)"

echo "== -I under node (the WebAssembly build, scripts/web) against native" >&2
"$root/scripts/web" >/dev/null 2>&1 || { echo "bench: scripts/web failed" >&2; exit 1; }
pair none -- time_once "$work/g64" "$root/build-web/skry-node" -I 0 -- \
  time_once "$work/g64" "$skry" -I 0
r=$(ratio "$a_med" "$b_med")
row "\`-I 0\` ($(mib 64) MiB) under node vs native" "$(ms "$a_med")" "$(ms "$b_med")" "$r" \
  "≤ 3" "$(atmost "$r" 3)"

# The page in Debian's chromium (bench/page-bench.js, puppeteer-core as tests/web pins it):
# opening the 8 and 64 MiB folders and applying a one-field edit to each, against the time the
# page is allowed, with the longest gap of a 20 ms timer on the page meanwhile (at most 100 ms:
# the page answers a click within that).
echo "== the page in chromium: opening a slot and applying a one-field edit" >&2
"$root/scripts/deps" chromium
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
page_lines=$(RUNS=$runs node "$root/bench/page-bench.js" "$root/build-web/site" "$work/g8" "$work/g64") ||
  { echo "bench: bench/page-bench.js failed" >&2; exit 1; }
while read -r kind folder page_ms gap_ms; do
  size=${folder##*/g}
  if [ "$size" = 8 ]; then allowed=500; else allowed=3000; fi
  if [ "$kind" = open ]; then what="opening the slot in the page (folder chosen to sheet shown)"
  else what="a one-field edit in the page (Apply to every view in sight made again)"; fi
  r=$(ratio "$page_ms" "$allowed")
  met=$(awk -v r="$r" -v g="$gap_ms" 'BEGIN { print (r <= 1 && g <= 100) ? "yes" : "no" }')
  row "$what, $(mib "$size") MiB, chromium" \
    "$(awk -v t="$page_ms" 'BEGIN { printf "%.1f ms", t }')" \
    "$(awk -v a="$allowed" 'BEGIN { printf "%.1f s allowed", a / 1000 }'), longest timer gap $(awk -v g="$gap_ms" 'BEGIN { printf "%.0f ms", g }')" \
    "$r" "≤ 1, gap ≤ 100 ms" "$met"
done <<<"$page_lines"

# Every editing option on the 64 MiB slot against copying SAVETREE.DAT and syncing the copy:
# the option writes its new file whole beside the old one, syncs it, keeps the old one as the
# backup (a hard link) and renames the new one into place. Before each side, untimed, the slot
# is put back as it was (and synced), and the copy removed, so that every edit changes the file.
# Items 203 and 230 of the generated 64 MiB slot (bench_gen is seeded) are quest items, so
# "-q" with the pair turns the one into a copy of the other.
edit_dir=$work/ge
edit_original=$work/ge-original
cp -r "$work/g64" "$edit_original"
edit_setup() {
  rm -rf "$edit_dir" "$work/copy.dat"
  cp -r "$edit_original" "$edit_dir"
  sync
}
for invocation in "-p 0 gold 1000" "-P 0 gold 2000" "-u 0 gold 1000" "-r 0" "-d 0" "-q 0 203=230" \
  "-R 0" "-gft 0"; do
  # shellcheck disable=SC2206
  words=($invocation)
  echo "== $invocation against cp and sync" >&2
  pair edit_setup -- time_once "$edit_dir" "$skry" "${words[@]}" -- \
    time_once "$edit_dir" cp "$edit_dir/SAVE0/SAVETREE.DAT" "$work/copy.dat" --then sync "$work/copy.dat"
  r=$(ratio "$a_med" "$b_med")
  row "\`$invocation\` ($(mib 64) MiB, new file, backup and commit) vs \`cp\` + \`sync\`" \
    "$(ms "$a_med")" "$(ms "$b_med")" "$r" "≤ 1.5 (aim 1.2)" "$(atmost "$r" 1.5)"
  edit_setup
  SKRY=$edit_dir "$skry" "${words[@]}" >/dev/null
  cmp -s "$edit_dir/SAVE0/SAVETREE.DAT" "$work/ge-original/SAVE0/SAVETREE.DAT" &&
    cmp -s "$edit_dir/SAVE0/SAVEVARS.DAT" "$work/ge-original/SAVE0/SAVEVARS.DAT" &&
    { echo "bench: $invocation changed nothing" >&2; failed=1; }
done

# "-r" on the slot in which every item needs repair (bench_gen --worn): the walk writes every
# item record back, so the new file is streamed through its buffer from start to end instead of
# being copied by the system between a few write-backs.
echo "== -r 0 on the slot of worn items against cp and sync" >&2
edit_original=$work/gw
pair edit_setup -- time_once "$edit_dir" "$skry" -r 0 -- \
  time_once "$edit_dir" cp "$edit_dir/SAVE0/SAVETREE.DAT" "$work/copy.dat" --then sync "$work/copy.dat"
r=$(ratio "$a_med" "$b_med")
edit_setup
repaired=$(SKRY=$edit_dir "$skry" -r 0 | grep -c ' fixed: ' || true)
row "\`-r 0\` ($(mib w) MiB, every item worn: $(printf "%'d" "$repaired") repaired; new file, backup and commit) vs \`cp\` + \`sync\`" \
  "$(ms "$a_med")" "$(ms "$b_med")" "$r" "≤ 1.5 (aim 1.2)" "$(atmost "$r" 1.5)"
rm -rf "$edit_dir" "$work/ge-original" "$work/copy.dat"

# The two sides of a scaling row differ in length only, so noise from the rest of the machine
# weighs on a ratio near 1: three times the runs.
saved_runs=$runs
runs=$((runs * 3))
for option in -I -X; do
  echo "== scaling of $option, 8 MiB against 64 MiB" >&2
  pair none -- time_once "$work/g8" "$skry" "$option" 0 -- time_once "$work/g64" "$skry" "$option" 0
  per8=$(awk -v t="$a_med" -v m="$(mib 8)" 'BEGIN { print t / m }')
  per64=$(awk -v t="$b_med" -v m="$(mib 64)" 'BEGIN { print t / m }')
  r=$(ratio "$per64" "$per8")
  row "\`$option 0\` time per MiB, 64 MiB vs 8 MiB" "$(ms "$per64")/MiB" "$(ms "$per8")/MiB" "$r" \
    "≤ 1.25" "$(atmost "$r" 1.25)"
done
runs=$saved_runs

echo "== peak memory of every option on the 64 MiB directory" >&2
limit_kib=$(( 16 * 1024 + (${kept[64]} + 1023) / 1024 ))
mem_dir=$work/gm
fresh() {
  rm -rf "$mem_dir"
  cp -r "$work/g64" "$mem_dir"
}
peak_kib() {
  # The run's own output goes to /dev/null; /usr/bin/time reports on the error stream.
  (cd "$work" && SKRY=$mem_dir /usr/bin/time -v "$@" 2>&1 >/dev/null) |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
worst_kib=0
worst_option=""
memory_lines=()
mapfile -t dumpable <"$work/dumpable-chunks"
for invocation in "0" "-l 0" "-tTCL 0" "-i 0" "-I 0" "-X 0" "-x 0 DUMP" "-q 0" "-Q 0" \
  "-r 0" "-d 0" "-R 0" "-p 0 gold 1000 level 20" "-P 0 gold 2000" "-u 0 gold 1000" "-gd 0" "-gft 0"; do
  fresh
  # shellcheck disable=SC2206
  words=($invocation)
  if [ "${words[0]}" = -tTCL ]; then words=("-t$work/sheet.tcl" 0) invocation="-t<file> 0"; fi
  if [ "${words[2]:-}" = DUMP ]; then words=(-x 0 "${dumpable[@]}"); invocation="-x 0 1 ... 32767"; fi
  kib=$(peak_kib "$skry" "${words[@]}")
  memory_lines+=("$invocation: $kib KiB")
  if [ "$kib" -gt "$worst_kib" ]; then worst_kib=$kib worst_option=$invocation; fi
done
fresh
json_kib=$(peak_kib "$skry" --json 0)
memory_lines+=("--json 0: $json_kib KiB")
rm -rf "$mem_dir"
row "peak resident memory of \`--json 0\` (streamed), $(mib 64) MiB" \
  "$(awk -v k="$json_kib" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
  "16 MiB + $(awk -v k="${kept[64]}" 'BEGIN { printf "%.2f", k / 1048576 }') MiB kept" \
  "$(ratio "$json_kib" "$limit_kib")" "≤ 1" "$( [ "$json_kib" -le "$limit_kib" ] && echo yes || echo no)"
row "peak resident memory, worst option (\`$worst_option\`), $(mib 64) MiB" \
  "$(awk -v k="$worst_kib" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
  "16 MiB + $(awk -v k="${kept[64]}" 'BEGIN { printf "%.2f", k / 1048576 }') MiB kept" \
  "$(ratio "$worst_kib" "$limit_kib")" "≤ 1" "$( [ "$worst_kib" -le "$limit_kib" ] && echo yes || echo no)"

echo "== peak memory on the slots of one-byte guild chunks and one-byte Qbn images" >&2
# 62 MiB of five-byte chunks each, thirteen million records that skry keeps for the sheet:
# what it keeps of them must not outgrow the file.
for kind in guilds qbn; do
  rm -rf "${work:?}/t$kind"
  line=$("$gen" "$work/t$kind" --tiny-$kind 62)
  read -r _ c _ b _ _ <<<"$line"
  tiny_limit_kib=$(( 16 * 1024 + (b + 1023) / 1024 ))
  if [ "$kind" = guilds ]; then what="one-byte guild chunks"; else what="one-byte Qbn images"; fi
  for invocation in "-X 0" "0"; do
    # shellcheck disable=SC2206
    words=($invocation)
    kib=$( (cd "$work" && SKRY=$work/t$kind /usr/bin/time -v "$skry" "${words[@]}" 2>&1 >/dev/null) |
      awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
    row "peak resident memory, \`$invocation\`, $(printf "%'d" "$((c - 1))") $what ($(awk -v b="$b" 'BEGIN { printf "%.2f", b / 1048576 }') MiB)" \
      "$(awk -v k="$kib" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
      "file + 16 MiB = $(awk -v k="$tiny_limit_kib" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
      "$(ratio "$kib" "$tiny_limit_kib")" "≤ 1" "$( [ "$kib" -le "$tiny_limit_kib" ] && echo yes || echo no)"
  done
  rm -rf "${work:?}/t$kind"
done

echo "== instructions of skry 0 on the demo directory" >&2
demo=$build/demo
if [ -d "$demo" ]; then
  instructions=$(cd "$work" && SKRY=$demo valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$skry" 0 2>&1 >/dev/null | awk '/Collected/ { print $NF }')
  row "instructions of \`skry 0\` on the demo directory (callgrind)" \
    "$(awk -v n="$instructions" 'BEGIN { printf "%.2f M", n / 1e6 }')" "" "" "≤ 3 M" \
    "$( [ "$instructions" -le 3000000 ] && echo yes || echo no)"
else
  row "instructions of \`skry 0\` on the demo directory (callgrind)" "no demo directory" "" "" "≤ 3 M" no
fi

compiler=$("$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$build/CMakeCache.txt")" --version | head -1)
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
{
  echo "# skry benchmarks"
  echo
  echo "Written by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)."
  echo "Machine: $cpu, $(nproc) CPUs, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM, Linux $(uname -r);"
  echo "$compiler, Release build; medians of $runs runs ($((runs * 3)) for the scaling rows), skry and"
  echo "baseline alternating;"
  echo "load average $load_before before the run, $(cut -d' ' -f1-3 /proc/loadavg) after it."
  echo
  echo "| measurement | skry | baseline | ratio | target | met |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "Peak resident memory by option (64 MiB directory, limit $(awk -v k="$limit_kib" 'BEGIN { printf "%.1f MiB", k / 1024 }')):"
  echo
  for line in "${memory_lines[@]}"; do echo "- \`${line%%:*}\`:${line#*:}"; done
} >"$results"
cat "$results"
exit "$failed"
