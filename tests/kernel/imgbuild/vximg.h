// Simulation image builder for tests: writes every section of a ".vx" image
// byte for byte, with a small i386 code emitter for real native code.
//
//   vximg::Image img;
//   img.block_size(4096);                       // zero-filled block
//   vximg::Code c(img, 0x400);                  // code at block offset 0x400
//   c.prologue(); c.push_imm(5); c.call_link(22); c.add_esp(4); ... c.ret();
//   img.name(1, "top"); img.begin_block(1); img.object(...); img.end_block();
//   img.process(0x400);
//   img.write(path);
//
// Sections are written in the order: magic, design name, block (tag 5),
// relocations (1), import links (4), names and scope tree (6), 0; line table
// (2), type table (3), 0; process entry list. Every part can be left out or
// replaced by raw bytes to make damaged images.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vximg {

using Bytes = std::vector<uint8_t>;

void put_word(Bytes &b, int32_t w);
void put_byte(Bytes &b, uint8_t v);
void put_text(Bytes &b, const std::string &s);   // with its NUL
void put_bytes(Bytes &b, const Bytes &more);

// Line-table delta: 0..253 one byte; 254 and a 16-bit delta (0..65535);
// otherwise 255 and a word.
Bytes compressed(int32_t delta);

// ---- type descriptors (encoded) -----------------------------------------
Bytes type_scalar(int kind, int32_t name_id = 0, int32_t scope_id = 0, uint32_t flags = 0);
Bytes type_ref(int32_t name_id, int32_t scope_id);                        // kind 10
Bytes type_ref_name(int32_t name_id, int32_t scope_id, int32_t ref_id);   // kind 11
Bytes type_enum(int32_t name_id, int32_t scope_id, const std::vector<int32_t> &literals);
Bytes type_record(int32_t name_id, int32_t scope_id,
                  const std::vector<std::pair<int32_t, Bytes>> &fields);
struct Dim { int32_t direction; int32_t low; int32_t high; };
Bytes type_carray(int32_t name_id, int32_t scope_id, const std::vector<Dim> &dims,
                  const Bytes &element);
Bytes type_uarray(int32_t name_id, int32_t scope_id, int32_t dims, const Bytes &element);
Bytes type_access(int32_t name_id, int32_t scope_id, const Bytes &designated);  // kind 16
Bytes type_file(int32_t name_id, int32_t scope_id, const Bytes &element);       // kind 17
Bytes type_end();                                                                // kind 0

// ---- scope tree object records ------------------------------------------
struct Object {
    bool selection = false;        // 'L' record
    int32_t name_id = 0;
    int32_t attr_kind = 0;
    uint32_t value_offset = 1;     // biased by one
    uint32_t state_offset = 0;     // 0: none
    uint8_t flags = 0;             // 8: array
    uint8_t direction = 1;
    int32_t left = 0, right = 0;
    int32_t sel_first = 0, sel_count = 0;
    std::vector<int32_t> event_wake, trans_wake;   // written with their counts
    Bytes type = type_scalar(1);
};

struct LineEntry {
    uint32_t offset;
    int32_t line;
    int32_t unit;
    uint8_t kind;
};

class Image {
public:
    // File header.
    Bytes magic = {0x8A, 0x4B, 0x31, 0x1A, 0xEB, 0x05};
    std::string design = "design";

    // Block (tag 5).
    bool with_block = true;
    uint32_t state_length = 0;
    Bytes block;
    void block_size(uint32_t size) { block.assign(size, 0); }
    void set_word(uint32_t offset, uint32_t value);
    uint32_t word(uint32_t offset) const;

    std::vector<uint32_t> relocations;                   // tag 1
    std::vector<std::pair<uint32_t, int32_t>> links;     // tag 4 (offset, kind)
    void relocate(uint32_t offset) { relocations.push_back(offset); }
    void link(uint32_t offset, int32_t kind) { links.push_back({offset, kind}); }

    // Names and scope tree (tag 6).
    bool with_names = true;
    std::vector<std::pair<int32_t, std::string>> names;
    void name(int32_t id, const std::string &text) { names.push_back({id, text}); }
    Bytes scope;                                          // records; 'D' added
    bool scope_end = true;
    void begin_block(int32_t name_id);
    void end_block();
    void object(const Object &o);

    // Extra tagged sections of the first run, written after tag 6.
    Bytes first_run_extra;

    // Second run.
    bool with_lines = false;
    std::vector<LineEntry> lines;                         // absolute values
    bool with_types = false;
    std::vector<Bytes> types;                             // end descriptor added
    Bytes second_run_extra;

    // Process entry list: raw words, -1 added unless list_end is false.
    std::vector<int32_t> process_words;
    bool list_end = true;
    void process(uint32_t code_offset) { process_words.push_back((int32_t)code_offset); }

    Bytes bytes() const;
    void write(const std::string &path) const;
};

// ---- i386 code emitter --------------------------------------------------

enum Reg { EAX = 0, ECX = 1, EDX = 2, EBX = 3, ESP = 4, EBP = 5, ESI = 6, EDI = 7 };
enum Cond { JO = 0, JNO, JB, JAE, JE, JNE, JBE, JA, JS, JNS, JP, JNP, JL, JGE, JLE, JG };

class Code {
public:
    // Emits into img.block starting at block offset `at` (the block grows
    // when needed).
    Code(Image &img, uint32_t at);
    uint32_t here() const { return pos_; }

    void byte(uint8_t b);
    void word(uint32_t w);

    void prologue();                         // push ebp; mov ebp, esp
    void epilogue();                         // leave; ret
    void ret();
    void mov_imm(Reg r, uint32_t imm);       // mov r, imm32
    void mov_block_address(Reg r, uint32_t offset);  // mov r, block+offset (relocated)
    void load(Reg r, uint32_t offset);       // mov r, [block+offset] (relocated)
    void store(uint32_t offset, Reg r);      // mov [block+offset], r (relocated)
    void load_link(Reg r, int32_t kind);     // mov r, [kernel word of a data link]
    void load_ind(Reg r, Reg base, int8_t disp = 0);   // mov r, [base+disp]
    void store_ind(Reg base, int8_t disp, Reg r);      // mov [base+disp], r
    void mov_reg(Reg dst, Reg src);
    void push_imm(uint32_t imm);
    void push_reg(Reg r);
    void pop_reg(Reg r);
    void push_block_address(uint32_t offset);        // push block+offset (relocated)
    void add_esp(uint8_t n);
    void add_imm(Reg r, int32_t imm);
    void cmp_imm(Reg r, int32_t imm);
    void call_header(uint32_t header_offset);        // call [block+header_offset]
    uint32_t call_link(int32_t kind);                // call rel32 bound by an import link
    uint32_t jmp_link(int32_t kind);                 // jmp rel32 bound by an import link

    // Labels: jumps forward or backward with 32-bit displacements.
    int label();
    void bind(int label);
    void jmp(int label);
    void jcc(Cond c, int label);
    void finish();                                   // resolves the jumps

private:
    void modrm_abs(uint8_t op, Reg r, uint32_t offset);
    Image &img_;
    uint32_t pos_;
    std::vector<int64_t> labels_;
    std::vector<std::pair<uint32_t, int>> fixups_;
};

} // namespace vximg
