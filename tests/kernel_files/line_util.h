// TEXTIO line values for the tests: a string array descriptor on the heap.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "kmem.h"
#include "types.h"

// The line's single dimension has low bound 1 and high bound and length n. Empty text gets null
// data and a high bound of 0, as a LINE looks after writeline empties it.
inline array_desc_t *make_line(const std::string &text)
{
    array_desc_t *d = (array_desc_t *)sim_malloc(sizeof(array_desc_t));
    int32_t n = (int32_t)text.size();
    d->data = n ? sim_malloc((uint32_t)n) : nullptr;
    if (n)
        memcpy(d->data, text.data(), (size_t)n);
    d->dims[0] = {1, 1, n, n};
    return d;
}

// Exactly length bytes are copied, with no terminator needed. A null descriptor or null data both
// give "".
inline std::string text_of(const array_desc_t *d)
{
    if (!d || !d->data)
        return "";
    return std::string((const char *)d->data, (size_t)d->dims[0].length);
}

// Both the data and the descriptor are freed, and the caller's pointer is set to null, so a second
// call on the same variable does nothing.
inline void free_line(array_desc_t *&d)
{
    if (d) {
        free(d->data);
        free(d);
    }
    d = nullptr;
}
