// Zero-filling allocation and the chunk pool.
#pragma once
#include <cstddef>

constexpr std::size_t POOL_CHUNK = 4000;

// Zero-filled memory; null for 0 bytes; "Out of memory!" and exit 1 when refused.
void* xmalloc(std::size_t size);
// Zero-filled bytes from the pool's current chunk (new chunk when the used
// bytes plus size reach 4000, or of the request's size when larger).
void* pool_alloc(std::size_t size);
// Node allocation: pool while the node switch is on, else xmalloc.
void* node_alloc(std::size_t size);
extern int g_node_switch;
// Copies src into dst with A-Z made lower-case (dst holds strlen(src)+1).
void str_lower(char* dst, const char* src);
// Creates the pool with one empty chunk, then calls the payload-size hook when
// one is installed (the symbol-object code fills its table by kind there).
void init_pools();
extern void (*g_payload_size_init)();
// Number of chunks of the pool (for tests and benchmarks).
int pool_chunk_count();
