// Helpers shared by the declaration rules (type definitions, object
// declarations, interfaces and associations).
#pragma once
#include <cstdint>

#include "exprval.h"
#include "symobj.h"
#include "tokensets.h"

namespace decl {

// Kinds that name a type or subtype.
// A new list entry (pool memory) holding obj.
int length(const ListEntry* list);
// 1 ascending, 0 descending, -1 when the direction is not a constant leaf.
int direction_of(const RangeRec* r);
// Number of values of a range (0 for a null range); *known is false when the
// range has expression bounds or no constant direction.
int32_t range_length(const RangeRec* r, bool* known);
// Range of an index subtype (followed to a type that has one; an enumeration
// type gives its position range), or null.
RangeRec* subtype_range(SymObject* index, RangeRec* scratch);
// Name id of the literal of the current character-literal token.
int32_t char_literal_id(int32_t code);
// True when the scope being filled belongs to a package declaration or body.
bool in_package_scope();
// The warning "Discrete range is empty" for a static null range.
void check_null_range(const RangeRec* r);

// The rest of a subtype indication whose resolution function name
// (`function`, already read) starts it.
SymObject* resolved_subtype_indication(SymObject* function, const TokenSet* follow);

} // namespace decl
