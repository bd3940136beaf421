// Simulation image builder and i386 code emitter.
#include "vximg.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vximg {

// Appends the word little-endian whatever the host byte order, e.g. 0x01020304 becomes 04 03 02
// 01.
void put_word(Bytes &b, int32_t w)
{
    uint32_t u = (uint32_t)w;
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(u >> (8 * i)));
}

void put_byte(Bytes &b, uint8_t v)
{
    b.push_back(v);
}

// Strings are stored null-terminated.
void put_text(Bytes &b, const std::string &s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

void put_bytes(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Variable-length delta used by the line table: 0..253 take one byte, up to 0xFFFF take a 254
// marker plus two little-endian bytes, and anything else, including negatives, takes 255 plus a
// full word. For example, 300 becomes FE 2C 01 and -1 becomes FF FF FF FF FF.
Bytes compressed(int32_t delta)
{
    Bytes b;
    if (delta >= 0 && delta <= 253) {
        b.push_back((uint8_t)delta);
    } else if (delta >= 0 && delta <= 0xFFFF) {
        b.push_back(254);
        b.push_back((uint8_t)delta);
        b.push_back((uint8_t)(delta >> 8));
    } else {
        b.push_back(255);
        put_word(b, delta);
    }
    return b;
}

// ---- type descriptors ---------------------------------------------------

static Bytes head(int kind, int32_t name_id, int32_t scope_id, uint32_t flags = 0)
{
    Bytes b;
    // Flags sit above the kind, which occupies the low byte: kind 3 with flags 6 packs to 0x603.
    put_word(b, (int32_t)((flags << 8) | (uint32_t)kind));
    put_word(b, name_id);
    put_word(b, scope_id);
    return b;
}

Bytes type_scalar(int kind, int32_t name_id, int32_t scope_id, uint32_t flags)
{
    return head(kind, name_id, scope_id, flags);
}

Bytes type_ref(int32_t name_id, int32_t scope_id)
{
    return head(10, name_id, scope_id);
}

Bytes type_ref_name(int32_t name_id, int32_t scope_id, int32_t ref_id)
{
    // This kind carries one extra word, the referenced id.
    Bytes b = head(11, name_id, scope_id);
    put_word(b, ref_id);
    return b;
}

// The literal ids are followed by a 0 word that ends the list.
Bytes type_enum(int32_t name_id, int32_t scope_id, const std::vector<int32_t> &literals)
{
    Bytes b = head(12, name_id, scope_id);
    for (int32_t id : literals)
        put_word(b, id);
    put_word(b, 0);
    return b;
}

// Each field is written as its name id followed by its type descriptor inline; a 0 word ends the
// list.
Bytes type_record(int32_t name_id, int32_t scope_id,
                  const std::vector<std::pair<int32_t, Bytes>> &fields)
{
    Bytes b = head(13, name_id, scope_id);
    for (const auto &f : fields) {
        put_word(b, f.first);
        put_bytes(b, f.second);
    }
    put_word(b, 0);
    return b;
}

// A constrained array stores the dimension count, then direction, low and high for each dimension,
// then the element descriptor; type_uarray stores only the count.
Bytes type_carray(int32_t name_id, int32_t scope_id, const std::vector<Dim> &dims,
                  const Bytes &element)
{
    Bytes b = head(14, name_id, scope_id);
    put_word(b, (int32_t)dims.size());
    for (const Dim &d : dims) {
        put_word(b, d.direction);
        put_word(b, d.low);
        put_word(b, d.high);
    }
    put_bytes(b, element);
    return b;
}

Bytes type_uarray(int32_t name_id, int32_t scope_id, int32_t dims, const Bytes &element)
{
    Bytes b = head(15, name_id, scope_id);
    put_word(b, dims);
    put_bytes(b, element);
    return b;
}

Bytes type_access(int32_t name_id, int32_t scope_id, const Bytes &designated)
{
    Bytes b = head(16, name_id, scope_id);
    put_bytes(b, designated);
    return b;
}

Bytes type_file(int32_t name_id, int32_t scope_id, const Bytes &element)
{
    Bytes b = head(17, name_id, scope_id);
    put_bytes(b, element);
    return b;
}

// A descriptor of kind 0 ends the type section.
Bytes type_end()
{
    return head(0, 0, 0);
}

// ---- image --------------------------------------------------------------

void Image::set_word(uint32_t offset, uint32_t value)
{
    // Grows the block with zeros so a word can be set past the current end; word() returns 0 for
    // offsets past the end instead.
    if (block.size() < offset + 4)
        block.resize(offset + 4, 0);
    // memcpy uses host byte order, unlike put_word.
    memcpy(&block[offset], &value, 4);
}

uint32_t Image::word(uint32_t offset) const
{
    uint32_t v = 0;
    if (offset + 4 <= block.size())
        memcpy(&v, &block[offset], 4);
    return v;
}

void Image::begin_block(int32_t name_id)
{
    // Each scope record starts with a tag byte: 'B' opens a block, 'E' closes it, and 'S' or 'L'
    // introduces an object.
    put_byte(scope, 'B');
    put_word(scope, name_id);
}

void Image::end_block()
{
    put_byte(scope, 'E');
}

void Image::object(const Object &o)
{
    // 'L' marks an object whose selection first and count follow its bounds.
    put_byte(scope, o.selection ? 'L' : 'S');
    put_word(scope, o.name_id);
    put_word(scope, o.attr_kind);
    put_word(scope, (int32_t)o.value_offset);
    put_word(scope, (int32_t)o.state_offset);
    put_byte(scope, o.flags);
    // Bounds and selection are written only for array objects (flag 8); a selection on a non-array
    // object still gets the 'L' tag but no selection words.
    if (o.flags & 8) {
        put_byte(scope, o.direction);
        put_word(scope, o.left);
        put_word(scope, o.right);
        if (o.selection) {
            put_word(scope, o.sel_first);
            put_word(scope, o.sel_count);
        }
    }
    put_word(scope, (int32_t)o.event_wake.size());
    for (int32_t w : o.event_wake)
        put_word(scope, w);
    put_word(scope, (int32_t)o.trans_wake.size());
    for (int32_t w : o.trans_wake)
        put_word(scope, w);
    put_bytes(scope, o.type);
}

// Layout: magic, the design name, then the first-run sections, each introduced by its number (5
// block, 1 relocations, 4 links, 6 names and scope), then first_run_extra and a 0 word. Lines (2),
// types (3) and second_run_extra follow, then another 0 word, then the process words. The extra
// bytes go just before each terminator, so tests can inject raw sections.
Bytes Image::bytes() const
{
    Bytes b = magic;
    put_text(b, design);
    if (with_block) {
        put_word(b, 5);
        put_word(b, (int32_t)state_length);
        put_word(b, (int32_t)block.size());
        put_bytes(b, block);
    }
    if (!relocations.empty()) {
        put_word(b, 1);
        for (uint32_t r : relocations)
            put_word(b, (int32_t)r);
        // Relocation and link lists each end with a 0 word.
        put_word(b, 0);
    }
    if (!links.empty()) {
        put_word(b, 4);
        for (const auto &l : links) {
            put_word(b, (int32_t)l.first);
            put_word(b, l.second);
        }
        put_word(b, 0);
    }
    if (with_names) {
        put_word(b, 6);
        put_word(b, (int32_t)names.size());
        for (const auto &n : names) {
            put_word(b, n.first);
            put_text(b, n.second);
        }
        put_bytes(b, scope);
        // scope_end appends 'D' after the scope records.
        if (scope_end)
            put_byte(b, 'D');
    }
    put_bytes(b, first_run_extra);
    put_word(b, 0);
    if (with_lines) {
        put_word(b, 2);
        put_word(b, (int32_t)lines.size());
        LineEntry prev{0, 0, 0, 0};
        for (const LineEntry &e : lines) {
            put_bytes(b, compressed((int32_t)(e.offset - prev.offset)));
            put_bytes(b, compressed(e.line - prev.line));
            put_bytes(b, compressed(e.unit - prev.unit));
            put_byte(b, e.kind);
            prev = e;
        }
    }
    if (with_types) {
        put_word(b, 3);
        for (const Bytes &t : types)
            put_bytes(b, t);
        put_bytes(b, type_end());
    }
    put_bytes(b, second_run_extra);
    put_word(b, 0);
    for (int32_t w : process_words)
        put_word(b, w);
    // list_end appends -1 after the process words.
    if (list_end)
        put_word(b, -1);
    return b;
}

void Image::write(const std::string &path) const
{
    Bytes b = bytes();
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// ---- code emitter -------------------------------------------------------

Code::Code(Image &img, uint32_t at) : img_(img), pos_(at) {}

// Writes at pos_ and advances, zero-filling the block as needed, so code can be emitted at any
// offset, overwriting bytes that are already there.
void Code::byte(uint8_t b)
{
    if (img_.block.size() < pos_ + 1)
        img_.block.resize(pos_ + 1, 0);
    img_.block[pos_++] = b;
}

void Code::word(uint32_t w)
{
    for (int i = 0; i < 4; i++)
        byte((uint8_t)(w >> (8 * i)));
}

void Code::prologue()
{
    byte(0x55);                 // push ebp
    byte(0x89); byte(0xE5);     // mov ebp, esp
}

void Code::epilogue()
{
    byte(0xC9);                 // leave
    ret();
}

void Code::ret()
{
    byte(0xC3);
}

void Code::mov_imm(Reg r, uint32_t imm)
{
    // B8+r is mov r32, imm32, so Reg values must be i386 register numbers 0 to 7.
    byte((uint8_t)(0xB8 + r));
    word(imm);
}

void Code::mov_block_address(Reg r, uint32_t offset)
{
    byte((uint8_t)(0xB8 + r));
    // The relocation is recorded at the immediate, not at the opcode, so the loader adds the
    // block's load address to the offset written next.
    img_.relocate(pos_);
    word(offset);
}

void Code::modrm_abs(uint8_t op, Reg r, uint32_t offset)
{
    byte(op);
    // mod 00 with r/m 101 addresses an absolute 32-bit displacement and the reg field selects r,
    // so r=1 gives 0x0D.
    byte((uint8_t)(0x05 | (r << 3)));   // mod 00, r/m 101: disp32
    img_.relocate(pos_);
    word(offset);
}

void Code::load(Reg r, uint32_t offset)
{
    modrm_abs(0x8B, r, offset);
}

void Code::store(uint32_t offset, Reg r)
{
    modrm_abs(0x89, r, offset);
}

void Code::load_link(Reg r, int32_t kind)
{
    byte(0x8B);
    byte((uint8_t)(0x05 | (r << 3)));
    // The link is recorded at the displacement field, and the 0 is a placeholder the loader
    // overwrites.
    img_.link(pos_, kind);
    word(0);
}

void Code::load_ind(Reg r, Reg base, int8_t disp)
{
    byte(0x8B);
    // mod 01 takes an 8-bit displacement; an ESP base needs the SIB byte 0x24 (no index, base
    // esp).
    byte((uint8_t)(0x40 | (r << 3) | base));
    if (base == ESP)
        byte(0x24);
    byte((uint8_t)disp);
}

void Code::store_ind(Reg base, int8_t disp, Reg r)
{
    byte(0x89);
    byte((uint8_t)(0x40 | (r << 3) | base));
    if (base == ESP)
        byte(0x24);
    byte((uint8_t)disp);
}

void Code::mov_reg(Reg dst, Reg src)
{
    byte(0x89);
    // mod 11 is register-direct, with the source in the reg field.
    byte((uint8_t)(0xC0 | (src << 3) | dst));
}

void Code::push_imm(uint32_t imm)
{
    byte(0x68);
    word(imm);
}

void Code::push_reg(Reg r)
{
    byte((uint8_t)(0x50 + r));
}

void Code::pop_reg(Reg r)
{
    byte((uint8_t)(0x58 + r));
}

void Code::push_block_address(uint32_t offset)
{
    byte(0x68);
    img_.relocate(pos_);
    word(offset);
}

void Code::add_esp(uint8_t n)
{
    // 83 /0 ib is add esp, imm8; the processor sign-extends the byte.
    byte(0x83); byte(0xC4); byte(n);
}

void Code::add_imm(Reg r, int32_t imm)
{
    // 81 /0 is add r32, imm32.
    byte(0x81); byte((uint8_t)(0xC0 | r));
    word((uint32_t)imm);
}

void Code::cmp_imm(Reg r, int32_t imm)
{
    // 81 /7 is cmp r32, imm32.
    byte(0x81); byte((uint8_t)(0xF8 | r));
    word((uint32_t)imm);
}

void Code::call_header(uint32_t header_offset)
{
    byte(0xFF); byte(0x15);     // call [disp32]
    // An indirect call through the word at header_offset, relocated to an absolute address.
    img_.relocate(pos_);
    word(header_offset);
}

// A rel32 call whose field is filled from the link; the field's offset is returned to the caller.
uint32_t Code::call_link(int32_t kind)
{
    byte(0xE8);
    uint32_t field = pos_;
    img_.link(field, kind);
    word(0);
    return field;
}

uint32_t Code::jmp_link(int32_t kind)
{
    byte(0xE9);
    uint32_t field = pos_;
    img_.link(field, kind);
    word(0);
    return field;
}

// A new label starts unbound (-1); bind sets it to the current position, and jumps to labels
// record fixups that finish resolves.
int Code::label()
{
    labels_.push_back(-1);
    return (int)labels_.size() - 1;
}

void Code::bind(int l)
{
    labels_.at(l) = pos_;
}

void Code::jmp(int l)
{
    byte(0xE9);
    fixups_.push_back({pos_, l});
    word(0);
}

void Code::jcc(Cond c, int l)
{
    // 0F 80+cc is a near jcc with rel32, so Cond must be an i386 condition code.
    byte(0x0F); byte((uint8_t)(0x80 + c));
    fixups_.push_back({pos_, l});
    word(0);
}

// Call after every label that is used has been bound; an unbound one throws. The displacement is
// measured from the end of the 4-byte field: a label at 100 and a field at 50 give 100-54=46.
// Clearing the fixups lets later code call finish again.
void Code::finish()
{
    for (const auto &f : fixups_) {
        int64_t target = labels_.at(f.second);
        if (target < 0)
            throw std::runtime_error("unbound label");
        uint32_t disp = (uint32_t)(target - (int64_t)(f.first + 4));
        memcpy(&img_.block[f.first], &disp, 4);
    }
    fixups_.clear();
}

} // namespace vximg
