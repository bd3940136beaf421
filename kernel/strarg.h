// Texts of string descriptors handed to kernel routines.
#pragma once
#include "types.h"

// NUL-terminated copy (sim_malloc'd; the caller frees it) of the characters
// of a string descriptor, at most 1023 of them; null gives "".
char *string_arg_text(const array_desc_t *desc);
