// The semantic rules of the analyzer's grammar, by group.
#pragma once
#include "sem_bind.h"
#include "sem_decl.h"
#include "sem_eval.h"
#include "sem_expr.h"
#include "sem_stmt.h"
