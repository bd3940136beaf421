// Prints the parse tree and error ranges of a VHDL file (golden dumps).
// Usage: vhdl_dump FILE
#include <cstdio>
#include <string>

#include "vhdlparse.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vhdl_dump FILE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    std::fclose(f);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    vhdl_parser_reset();
    prs_line* lines = prs_lines_from_text(text.c_str());
    if (vhdl_parse_lines(lines)) std::printf("gave up: %s\n", prs_failure_message());
    vhdl_dump_tree(stdout, prs.root, 0);
    vhdl_dump_errors(stdout);
    return 0;
}
