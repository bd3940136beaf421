// tamsel: elaborates a top-level design from its library object files.
#include "elab_driver.h"

int main(int argc, char** argv) { return elab::elab_main(argc, argv); }
