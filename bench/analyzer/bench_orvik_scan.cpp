// Scanner throughput of the analyzer on a large generated VHDL package:
// prints lines per second and tokens per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "context.h"
#include "names.h"
#include "pools.h"
#include "scanner.h"
#include "tokensets.h"

namespace {

// About 20 lines per group: declarations, a body with loops, literals of
// every form, comments and attribute ticks.
std::string generate(int groups, int& lines) {
    // The count goes up once per emitted line: 3 header lines, 20 per group and 1 closing line.
    // For example, 5000 groups give 100004 lines.
    std::string s;
    lines = 0;
    auto w = [&](const std::string& l) {
        s += l;
        s += '\n';
        ++lines;
    };
    w("-- generated package for scanner timing");
    w("library ieee; use ieee.std_logic_1164.all;");
    w("package body bigpkg is");
    for (int i = 0; i < groups; ++i) {
        std::string n = std::to_string(i);
        w("  constant C_" + n + " : integer := " + std::to_string(i * 7 + 3) + ";");
        // The hex literal holds the decimal digits of 1000 + i % 9000, so it has four to five
        // digits.
        w("  constant V_" + n + " : std_logic_vector(15 downto 0) := X\"" + std::to_string(1000 + i % 9000) + "\";");
        w("  constant R_" + n + " : real := 1.5e-3 * 16#F.8# + 2#1010_1010#;");
        w("  function f_" + n + "(x : integer; y : std_logic_vector) return integer is");
        w("    variable acc : integer := C_" + n + "; -- running sum");
        w("  begin");
        w("    for j in y'range loop");
        w("      if y(j) = '1' then");
        w("        acc := acc + (x mod " + std::to_string(i % 13 + 2) + ") * j;");
        w("      elsif y(j) = 'Z' then");
        w("        acc := acc - 1;");
        w("      end if;");
        w("    end loop;");
        // Doubled quotes put escaped quotes inside a VHDL string literal.
        w("    assert acc /= 0 report \"zero \"\"sum\"\" in f_" + n + "\" severity note;");
        w("    return acc;");
        w("  end function f_" + n + ";");
        w("  procedure p_" + n + "(variable r : inout rec_t; constant k : in integer) is");
        w("  begin");
        w("    r.a := r.a + k; r.s := S_RUN; wait for 10 ns;");
        w("  end procedure;");
    }
    w("end package body bigpkg;");
    return s;
}

} // namespace

// The text is written to a temporary file once and rewound for each run. Each run resets the
// context and keywords, reopens the scanner and reads the first character with next_char before
// the token loop. Setup after the rewind is timed too. The best of 3 times is kept. The token
// count, which leaves out TK_EOF, comes from the last run.
int main() {
    int lines = 0;
    std::string text = generate(5000, lines);
    std::FILE* f = std::tmpfile();
    if (!f) return 1;
    std::fwrite(text.data(), 1, text.size(), f);

    init_pools();
    const int runs = 3;
    long tokens = 0;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        reset_context();
        init_keywords();
        std::rewind(f);
        auto t0 = std::chrono::steady_clock::now();
        scanner_open(f);
        next_char();
        init_parser_sets();
        long n = 0;
        for (next_token(); current_token().code != TK_EOF; next_token()) ++n;
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
        tokens = n;
    }
    std::fclose(f);
    // Both rates divide by the fastest run, not by the average.
    std::printf("orvik scanner: %d lines, %ld tokens, %zu bytes\n", lines, tokens, text.size());
    std::printf("orvik scanner: %.0f lines/s, %.0f tokens/s (best of %d)\n", lines / best, tokens / best, runs);
    return 0;
}
