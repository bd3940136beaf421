// Parser figures: full-parse throughput on a large file, and the time of an
// incremental re-parse after a one-line edit in a 20,000-line buffer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vhdlparse.h"

namespace {
// One architecture of `stmts` statements in a process, plus a package.
std::string make_source(int units, int stmts) {
    std::string s;
    for (int u = 0; u < units; ++u) {
        std::string n = std::to_string(u);
        s += "library ieee;\nuse ieee.std_logic_1164.all;\n";
        s += "entity e" + n + " is\n  port (clk : in std_logic; q : out std_logic_vector(7 downto 0));\nend entity;\n";
        s += "architecture rtl of e" + n + " is\n  signal cnt : integer range 0 to 255 := 0;\nbegin\n";
        s += "  p : process (clk)\n    variable v : integer;\n  begin\n";
        for (int i = 0; i < stmts; ++i) {
            switch (i % 4) {
            case 0: s += "    v := v + " + std::to_string(i) + " * cnt;\n"; break;
            case 1: s += "    if rising_edge(clk) then cnt <= cnt + 1; end if;\n"; break;
            case 2: s += "    q <= std_logic_vector(to_unsigned(v, 8)) after 1 ns;\n"; break;
            default: s += "    assert v >= 0 report \"negative\" severity warning;\n"; break;
            }
        }
        s += "  end process p;\nend architecture rtl;\n";
    }
    return s;
}

int count_lines(const std::string& s) {
    int n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main() {
    vhdl_parser_reset();

    // Full parse of a large file.
    std::string big = make_source(40, 1200);
    int lines = count_lines(big);
    prs_line* list = prs_lines_from_text(big.c_str());
    auto t0 = std::chrono::steady_clock::now();
    vhdl_parse_lines(list);
    double full = seconds_since(t0);
    std::printf("bench_parse: full parse %d lines in %.3f s: %.0f lines/s\n", lines, full, lines / full);
    vhdl_clear_tree();
    prs_lines_free(list);

    // Incremental re-parse after a one-line edit in a 20,000-line buffer.
    std::string text = make_source(4, 4980);
    lines = count_lines(text);
    list = prs_lines_from_text(text.c_str());
    vhdl_parse_lines(list);
    prs_line* l = list;
    for (int i = 0; i < lines / 2; ++i) l = l->next;
    while (!std::strstr(l->text, "v := v")) l = l->next;
    const int rounds = 50;
    double total = 0;
    for (int r = 0; r < rounds; ++r) {
        // insert a digit into the number of the statement, then re-parse
        char* p = std::strstr(l->text, "+ ") + 2;
        int col = static_cast<int>(p - l->text);
        std::string t(l->text);
        t.insert(col, "7");
        std::free(l->text);
        l->text = static_cast<char*>(std::malloc(t.size() + 1));
        std::memcpy(l->text, t.c_str(), t.size() + 1);
        l->length++;
        for (prs_line* n = l->next; n; n = n->next) n->offset++;
        int32_t pos = static_cast<int32_t>(l->offset + col);
        auto t1 = std::chrono::steady_clock::now();
        vhdl_reparse_lines(pos, pos, 1, l, 0);
        total += seconds_since(t1);
    }
    std::printf("bench_parse: re-parse after a one-line edit in a %d-line buffer: %.3f ms (mean of %d)\n",
                lines, total / rounds * 1000.0, rounds);
    vhdl_clear_tree();
    prs_lines_free(list);
    return 0;
}
