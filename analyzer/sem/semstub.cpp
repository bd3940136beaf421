/*
 * Aborts analysis with the internal-error message followed by the name of the unanalysed rule.
 */
#include "semstub.h"

#include <string>

#include "diag.h"

void sem_not_built(const char* rule) {
    fatal_error((std::string(msg_text(Msg::C0034_INTERNAL_ERROR)) + " : " + rule).c_str());
}
