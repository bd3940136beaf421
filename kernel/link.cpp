// Registry of the words and routines that import links bind.
#include "link.h"
#include "kmem.h"

// Kinds 19 to 23 start bound to the arithmetic routines of kmem, and the other kinds stay null
// until kernel_set_link_target binds them; slot 0 is never read or written.
static const void *link_targets[LINK_KIND_COUNT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    (const void *)&time_mul_real,   // 19
    (const void *)&time_div_real,   // 20
    (const void *)&time_div_time,   // 21
    (const void *)&int_power,       // 22
    (const void *)&real_power,      // 23
    nullptr, nullptr, nullptr};

bool link_kind_is_data(int kind)
{
    return kind == LINK_CURRENT_PROCESS || kind == LINK_DELTA_SLOT ||
           kind == LINK_SAVED_STACK_MARK || kind == LINK_SAVED_FRAME_LENGTH ||
           kind == LINK_CONTEXT_WORD;
}

void kernel_set_link_target(int kind, const void *address)
{
    // Kinds outside 1 to LINK_KIND_COUNT - 1 are ignored.
    if (kind >= 1 && kind < LINK_KIND_COUNT)
        link_targets[kind] = address;
}

const void *kernel_link_target(int kind)
{
    if (kind >= 1 && kind < LINK_KIND_COUNT)
        return link_targets[kind];
    return nullptr;
}

uint32_t link_patch_value(int kind, const void *field_address)
{
    uint32_t target = (uint32_t)(uintptr_t)kernel_link_target(kind);
    if (link_kind_is_data(kind))
        return target;
    // Data kinds take the target's address itself; code kinds take a displacement counted from the
    // byte after the four-byte field, so a target at 0x1000 patched into a field at 0x0F00 gives
    // 0xFC.
    return target - (uint32_t)(uintptr_t)field_address - 4;
}
