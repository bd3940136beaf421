// Rules of this group that are not analysed yet: each stops the compile
// with an internal error naming the rule. Every rule of the group is
// implemented now (names.cpp, expressions.cpp, primaries.cpp,
// callassoc.cpp), so none is left here.
#include "parse.h"
#include "sem.h"
#include "semstub.h"
