// A fresh analyzer environment in the calling process: context, pools, name
// table, scopes and the predefined environment.
#pragma once
#include <string>

// Rebuilds everything; vhdl93 selects the language mode.
void fresh_analyzer_environment(bool vhdl93);
// Reads an object file back with the object-graph reader in a fresh
// analyzer; the dump text, with "FAILED" first when reading did not succeed.
std::string read_back(const std::string& path, bool vhdl93 = true);
