// Helpers of the statement tests: expected code-stream bytes with markers
// for object ids, and lookups of the objects that the rules declared.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codestream.h"
#include "predef.h"
#include "scopes.h"
#include "sem_fixture.h"
#include "symobj.h"
#include "unitcommon.h"

namespace stmt_test {

// Markers standing for the id of the n-th object in a list of objects.
constexpr int32_t OBJ0 = -1000;
constexpr int32_t OBJ1 = -1001;
constexpr int32_t OBJ2 = -1002;
constexpr int32_t OBJ3 = -1003;
constexpr int32_t OBJ4 = -1004;

// The ints as little-endian bytes; markers OBJn are replaced by objs[n]->id.
inline std::string ints(const std::vector<int32_t>& v, const std::vector<SymObject*>& objs = {}) {
    std::string out;
    for (int32_t x : v) {
        if (x <= OBJ0 && x > OBJ0 - 100) {
            size_t n = static_cast<size_t>(OBJ0 - x);
            x = n < objs.size() && objs[n] ? objs[n]->id : -999999;
        }
        auto u = static_cast<uint32_t>(x);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    return out;
}

// The objects of a kind in a region, in declaration order.
inline std::vector<SymObject*> objects_of(RegionList* r, int32_t kind) {
    std::vector<SymObject*> out;
    for (RegionEntry* e = r ? r->first : nullptr; e; e = e->next)
        if (e->object && e->object->kind == kind) out.insert(out.begin(), e->object);
    return out;
}

// The same in the current scope, without the predefined stand-ins.
inline std::vector<SymObject*> current_objects(int32_t kind) {
    std::vector<SymObject*> out;
    for (SymObject* o : objects_of(current_region_list(), kind))
        if (o != dummy_subprogram && o != dummy_component && o != dummy_signal && o != dummy_variable) out.push_back(o);
    return out;
}

// Bytes of the main code stream written so far (read back from its file).
inline std::string stream_bytes() {
    if (code_stream_main) std::fflush(code_stream_main);
    std::ifstream f("$$code$$.an", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Region of a region-owning object.
inline RegionList* region_of(SymObject* o) { return o ? ident_scope(o) : nullptr; }

// The analysis settings at their start values.
inline void reset_statement_state() {
    pending_label = 126;
    wait_seen = 0;
    inside_loop = 0;
    inside_process = 0;
    current_process = nullptr;
    inside_subprogram = 0;
    return_seen = 0;
    current_return_type = nullptr;
    postponed_statement = 0;
    pure_function = 0;
    in_package = 0;
    statically_false_generate = 0;
    pending_port_init = nullptr;
    pending_port_init_value = nullptr;
    target_parsing = 0;
    arch_no_instances = 1;
    arch_no_drivers = 1;
}

} // namespace stmt_test
