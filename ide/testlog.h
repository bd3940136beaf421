// Test log: in test runs, message boxes, status texts and messages-window
// lines are appended to the file named by $BRELVANE_TESTLOG, one per line,
// as "<kind>: <text>" (newlines in the text written as "\n").
#pragma once
#include <string>

// Appends one entry when $BRELVANE_TESTLOG is set; does nothing otherwise.
void testlog(const char* kind, const std::string& text);
