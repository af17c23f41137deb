#!/usr/bin/env bash
# History's figures for journals of 10^6, 10^7 and 10^8 readings, built with SQL from a session
# the program recorded (the simulated lidar at 1000 frames/s over a filling and draining tank,
# 20 s, headless). For each size:
# - the first view of the session while it has no summaries, as one recorded by an older
#   version: the chart opened on it builds them (in the journal), inside its first frame;
# - then, with the summaries the program keeps: the first drawn frame of the whole session on
#   the window's chart, with the file's pages out of the page cache (cold) and in it (warm),
#   each zoom and pan frame, the memory the view adds (bench_history_chart);
# - the same views through session_history alone, and the disk the summaries take (bench_history);
# - `halvenmark plot` to PNG, cold and warm, run from a folder whose Data/journal.sqlite it is.
# Then the journal writer's processor time per reading with and without summaries
# (bench_journal_writer and bench_journal_writer_no_summaries, the best of five runs each),
# and, where valgrind is, the instructions of each, which no other load on the machine changes.
# Prints figures and a table; asserts nothing. The journals go in WORK (default: a new folder
# under $TMPDIR), removed at the end; 10^8 readings take some 10 GiB.
# Usage: bench/history/run.sh [BIN_DIR] [SIZES]   (defaults: build/bin "1e6 1e7 1e8")
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
sizes="${2:-1e6 1e7 1e8}"
work="$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/history.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "machine: $(nproc) cores, load $(load); programs in $bin_dir; journals in $work"

# A real session: 20 s of the lidar, journalled by the program itself.
mkdir -p "$work/recorded/Data"
(cd "$work/recorded" && HALVENMARK_SIM_SCENARIO="$here/scenario_lidar_tank.json" exec timeout -s TERM 20 \
  "$bin_dir/halvenmark" --headless --simulate --sensor KD214B01 >output.txt 2>&1) || true
recorded="$work/recorded/Data/journal.sqlite"

# The file's pages, written out, then dropped from the page cache: the next read is from disk.
evict() {
  sync "$@"
  python3 -c '
import os, sys
for path in sys.argv[1:]:
    if os.path.exists(path):
        fd = os.open(path, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)' "$@"
}
figure() { sed -n "s/.*\\b$2=\\([^ ]*\\).*/\\1/p" <<<"$1"; }
seconds_now() { date +%s.%N; }
# `halvenmark plot` of session $2 in folder $1: its wall time in ms.
plot_ms() {
  local start end
  start=$(seconds_now)
  (cd "$1" && "$bin_dir/halvenmark" plot "$2" --output "$work/plot.png" >/dev/null 2>&1)
  end=$(seconds_now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", (b - a) * 1000 }'
}
mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f", b / 1048576 }'; }

rows=()
for size in $sizes; do
  folder="$work/$size"
  journal="$folder/Data/journal.sqlite"
  mkdir -p "$folder/Data"
  built=$(python3 "$here/../journal/build_readings_journal.py" "$recorded" "$journal" "$size")
  session=$(sed -n 's/.*session \([0-9]*\) of.*/\1/p' <<<"$built")
  bare_mib=$(mib "$journal")
  echo "=== $size readings: $built (load $(load))"

  echo "--- the chart on the journal without summaries (the first view builds them), cold"
  evict "$journal"
  bare=$("$bin_dir/bench_history_chart" "$journal" "$session" 2>/dev/null)
  grep -E '^(first frame|zoom frames|memory)' <<<"$bare"

  echo "--- session_history alone, the summaries there"
  history=$("$bin_dir/bench_history" view "$journal" "$session")
  echo "$history"
  summaries=$(sed -n 's/^summaries on disk: \([0-9.]*\) MiB.*/\1/p' <<<"$history")

  echo "--- the chart, summaries there, cold"
  evict "$journal" "$journal-wal"
  cold=$("$bin_dir/bench_history_chart" "$journal" "$session" 2>/dev/null)
  grep -E '^(first frame|zoom|[0-9]+ pans|memory)' <<<"$cold"
  echo "--- the chart, summaries there, warm"
  warm=$("$bin_dir/bench_history_chart" "$journal" "$session" 2>/dev/null)
  echo "$warm"

  evict "$journal" "$journal-wal"
  plot_cold=$(plot_ms "$folder" "$session")
  plot_warm=$(for _ in 1 2 3; do plot_ms "$folder" "$session"; echo; done | sort -n | head -1)
  echo "--- plot to PNG: ${plot_cold} ms cold, ${plot_warm} ms warm (best of 3)"

  rows+=("$(printf '%-5s %7s | %6s %6s | %8s | %5s %5s %6s | %5s %5s | %5s %6s | %5s %5s | %6s %5s' \
    "$size" "$bare_mib" "$(figure "$warm" first_ms)" "$(figure "$cold" first_ms)" "$(figure "$bare" first_ms)" \
    "$(figure "$warm" zoom_median_ms)" "$(figure "$warm" zoom_max_ms)" "$(figure "$cold" zoom_max_ms)" \
    "$(figure "$warm" pan_median_ms)" "$(figure "$warm" pan_max_ms)" \
    "$(figure "$warm" own_mib)" "$(figure "$warm" mapped_mib)" "$plot_warm" "$plot_cold" \
    "$summaries" "$(awk -v s="$summaries" -v f="$bare_mib" 'BEGIN { printf "%.2f", 100 * s / f }')")")
  rm -rf "$folder"
done

echo "=== the journal writer, with summaries and without (best of 5 runs each, taking turns)"
# The best processor time a reading of each kind over the runs in file $1: "time<TAB>kind".
best_of() {
  awk '{ name = $0; sub(/ +[0-9.]+ us CPU per reading.*/, "", name)
         for (i = 1; i < NF; i++) if ($(i + 1) == "us" && $(i + 2) == "CPU") cpu = $i
         if (!(name in best) || cpu < best[name]) best[name] = cpu
         if (!(name in seen)) { seen[name] = 1; names[++n] = name } }
       END { for (i = 1; i <= n; i++) print best[names[i]] "\t" names[i] }' "$1"
}
for _ in 1 2 3 4 5; do
  "$bin_dir/bench_journal_writer" "$work" >>"$work/with.txt"
  "$bin_dir/bench_journal_writer_no_summaries" "$work" >>"$work/without.txt"
done
paste <(best_of "$work/with.txt") <(best_of "$work/without.txt") |
  awk -F'\t' '{ printf "%-44s %7.2f us CPU a reading with summaries, %7.2f without: %+.1f %%\n",
                $2, $1, $3, 100 * ($1 / $3 - 1) }'
if command -v valgrind >/dev/null; then
  echo "=== the same in instructions (valgrind), the store's writes alone"
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$bin_dir/$1" "$work" "$2" "$3" \
      >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$work/callgrind.out" |
      awk '/journal_store::write\(/ && !found { gsub(",", "", $1); print $1; found = 1 }'
  }
  for kind in "1 8000" "2 2000" "3 200000"; do
    read -r k n <<<"$kind"
    with=$(instructions bench_journal_writer "$k" "$n")
    without=$(instructions bench_journal_writer_no_summaries "$k" "$n")
    awk -v k="$k" -v n="$n" -v a="$with" -v b="$without" 'BEGIN {
      printf "kind %d, %d readings: %.0f instructions a reading with summaries, %.0f without: %+.1f %%\n",
             k, n, a / n, b / n, 100 * (a / b - 1) }'
  done
fi

echo "=== history, in ms and MiB (chart ${QT_QPA_PLATFORM}, 1200x460; warm: the journal in the page cache)"
echo "size  journal | first frame   | first    | zoom, warm;  cold | pan, warm   | memory       | plot        | summaries"
echo "         MiB  |  warm   cold  | no summ. |  med   max    max |  med   max  |  own mapped  | warm  cold  |   MiB     %"
printf '%s\n' "${rows[@]}"
