// brelvane: the IDE.
#include "app.h"

int main(int argc, char** argv) { return brelvane_main(argc, argv); }
