/*
 * Program entry point that passes the arguments to analyzer_main and returns its exit status.
 */
#include "driver.h"

int main(int argc, char** argv) { return analyzer_main(argc, argv); }
