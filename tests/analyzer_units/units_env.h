// A fresh analyzer environment in the calling process: context, pools, name
// table, scopes and the predefined environment.
#pragma once

// Rebuilds everything; vhdl93 selects the language mode.
void fresh_analyzer_environment(bool vhdl93);
