#!/bin/sh
# Analysis speed of orvik on the benchmark designs: mean wall time of a
# compile and lines per second; with ghdl installed, `ghdl -a` on the same
# files side by side. Designs that use IEEE get a library built with orvik
# from the IEEE sources that ghdl installs (only then are they run).
STAGE=${BV_STAGE:-@BV_STAGE@}
DESIGNS=@BV_DESIGNS@
RUNS=${BENCH_RUNS:-5}
IEEE_SRC=${IEEE_SRC:-/usr/lib/ghdl/src/ieee/v93}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

time_runs() { # command...
    start=$(now)
    i=0
    while [ $i -lt "$RUNS" ]; do
        "$@" >/dev/null 2>&1 || { echo "   failed: $*" >&2; return 1; }
        i=$((i + 1))
    done
    end=$(now)
    echo "$start $end" | awk -v r="$RUNS" '{ printf "%.4f", ($2 - $1) / r }'
}

report() { # tool name seconds lines
    echo "$3 $4" | awk -v t="$1" -v n="$2" \
        '{ printf "%-6s %-16s %7d lines  %.4f s/compile  %10.0f lines/s\n", t, n, $2, $1, ($1 > 0 ? $2 / $1 : 0) }'
}

grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 &&
    echo "(orvik is an i386 program running under qemu-i386 emulation on this machine)"
python3 "$DESIGNS/gen_bigpkg.py" > "$work/bigpkg.vhd"
ieee=0
if [ -f "$IEEE_SRC/std_logic_1164.vhdl" ]; then
    mkdir -p "$work/ieee"
    (cd "$work/ieee" &&
        "$STAGE/orvik" -Oieee.lib "$IEEE_SRC/std_logic_1164.vhdl" std_logic_1164.an >/dev/null &&
        "$STAGE/orvik" -Oieee.lib "$IEEE_SRC/numeric_std.vhdl" numeric_std.an >/dev/null) && ieee=1
fi

for f in "$DESIGNS"/*.vhd "$work/bigpkg.vhd"; do
    name=$(basename "$f" .vhd)
    if grep -qi '^ *library ieee' "$f" && [ $ieee = 0 ]; then
        echo "skip   $name (needs IEEE: install ghdl for its sources)"
        continue
    fi
    lines=$(wc -l < "$f")
    t=$(time_runs "$STAGE/orvik" -L"$work/ieee" -O"$work/work.lib" "$f" "$work/$name.an") && report orvik "$name" "$t" "$lines"
    if command -v ghdl >/dev/null 2>&1; then
        mkdir -p "$work/ghdl"
        t=$(cd "$work/ghdl" && time_runs ghdl -a --std=93 "$f") && report ghdl "$name" "$t" "$lines"
    fi
done
