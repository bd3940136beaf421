// The simulator Tcl command set: registration, argument checks, handle texts.
#pragma once
#include <string>

struct Tcl_Interp;

// Registers the 35 simulator commands and the handle type equivalences;
// 1 for a null interpreter, else 0 (TCL_OK).
int init_sim_commands(Tcl_Interp *interp);

// Handle texts: "_<hex>_interface_t_p", "_<hex>_callback_t_p", or "NULL".
std::string make_handle(const void *pointer, const char *type);
// Reads a handle of the expected type ("_interface_t_p", "_callback_t_p").
// Returns true with *out set (null for "NULL"); false with *received set to
// the part that did not match.
bool read_handle(const char *text, const char *expected, void **out, std::string *received);
