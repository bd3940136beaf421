/*
 * Tests the front end's allocators and str_lower. xmalloc gives zeroed memory and null for zero
 * bytes, and pool_alloc serves requests from chunks that pool_chunk_count reports. str_lower
 * lowers letters while other bytes, including those above 127, pass through unchanged.
 */
#include "front_fixture.h"

#include <cstring>

namespace {

using Pools = FrontTest;

bool all_zero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

TEST_F(Pools, XmallocZeroFills) {
    EXPECT_EQ(xmalloc(0), nullptr);
    void* p = xmalloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_zero(p, 100));
    std::free(p);
}

TEST_F(Pools, ChunkChoice) {
    init_pools();
    EXPECT_EQ(pool_chunk_count(), 1);
    char* a = static_cast<char*>(pool_alloc(2000));
    char* b = static_cast<char*>(pool_alloc(2000));  // 2000 + 2000 reaches 4000
    EXPECT_EQ(pool_chunk_count(), 2);
    // b came from a new chunk, so it does not follow a.
    EXPECT_NE(a + 2000, b);
    // 5000 bytes get a chunk of their own, zero-filled.
    char* big = static_cast<char*>(pool_alloc(5000));
    EXPECT_EQ(pool_chunk_count(), 3);
    EXPECT_TRUE(all_zero(big, 5000));
    pool_alloc(4);  // the large chunk counts as full
    EXPECT_EQ(pool_chunk_count(), 4);
    // The 8 bytes fit in the chunk opened for the 4-byte request.
    char* c = static_cast<char*>(pool_alloc(8));
    EXPECT_EQ(pool_chunk_count(), 4);
    EXPECT_TRUE(all_zero(c, 8));
}

TEST_F(Pools, StrLower) {
    const struct { const char* in; const char* out; } cases[] = {
        {"ABC_def09", "abc_def09"}, {"", ""}, {"\\Ext Id\\", "\\ext id\\"}, {"\xc9T\xe9", "\xc9t\xe9"},
    };
    for (const auto& c : cases) {
        char buf[64];
        str_lower(buf, c.in);
        EXPECT_STREQ(buf, c.out);
    }
}

} // namespace
