// Simulation image loader.
#include "loader.h"
#include "host.h"
#include "kmem.h"
#include "linetab.h"
#include "link.h"
#include "names.h"
#include "types.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The image_read_* readers below all take their bytes from the current position of this stream, so
// sections must be read in the order they appear in the file.
FILE *bin_file = nullptr;
unsigned char *bin_block = nullptr;
unsigned char *bin_block_end = nullptr;
uint32_t bin_block_size = 0;
uint32_t bin_state_length = 0;
char *bin_design_name = nullptr;
char *bin_path = nullptr;
scope_node_t *scope_roots = nullptr;
bool scope_relocated = false;

// load_bin compares all six bytes. An image whose first five bytes match but whose sixth differs
// is reported as built by an incompatible version, not as a non-image.
static const unsigned char image_magic[6] = {0x8A, 0x4B, 0x31, 0x1A, 0xEB, 0x05};

// The block header (kernel routine table) is this long; smaller blocks
// cannot hold it.
static constexpr uint32_t BLOCK_HEADER_SIZE = 236;

// Taken from fstat when the file is opened. If fstat fails it is 0, image_remaining then reports
// 0, and every block is refused.
static uint64_t image_size = 0;       // bytes of the open image file
// Drives next_process_entry and skip_process_entries: 1 while reading the first part of the list,
// 2 after its -2 marker, and 0 once -1 or the end of file was met. load_bin sets it to 1.
static int process_part = 0;          // 1, 2, or 0 once the list's end was read

// ---- executable memory --------------------------------------------------

static uint32_t page_round(uint32_t size)
{
    uint32_t page = (uint32_t)sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages; with 4096-byte pages, a size of 5000 maps 8192 bytes. exec_free
    // rounds the same way, so munmap gets the length that mmap got.
    return (size + page - 1) / page * page;
}

void *exec_alloc(uint32_t size)
{
    if (size == 0)
        return nullptr;
    // The mapping is writable as well as executable because read_relocations and
    // link_import_symbols patch the block in place after it is read.
    void *p = mmap(nullptr, page_round(size), PROT_READ | PROT_WRITE | PROT_EXEC,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        printf("(%d) ", (int)size);
        kernel_fatal_error("S0004 : Out of memory");
    }
    return p;
}

void exec_free(void *p, uint32_t size)
{
    if (p && size)
        munmap(p, page_round(size));
}

// ---- low-level reading --------------------------------------------------

void image_damaged()
{
    kernel_fatal_errorf("S0011 : %s is not a executable VHDL program", bin_path ? bin_path : "");
}

uint32_t image_remaining()
{
    if (!bin_file)
        return 0;
    // Counts the bytes between the read position and the fstat size. A position at or past the end
    // gives 0, and anything over 32 bits is capped so callers can compare it with 32-bit counts.
    off_t pos = ftello(bin_file);
    if (pos < 0 || (uint64_t)pos >= image_size)
        return 0;
    uint64_t rest = image_size - (uint64_t)pos;
    return rest > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)rest;
}

static bool read_word_or_end(int32_t *out)
{
    unsigned char b[4];
    size_t n = bin_file ? fread(b, 1, 4, bin_file) : 0;
    // Zero bytes read is a clean end of file, which read_second_run and the process list accept.
    // One to three bytes is a truncated word and refuses the image.
    if (n == 0)
        return false;
    if (n != 4)
        image_damaged();
    *out = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
                     (uint32_t)b[3] << 24);
    return true;
}

int32_t image_read_word()
{
    int32_t w;
    if (!read_word_or_end(&w))
        image_damaged();
    return w;
}

uint8_t image_read_byte()
{
    int c = bin_file ? fgetc(bin_file) : EOF;
    if (c == EOF)
        image_damaged();
    return (uint8_t)c;
}

char *image_read_text(uint32_t max_len)
{
    char *buf = (char *)sim_malloc(max_len + 1);
    for (uint32_t i = 0;; i++) {
        int c = bin_file ? fgetc(bin_file) : EOF;
        // Refuses end of file, and also a non-NUL character at index max_len, so at most max_len
        // characters fit before the NUL. With max_len 3, "abc" plus NUL passes and "abcd" is
        // refused. The buffer is freed first because image_damaged does not return.
        if (c == EOF || (c != 0 && i == max_len)) {
            free(buf);
            image_damaged();
        }
        buf[i] = (char)c;
        if (c == 0)
            return buf;
    }
}

static void write_word(unsigned char *p, uint32_t v)
{
    memcpy(p, &v, 4);
}

static uint32_t read_block_word(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// A 4-byte field at this offset lies inside the block.
static void check_field(uint32_t offset)
{
    // The bin_block_size < 4 test keeps the subtraction from wrapping. A block size of 0, meaning
    // no block read yet, refuses every field. With a 236-byte block, offset 232 passes and 233 is
    // refused.
    if (bin_block_size < 4 || offset > bin_block_size - 4)
        image_damaged();
}

// ---- sections of the first run ------------------------------------------

static void read_block()
{
    if (bin_block)
        image_damaged();                // a second block
    // The state length comes before the block size in the file and is only recorded.
    bin_state_length = (uint32_t)image_read_word();
    uint32_t size = (uint32_t)image_read_word();
    // Checking against image_remaining before exec_alloc keeps a damaged size from mapping memory
    // the file cannot fill. The lower bound guarantees room for the header.
    if (size < BLOCK_HEADER_SIZE || size > image_remaining())
        image_damaged();
    bin_block = (unsigned char *)exec_alloc(size);
    bin_block_size = size;
    bin_block_end = bin_block + size;
    uint32_t got = 0;
    // fread may return less than asked, so it loops until the block is full or the file ends; a
    // short block is refused.
    while (got < size) {
        size_t n = fread(bin_block + got, 1, size - got, bin_file);
        if (n == 0)
            break;
        got += (uint32_t)n;
    }
    if (got < size)
        image_damaged();
}

static void read_relocations()
{
    // Each listed field holds a block offset, and adding the block address (truncated to 32 bits)
    // makes it absolute. Because offset 0 ends the list, the word at offset 0 is never relocated.
    uint32_t base = (uint32_t)(uintptr_t)bin_block;
    for (;;) {
        uint32_t offset = (uint32_t)image_read_word();
        if (offset == 0)
            return;
        check_field(offset);
        unsigned char *p = bin_block + offset;
        write_word(p, read_block_word(p) + base);
    }
}

static void link_import_symbols()
{
    for (;;) {
        uint32_t offset = (uint32_t)image_read_word();
        if (offset == 0)
            return;
        // An entry is an offset followed by a kind. An out-of-range or unregistered kind is
        // reported as an internal error, not as a damaged image.
        int32_t kind = image_read_word();
        if (kind < 1 || kind >= LINK_KIND_COUNT || !kernel_link_target(kind))
            kernel_fatal_error("S0001 : Internal error: link_import_symbols");
        check_field(offset);
        unsigned char *p = bin_block + offset;
        // The field's existing contents serve as an addend. link_patch_value adds the word address
        // for data kinds, or the displacement from this field for routine kinds.
        write_word(p, read_block_word(p) + link_patch_value(kind, p));
    }
}

// Object offsets (biased by one) must lie inside the block.
static void check_scope_offsets(scope_node_t *list)
{
    for (scope_node_t *n = list; n; n = n->sibling) {
        // Blocks are only descended into. An object's value is stored as offset plus one, so it
        // must lie in 1..bin_block_size. A state of 0 means none and passes.
        if (n->info && n->kind != SCOPE_BLOCK) {
            object_info_t *a = n->info;
            if (a->value == 0 || a->value > bin_block_size)
                image_damaged();
            if (a->state > bin_block_size)
                image_damaged();
            continue;   // children of objects are views
        }
        check_scope_offsets(n->child);
    }
}

// ---- load_bin -----------------------------------------------------------

static void close_file()
{
    if (bin_file)
        fclose(bin_file);
    bin_file = nullptr;
}

int load_bin(const char *path)
{
    // Every kernel_fatal_error raised while loading, including those from image_damaged, jumps
    // back here. The outer recovery point is restored on both the failure and the success path.
    sigjmp_buf here;
    sigjmp_buf *outer = kernel_recovery;
    kernel_recovery = &here;
    if (sigsetjmp(here, 1)) {
        kernel_recovery = outer;
        close_file();
        return 0;
    }
    // The path is replaced before opening so that damage messages name this image.
    free(bin_path);
    bin_path = nullptr;
    bin_path = sim_strdup(path);
    close_file();
    bin_file = fopen_on_env_path(path, "rb");
    if (!bin_file)
        kernel_fatal_error("S0005 : Could not open binary file");
    struct stat st;
    image_size = fstat(fileno(bin_file), &st) == 0 ? (uint64_t)st.st_size : 0;

    unsigned char magic[6];
    size_t n = fread(magic, 1, 6, bin_file);
    if (n != 6 || memcmp(magic, image_magic, 6) != 0) {
        if (n == 6 && memcmp(magic, image_magic, 5) == 0)
            kernel_fatal_errorf("S0032 : %s was compiled with a previous incompatible version",
                                path);
        kernel_fatal_errorf("S0011 : %s is not a executable VHDL program", path);
    }
    free(bin_design_name);
    bin_design_name = nullptr;
    bin_design_name = image_read_text(255);

    // read_block refuses a block when bin_block is already set, which is why it is cleared before
    // the sections are read.
    scope_roots = nullptr;
    bin_block = nullptr;
    bin_block_end = nullptr;
    bin_block_size = 0;
    scope_relocated = false;
    process_part = 1;

    bool names_read = false;
    // Tag words run until 0: 5 is the block, 1 relocations, 4 import links, 6 names plus scope
    // tree. Relocation or link entries met before the block are refused by check_field, since
    // bin_block_size is still 0.
    for (;;) {
        int32_t tag = image_read_word();
        if (tag == 0)
            break;
        switch (tag) {
        case 5:
            read_block();
            break;
        case 1:
            read_relocations();
            break;
        case 4:
            link_import_symbols();
            break;
        case 6:
            read_name_table();
            read_scope_tree();
            names_read = true;
            break;
        default:
            kernel_fatal_error("S0001 : Internal error: load_bin");
        }
    }
    if (!bin_block)
        kernel_fatal_error("S0001 : Internal error: load_bin");
    // The offsets are checked only after every section is read, because the block size may arrive
    // after the names section.
    if (names_read)
        check_scope_offsets(scope_roots);
    kernel_recovery = outer;
    return 1;
}

// ---- second run and process entries ------------------------------------

void read_second_run()
{
    for (;;) {
        int32_t tag;
        if (!read_word_or_end(&tag))
            return;         // an image that ends after its line table count
        if (tag == 0)
            return;
        switch (tag) {
        case 2:
            read_line_table();
            break;
        case 3:
            read_type_table();
            resolve_all_types();
            break;
        default:
            kernel_fatal_error("S0001 : Internal error: init_kernel");
        }
    }
}

static void check_offset(int32_t offset)
{
    // A negative offset becomes a large unsigned value and is refused as well.
    if ((uint32_t)offset >= bin_block_size)
        image_damaged();
}

bool next_process_entry(process_entry_t *out)
{
    while (process_part != 0) {
        int32_t w;
        if (!read_word_or_end(&w) || w == -1) {
            process_part = 0;
            return false;
        }
        // Only the first -2 switches to the second part. Any other negative word, including a
        // later -2, is skipped.
        if (process_part == 1 && w == -2) {
            process_part = 2;
            continue;
        }
        if (w < 0)
            continue;
        check_offset(w);
        out->code_offset = (uint32_t)w;
        out->has_context = process_part == 2;
        out->context_offset = 0;
        if (process_part == 2) {
            // Entries in the second part carry a context offset word after the code offset.
            int32_t c = image_read_word();
            check_offset(c);
            out->context_offset = (uint32_t)c;
        }
        return true;
    }
    return false;
}

void skip_process_entries()
{
    while (process_part != 0) {
        int32_t w;
        if (!read_word_or_end(&w) || w == -1) {
            process_part = 0;
            return;
        }
        // Tracks parts like next_process_entry, so a second-part entry's context word is consumed
        // rather than read as the next entry. Reaching end of file anywhere stops the scan.
        if (process_part == 1 && w == -2)
            process_part = 2;
        else if (process_part == 2 && w >= 0 && !read_word_or_end(&w))
            process_part = 0;
    }
}

void close_image()
{
    close_file();
}

// The block header the scheduler works on (it lives in the block).
extern "C" struct kernel_table_t *kernel_header;

void unload_design()
{
    close_file();
    // kernel_header points into the block, so it is cleared before the block is unmapped. The rest
    // resets every global load_bin set, giving a later load an empty start.
    kernel_header = nullptr;
    exec_free(bin_block, bin_block_size);
    bin_block = nullptr;
    bin_block_end = nullptr;
    bin_block_size = 0;
    bin_state_length = 0;
    free_scope_tree(scope_roots);
    scope_roots = nullptr;
    scope_relocated = false;
    free_name_table();
    free_type_descs();
    free_line_tables();
    free(bin_design_name);
    bin_design_name = nullptr;
    process_part = 0;
}
