#!/bin/sh
# Analysis speed of orvik on the benchmark designs: mean wall time of a
# compile and lines per second; with ghdl installed, `ghdl -a` on the same
# files side by side.
STAGE=${BV_STAGE:-@BV_STAGE@}
DESIGNS=@BV_DESIGNS@
RUNS=${BENCH_RUNS:-10}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

time_runs() { # command...
    start=$(now)
    i=0
    while [ $i -lt "$RUNS" ]; do
        "$@" >/dev/null 2>&1 || { echo "   failed: $*"; return 1; }
        i=$((i + 1))
    done
    end=$(now)
    echo "$start $end" | awk -v r="$RUNS" '{ printf "%.4f", ($2 - $1) / r }'
}

for f in "$DESIGNS"/*.vhd; do
    lines=$(wc -l < "$f")
    name=$(basename "$f" .vhd)
    t=$(time_runs "$STAGE/orvik" -O"$work/work.lib" "$f" "$work/$name.an") || continue
    echo "$t $lines" | awk -v n="$name" '{ printf "orvik  %-16s %6d lines  %.4f s/compile  %10.0f lines/s\n", n, $2, $1, ($1 > 0 ? $2 / $1 : 0) }'
    if command -v ghdl >/dev/null 2>&1; then
        t=$(cd "$work" && time_runs ghdl -a --std=93 --workdir="$work" "$f") || continue
        echo "$t $lines" | awk -v n="$name" '{ printf "ghdl   %-16s %6d lines  %.4f s/compile  %10.0f lines/s\n", n, $2, $1, ($1 > 0 ? $2 / $1 : 0) }'
    fi
done
