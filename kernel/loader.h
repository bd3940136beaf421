// Simulation image loader: reads a ".vx" image into an executable block,
// relocates it, binds its import links (link.h) and reads its names, scope
// tree, line table, type table and process entry list.
//
// Use: load_bin(path) reads the first run of sections and leaves the image
// open; the initialisation then calls read_second_run(), takes the process
// entries with next_process_entry() (or skips them with
// skip_process_entries() once the simulation is halted) and finally
// close_image(). unload_design() releases everything a load built.
//
// Every damaged image (short file, counts or offsets outside the block, a
// scope tree without its end) is refused through kernel_fatal_error with
// "S0011 : %s is not a executable VHDL program" (the path as given).
#pragma once
#include <cstdint>
#include <cstdio>

struct scope_node_t;

// Loader state.
extern FILE *bin_file;                 // the open image, null when closed
extern unsigned char *bin_block;       // the code and data block (its header is
                                       // the kernel routine table); null when none
extern unsigned char *bin_block_end;   // bin_block + bin_block_size
extern uint32_t bin_block_size;
extern uint32_t bin_state_length;      // recorded only
extern char *bin_design_name;          // root label of the hierarchy browser
extern char *bin_path;                 // the path as given to load_bin
extern scope_node_t *scope_roots;      // root list of the scope tree
extern bool scope_relocated;           // relocate_scope_tree_once has run

// Reads the image up to the end of the first run of sections. Returns 1 on
// success, 0 when a kernel fatal error occurred (its message was shown).
int load_bin(const char *path);

// Reads the second run (line table, type table; type references resolved).
// Call with kernel_recovery set (fatal errors jump there).
void read_second_run();

// One entry of the process entry list: the code offset of the process and,
// for entries of the second part, the block offset of its context word.
struct process_entry_t {
    uint32_t code_offset;
    bool has_context;
    uint32_t context_offset;
};

// Reads the next process entry. Returns true with *out filled, false once
// the list's -1 was read. Offsets outside the block are fatal (S0011).
bool next_process_entry(process_entry_t *out);
// Reads and discards the rest of the list up to its -1.
void skip_process_entries();

// Closes the image file (no effect when closed).
void close_image();

// Releases the block, the name table, the scope tree, the type descriptors
// and the line tables; clears bin_block.
void unload_design();

// Executable memory (read/write/execute mapping) for code the kernel makes;
// size 0 gives null. Released with exec_free.
void *exec_alloc(uint32_t size);
void exec_free(void *p, uint32_t size);

// Low-level readers of the open image, used by the section readers. Each
// reads little-endian data and refuses a short file (S0011).
int32_t image_read_word();
uint8_t image_read_byte();
// Reads a NUL-terminated text (at most max_len characters before the NUL;
// longer is refused as damaged) into a sim_malloc'd copy.
char *image_read_text(uint32_t max_len);
// Bytes left in the image file after the read position.
uint32_t image_remaining();
// Refuses the image as damaged: "S0011 : %s is not a executable VHDL program".
[[noreturn]] void image_damaged();
