// Zero-filling allocator and the chunk pool.
#include "pools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int g_node_switch = 0;
void (*g_payload_size_init)() = nullptr;

namespace {

struct Chunk {
    char* mem;
    std::size_t size;
    std::size_t used;
    Chunk* next;
};

Chunk* g_first = nullptr;
Chunk* g_current = nullptr;
int g_chunks = 0;

[[noreturn]] void out_of_memory() {
    std::fputs("Out of memory!\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

Chunk* new_chunk(std::size_t size) {
    auto* c = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk)));
    if (!c) out_of_memory();
    c->mem = static_cast<char*>(std::calloc(1, size));
    if (!c->mem) out_of_memory();
    c->size = size;
    ++g_chunks;
    return c;
}

} // namespace

void* xmalloc(std::size_t size) {
    // A zero size returns null without allocating.
    if (size == 0) return nullptr;
    void* p = std::calloc(1, size);
    if (!p) out_of_memory();
    return p;
}

void* pool_alloc(std::size_t size) {
    if (!g_current) init_pools();
    // Because the test is >=, a request that would exactly fill the chunk also opens a new one:
    // used 3990 plus 10 reaches 4000. A request above 4000 gets a chunk of its own size, and the
    // next request starts another chunk.
    if (size > POOL_CHUNK || g_current->used + size >= POOL_CHUNK) {
        Chunk* c = new_chunk(size > POOL_CHUNK ? size : POOL_CHUNK);
        g_current->next = c;
        g_current = c;
    }
    void* p = g_current->mem + g_current->used;
    g_current->used += size;
    return p;
}

void* node_alloc(std::size_t size) { return g_node_switch ? pool_alloc(size) : xmalloc(size); }

void str_lower(char* dst, const char* src) {
    // The loop tests the source byte after copying it, so the terminator is copied too.
    do {
        char c = *src;
        *dst++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } while (*src++);
}

void init_pools() {
    // Chunks of an earlier pool stay allocated: records made from them live
    // until the program ends.
    g_first = g_current = new_chunk(POOL_CHUNK);
    // new_chunk has already counted this chunk; the count is reset so it covers only the new pool.
    g_chunks = 1;
    if (g_payload_size_init) g_payload_size_init();
}

int pool_chunk_count() { return g_chunks; }
