// VHDL file objects and TEXTIO: the file records that compiled designs name
// by id, binary READ and WRITE by a stored type header, and the TEXTIO line
// procedures. Every routine reached from generated code is cdecl.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kmem.h"
#include "types.h"

// Modes, and the flag of vhdl_file_open that leaves the record closed.
enum : int32_t { VF_READ = 1, VF_WRITE = 2, VF_APPEND = 3, VF_FLAG_DEFER = 16 };

// Which host stream a record is bound to.
enum : int32_t { VF_STD_NONE = 0, VF_STD_INPUT = 1, VF_STD_OUTPUT = 2 };

struct vhdl_file_t {
    int32_t id;
    char *path;                 // owned
    int32_t mode;               // 1 read, 2 write, 3 append (0 standard output)
    int32_t open;
    int32_t *header;            // stored type header (owned), null for text files
    int32_t header_words;
    type_desc_t *element;       // element type, null for text files
    FILE *stream;               // null for the standard streams
    int64_t end_position;       // size in bytes when opened
    int32_t std_stream;         // VF_STD_*
    vhdl_file_t *next;
};

// Open kinds of FILE_OPEN and the FILE_OPEN_STATUS values.
enum { OPEN_OK = 0, STATUS_ERROR = 1, NAME_ERROR = 2 };

// TEXTIO READ and WRITE kinds (low byte); 0x100 marks a good parameter.
enum : int32_t {
    TX_BIT = 0, TX_BIT_VECTOR = 1, TX_BOOLEAN = 2, TX_CHARACTER = 3, TX_INTEGER = 4,
    TX_REAL = 5, TX_STRING = 6, TX_TIME = 7, TX_HAS_GOOD = 0x100
};

extern vhdl_file_t *vhdl_files;      // newest first
extern int32_t vhdl_file_counter;    // last id given

// Makes the standard records 0 (input) and 1 (output).
void open_std_files();
// Closes and frees every record, then makes the standard records again.
void close_all_files();
vhdl_file_t *find_vhdl_file(int32_t id);

// Text of time / 10^power ("%g") in a buffer that the next call overwrites.
const char *time_unit_text(const sim_time_t *time, int power);

extern "C" {
int32_t vhdl_file_open(const array_desc_t *name, int32_t flags, const array_desc_t *type_name);
int32_t vhdl_file_close(int32_t id);
void vhdl_file_open_proc(int32_t id, const array_desc_t *name, int32_t open_kind);
void vhdl_file_open_status(uint8_t *status, int32_t id, const array_desc_t *name,
                           int32_t open_kind);
void vhdl_file_close_proc(int32_t id);
void vhdl_file_read(int32_t id, void *value);
void vhdl_file_read_array(int32_t id, void *value, int32_t *length_out);
void vhdl_file_write(int32_t id, void *value);
int32_t vhdl_endfile(int32_t id);

void textio_readline(int32_t id, array_desc_t **line);
void textio_writeline(int32_t id, array_desc_t **line);
void textio_read(int32_t kind, array_desc_t **line, void *target, uint8_t *good);
void textio_write(int32_t kind, array_desc_t **line, uint32_t value, int32_t justified,
                  int32_t field, uint32_t extra);
int32_t textio_endline(array_desc_t **line);
}
