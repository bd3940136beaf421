// The per-program context.
#include "context.h"

namespace {
// The single process-wide context, handed out by actx.
AnalyzerContext g_context;
}

AnalyzerContext& actx() { return g_context; }

// Resets every field to its default-constructed value.
void reset_context() { g_context = AnalyzerContext(); }
