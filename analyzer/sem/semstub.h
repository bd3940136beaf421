// Stop for a grammar rule that is not analysed yet.
#pragma once

[[noreturn]] void sem_not_built(const char* rule);
