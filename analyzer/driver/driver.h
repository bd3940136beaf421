// The orvik program: command line, start-up, compile, summary and clean-up.
#pragma once

// Program entry: returns the exit status (0 without errors, else 1).
int analyzer_main(int argc, char** argv);
