#!/usr/bin/env bash
# Runs every fuzz target of a GRAFOLIN_FUZZ=ON build in parallel, each from
# its corpus (tests/fuzz/<target>/corpus) and the seeds, for SECONDS seconds;
# findings go to WORK/<target>/. With --merge the corpora are then minimised
# back into tests/fuzz/<target>/corpus (edge coverage only, so they stay small).
#
# usage: run_fuzzers.sh BUILD_DIR WORK_DIR SECONDS [--merge] [target...]
#   e.g. CC=clang CXX=clang++ cmake -S . -B build-fuzz -DGRAFOLIN_FUZZ=ON \
#          -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-fuzz -j
#        tests/fuzz/run_fuzzers.sh build-fuzz /tmp/fuzz 600 --merge
set -u
build=$(realpath "$1")
work=$(realpath -m "$2")
seconds=$3
shift 3
merge=0
if [ "${1:-}" = "--merge" ]; then merge=1; shift; fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(catalogue exercise_text screen_file paused rules practice help picture driver_font
           key_script input_decoder coursec_exercise coursec_rules navhint_host)
fi
export GRAFOLIN_COURSE_DIR="$build/course" GRAFOLIN_SOURCE_DIR="$source_dir"

python3 "$here/make_seeds.py" "$build/course" "$source_dir" "$work/seeds"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp "$work/seeds/$t/"* "$here/$t/corpus/"* "$work/$t/corpus/" 2>/dev/null
  (cd "$work/$t" && "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$work/$t/findings/" corpus > fuzz.log 2>&1) &
done
wait

status=0
for t in "${targets[@]}"; do
  execs=$(grep -m1 stat::number_of_executed_units "$work/$t/fuzz.log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+' "$work/$t/fuzz.log" | tail -n 1 | grep -o 'cov: [0-9]* ft: [0-9]*')
  found=$(ls "$work/$t/findings" | wc -l)
  echo "$t: ${execs:-?} executions, $cov, $found findings"
  [ "$found" -eq 0 ] || status=1
  if [ "$merge" -eq 1 ] && [ "$found" -eq 0 ]; then
    rm -rf "$work/$t/merged" "$work/$t/kept" && mkdir -p "$work/$t/merged" "$work/$t/kept"
    (cd "$work/$t" && "$build/fuzz/${t}_fuzz" -merge=1 -use_counters=0 -timeout=10 merged corpus > merge.log 2>&1)
    # The real files and named cases of the corpus stay, whatever smaller
    # inputs cover the same code.
    find "$here/$t/corpus" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$work/$t/kept/" \;
    rm -f "$here/$t/corpus/"*
    cp "$work/$t/merged/"* "$work/$t/kept/"* "$here/$t/corpus/" 2>/dev/null
  fi
done
exit $status
