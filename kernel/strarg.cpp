// Texts of string descriptors handed to kernel routines.
#include "strarg.h"

#include <cstring>

#include "kmem.h"

char *string_arg_text(const array_desc_t *desc)
{
    int32_t n = 0;
    const char *data = nullptr;
    if (desc) {
        n = desc->dims[0].length;
        data = (const char *)desc->data;
    }
    // Negative lengths and a null data pointer give an empty text. Longer texts are cut to 1023
    // characters, so the block is at most 1024 bytes.
    if (n < 0 || !data)
        n = 0;
    if (n > 1023)
        n = 1023;
    char *text = (char *)sim_malloc((uint32_t)n + 1);
    if (n)
        memcpy(text, data, (size_t)n);
    text[n] = 0;
    return text;
}
