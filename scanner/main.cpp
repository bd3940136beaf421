// glimt: reads one VHDL source with the incremental parser and writes the
// file's design information (one tfile) for the project tree.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbhost.h"
#include "install.h"
#include "kvt.h"
#include "vhdl_items.h"

namespace {
constexpr int NAME_CHARS = 1024;
constexpr int PIECE_CHARS = 1024;   // fgets pieces of at most 1023 characters

char input_name[NAME_CHARS];
char output_name[NAME_CHARS];

[[noreturn]] void fatal() {
    std::printf("Fatal error in incremental parser\n");
    std::fflush(stdout);
    std::exit(1);
}

void usage() {
    std::printf("Tolvex VHDL Scanner Version 6.0\n");
    std::printf("usage: glimt <input filename> <output filename>\n");
}

// Fills the name buffers and opens the input; null after a refusal.
FILE* command_line(int argc, char** argv) {
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        std::printf("Invalid option: %s\n", argv[first]);
        ++first;
    }
    if (argc != 3 || first != 1) {
        usage();
        return nullptr;
    }
    if (std::strlen(argv[1]) >= NAME_CHARS || std::strlen(argv[2]) >= NAME_CHARS) {
        std::printf("File name too long.\n");
        return nullptr;
    }
    std::strcpy(input_name, argv[1]);
    absolute_path(input_name);
    std::strcpy(output_name, argv[2]);
    FILE* in = std::fopen(input_name, "rb");
    if (!in) std::printf("Cannot open source file %s.\n", input_name);
    return in;
}

// One line record per fgets piece: TABs become eight blanks, trailing CR
// and LF go, offsets count the text without line ends.
LineNode* read_source_lines(FILE* in, int* count) {
    LineNode* first = nullptr;
    LineNode* last = nullptr;
    char piece[PIECE_CHARS];
    *count = 0;
    while (std::fgets(piece, sizeof piece, in)) {
        size_t n = std::strlen(piece);
        size_t tabs = 0;
        for (size_t i = 0; i < n; ++i) tabs += piece[i] == '\t';
        char* text = static_cast<char*>(std::malloc(n + tabs * 7 + 1));
        if (!text) fatal();
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            if (piece[i] == '\t') {
                std::memset(text + k, ' ', 8);
                k += 8;
            } else {
                text[k++] = piece[i];
            }
        }
        while (k > 0 && (text[k - 1] == '\r' || text[k - 1] == '\n')) --k;
        text[k] = 0;
        auto* line = static_cast<LineNode*>(std::calloc(1, sizeof(LineNode)));
        if (!line) fatal();
        line->length = static_cast<int>(k);
        line->text = text;
        line->offset = last ? last->offset + last->length : 0;
        line->previous = last;
        if (last)
            last->next = line;
        else
            first = line;
        last = line;
        ++*count;
    }
    std::fclose(in);
    return first;
}
}  // namespace

int main(int argc, char** argv) {
    FILE* in = command_line(argc, argv);
    if (!in) return 1;

    // The null design host: no project manager or views, and an unknown
    // variant tag ends the scan with the parser's fatal message.
    vhdl_keywords_init();
    vhdl_parser_init(vhdl_on_identifier, nullptr, nullptr, fatal);
    vhdl_set_after_parse(vhdl_items_after_parse);
    tobj* file_item = new_FileType(nullptr, new_tfile(new_tmstring(input_name), nullptr, nullptr, 0,
                                                      nullptr, nullptr, nullptr));
    tproject* root = new_tproject(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 1000, nullptr,
                                  file_item);
    design_host()->set_current_project(root);

    int count;
    LineNode* lines = read_source_lines(in, &count);
    vhdl_parser_reset();
    static TextBuffer buffer;
    buffer.first_line = lines;
    buffer.current_line = lines;
    buffer.cursor_line = 1;
    buffer.cursor_column = 1;
    buffer.file_item = root->files;
    if (lines) {
        vhdl_parse_buffer(&buffer, lines, 0);
        // Malformed input that made the parser give up ends the scan.
        if (vhdl_bridge_failure()[0]) fatal();
    }

    FILE* out = std::fopen(output_name, "w");
    if (out) {
        fprint_tfile(out, root->files->payload.file);
        std::fclose(out);
    }
    return 0;
}
