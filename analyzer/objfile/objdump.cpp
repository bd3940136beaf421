// Object-graph descriptions and the object-file dump.
#include "objdump.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "bfield.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"

namespace {

// Builds a one-line text form of an object graph in `out`. Each object is numbered on first sight
// as "#n name:kind fflags uunit", and later visits write "@n", so shared and cyclic references
// print once. Ranges share that numbering through once(). External objects print as
// "ext(name,kind)" and are not followed. The text depends only on visit order and content, not on
// addresses.
class Describer {
public:
    std::string out;

    // Null prints "-". The number is given before the payload is described, so a payload pointing
    // back to o prints "@n" rather than recursing. FLAG_WRITTEN and FLAG_BEING_WRITTEN are masked
    // out, so those bits never change the text.
    void object(const SymObject* o, int depth) {
        if (!o) {
            out += "-";
            return;
        }
        if (o->flags & FLAG_EXTERNAL) {
            out += "ext(" + text(o->name) + "," + std::to_string(o->kind) + ")";
            return;
        }
        auto it = seen_.find(o);
        if (it != seen_.end()) {
            out += "@" + std::to_string(it->second);
            return;
        }
        seen_[o] = static_cast<int>(seen_.size()) + 1;
        out += "#" + std::to_string(seen_[o]) + " " + text(o->name) + ":" + std::to_string(o->kind) + " f" +
               std::to_string(o->flags & ~(FLAG_WRITTEN | FLAG_BEING_WRITTEN));
        // Objects without a record of their own (aggregates, names of an
        // expression) are written without their unit name.
        if (!never_written(o->kind)) out += " u" + std::string(text(o->unit_name));
        // Beyond depth 200 the payload is left out, which bounds recursion through long chains of
        // first-seen objects.
        if (depth > 200) return;
        payload(o, depth + 1);
    }

private:
    // Numbers given so far, keyed by address. Objects and ranges share it, so their numbers count
    // up together from 1.
    std::unordered_map<const void*, int> seen_;

    // An unnamed id prints as "~".
    static std::string text(int32_t id) { return id == KIND_NONE ? "~" : name_of(id); }

    // True on the first visit to p, after numbering it. On a later visit it writes "@n" and
    // returns false; null returns false without output.
    bool once(const void* p) {
        if (!p) return false;
        auto it = seen_.find(p);
        if (it != seen_.end()) {
            out += "@" + std::to_string(it->second);
            return false;
        }
        seen_[p] = static_cast<int>(seen_.size()) + 1;
        return true;
    }

    // Entries print in list order, each followed by ';'. A null region prints "[]".
    void region(const RegionList* r, int d) {
        out += "[";
        if (r)
            for (RegionEntry* e = r->first; e; e = e->next) {
                // The writer drops these entries; so does the description.
                if (e->object && never_written(e->object->kind)) continue;
                object(e->object, d);
                out += ";";
            }
        out += "]";
    }
    // Each entry prints as "position=object,".
    void list(const ListEntry* l, int d) {
        out += "(";
        for (; l; l = l->next) {
            out += std::to_string(l->position) + "=";
            object(l->object, d);
            out += ",";
        }
        out += ")";
    }
    // Prefix form: "{op", plus "n" when negated, then the leaf or both operands, then "}". Null
    // prints "-".
    void expr(const ExprNode* e, int d) {
        if (!e) {
            out += "-";
            return;
        }
        out += "{" + std::to_string(e->op) + (e->negate ? "n" : "");
        if (e->op == OP_LEAF) {
            out += " ";
            const SymObject* l = e->leaf;
            // Only unnamed constants and enumeration literals with a payload print as literals;
            // named ones print as objects.
            if (l && l->name == KIND_NONE && (l->kind == KIND_CONSTANT || l->kind == KIND_ENUM_LITERAL) && l->payload) {
                // A literal is written in place: a value without identity.
                auto* v = static_cast<const ValueRec*>(l->payload);
                out += "lit" + std::to_string(l->kind) + "(";
                value(v, d, false);
                out += ")";
            } else {
                object(l, d);
            }
        } else {
            expr(e->left, d);
            expr(e->right, d);
        }
        out += "}";
    }
    // Each range prints once. Only integer, time, real and expression kinds show their bounds. A
    // range chained through next prints inside this one, so a chain of three nests three deep.
    void range(const RangeRec* r, int d) {
        if (!r) {
            out += "-";
            return;
        }
        if (!once(r)) return;
        out += "<" + std::to_string(r->range_kind) + " ";
        object(r->type, d);
        out += " dir";
        expr(r->direction, d);
        if (r->range_kind == RANGE_INTEGER) out += " " + std::to_string(r->left_int) + " " + std::to_string(r->right_int);
        else if (r->range_kind == RANGE_TIME || r->range_kind == RANGE_REAL)
            out += " " + std::to_string(r->left_real) + " " + std::to_string(r->right_real);
        else if (r->range_kind == RANGE_EXPR) {
            expr(r->left_expr, d);
            expr(r->right_expr, d);
        }
        out += " next";
        range(r->next, d);
        out += ">";
    }
    // The value kind, its type, then the data of that kind, with array and composite lengths taken
    // from int_value. with_expr false leaves out the value's own expression, as for a literal
    // inside an expression.
    void value(const ValueRec* v, int d, bool with_expr = true) {
        if (!v) {
            out += "-";
            return;
        }
        out += "v" + std::to_string(v->value_kind) + " ";
        object(v->type, d);
        switch (v->value_kind) {
            case VALUE_INTEGER: out += " " + std::to_string(v->int_value); break;
            case VALUE_TIME:
            case VALUE_REAL: out += " " + std::to_string(v->real_value); break;
            case VALUE_STRING: out += " \"" + std::string(v->text ? v->text : "") + "\""; break;
            case VALUE_REAL_ARRAY:
            case VALUE_TIME_ARRAY:
                for (int32_t i = 0; i < v->int_value; ++i) out += " " + std::to_string(v->real_elements[i]);
                break;
            case VALUE_INTEGER_ARRAY:
                for (int32_t i = 0; i < v->int_value; ++i) out += " " + std::to_string(v->int_elements[i]);
                break;
            // Each element value prints recursively in parentheses, so nested composites nest in
            // the text.
            case VALUE_RECORD:
            case VALUE_COMPOSITE_ARRAY:
                for (int32_t i = 0; i < v->int_value; ++i) {
                    out += " (";
                    value(v->element_values[i], d);
                    out += ")";
                }
                break;
            default: break;
        }
        if (!with_expr) return;
        out += " expr";
        expr(v->expr, d);
    }
    // Each entry prints as the unit's name and kind, or "-" when it has no unit; d is not used.
    void context(const ContextEntry* c, int d) {
        out += "ctx(";
        for (; c; c = c->next) {
            // Only the unit of an entry is kept on file.
            if (c->unit) out += text(c->unit->name) + ":" + std::to_string(c->unit->kind);
            else out += "-";
            out += ",";
        }
        out += ")";
        (void)d;
    }
    // Walks siblings in order, printing each node's object, index range, region, then its children
    // recursively.
    void tree(const ConfigTreeNode* n, int d) {
        out += "tree(";
        for (; n; n = n->next_sibling) {
            object(n->object, d);
            range(n->index_range, d);
            region(n->region, d);
            tree(n->first_child, d);
            out += ",";
        }
        out += ")";
    }

    // Prints the fields of o's kind between " {" and "}". A null payload or a kind with payload
    // size 0 prints nothing, and kinds without a case print " {}".
    void payload(const SymObject* o, int d) {
        const void* p = o->payload;
        if (!p || payload_size(o->kind) == 0) return;
        out += " {";
        switch (o->kind) {
            case KIND_ENUM_TYPE: list(static_cast<const EnumTypePayload*>(p)->literals, d); break;
            case KIND_ENUM_LITERAL: case KIND_CONSTANT: case KIND_GENERIC_VALUE: value(static_cast<const ValueRec*>(p), d); break;
            case KIND_SUBTYPE: {
                auto* s = static_cast<const SubtypePayload*>(p);
                object(s->base_type, d);
                range(s->range, d);
                object(s->resolution_function, d);
                break;
            }
            case KIND_SECONDARY_UNIT: case KIND_PRIMARY_UNIT: {
                auto* s = static_cast<const UnitPayload*>(p);
                out += std::to_string(s->value) + " ";
                object(s->physical_type, d);
                break;
            }
            case KIND_PHYSICAL_TYPE: {
                auto* s = static_cast<const PhysicalTypePayload*>(p);
                range(s->range, d);
                object(s->primary_unit, d);
                break;
            }
            case KIND_RECORD_TYPE: list(static_cast<const RecordTypePayload*>(p)->elements, d); break;
            case KIND_ACCESS_TYPE: object(static_cast<const AccessTypePayload*>(p)->designated_type, d); break;
            case KIND_FILE_TYPE: object(static_cast<const FileTypePayload*>(p)->element_type, d); break;
            case KIND_ARRAY_SUBTYPE: case KIND_ARRAY_TYPE: {
                auto* s = static_cast<const ArrayPayload*>(p);
                out += std::to_string(s->dimensions) + " ";
                object(s->element_type, d);
                object(s->base_array, d);
                list(s->index_subtypes, d);
                break;
            }
            case KIND_VARIABLE: case KIND_ALLOCATOR: case KIND_RECORD_ELEMENT: {
                auto* s = static_cast<const VariablePayload*>(p);
                object(s->type, d);
                expr(s->initial_value, d);
                break;
            }
            case KIND_ATTRIBUTE: {
                auto* s = static_cast<const AttributePayload*>(p);
                out += std::to_string(s->entity_class) + " ";
                object(s->type, d);
                expr(s->attribute_value, d);
                list(s->entity_names, d);
                break;
            }
            case KIND_SIGNAL: {
                auto* s = static_cast<const SignalPayload*>(p);
                object(s->type, d);
                expr(s->initial_value, d);
                break;
            }
            case KIND_FILE: {
                auto* s = static_cast<const FilePayload*>(p);
                object(s->type, d);
                expr(s->logical_name, d);
                break;
            }
            case KIND_ALIAS: {
                auto* s = static_cast<const AliasPayload*>(p);
                object(s->type, d);
                object(s->aliased_name, d);
                break;
            }
            case KIND_COMPONENT: {
                auto* s = static_cast<const ComponentPayload*>(p);
                region(s->region, d);
                list(s->generics, d);
                list(s->ports, d);
                break;
            }
            case KIND_SUBPROGRAM: {
                auto* s = static_cast<const SubprogramPayload*>(p);
                region(s->region, d);
                list(s->parameters, d);
                object(s->return_type, d);
                out += " ov" + std::to_string(s->overload_index) + " b" + std::to_string(s->body_number);
                break;
            }
            case KIND_ARCHITECTURE: {
                auto* s = static_cast<const ArchitecturePayload*>(p);
                region(s->region, d);
                object(s->entity, d);
                context(s->context, d);
                out += " sd" + std::to_string(s->static_design);
                break;
            }
            case KIND_ENTITY: {
                auto* s = static_cast<const EntityPayload*>(p);
                region(s->region, d);
                list(s->generics, d);
                list(s->ports, d);
                object(s->latest_architecture, d);
                context(s->context, d);
                break;
            }
            case KIND_CONFIGURATION: tree(static_cast<const ConfigurationPayload*>(p)->configuration_tree, d); break;
            case KIND_BLOCK: {
                auto* s = static_cast<const BlockPayload*>(p);
                list(s->generics, d);
                list(s->ports, d);
                list(s->generic_map, d);
                list(s->port_map, d);
                region(s->region, d);
                break;
            }
            case KIND_GENERATE: case KIND_CONCURRENT_ASSERTION: case KIND_CONCURRENT_STATEMENT: case KIND_PROCESS:
            case KIND_REGION: case KIND_LIBRARY: region(static_cast<const RegionPayload*>(p)->region, d); break;
            case KIND_LOOP: region(static_cast<const LoopPayload*>(p)->region, d); break;
            case KIND_PACKAGE: {
                auto* s = static_cast<const PackagePayload*>(p);
                region(s->region, d);
                context(s->context, d);
                context(s->body_context, d);
                break;
            }
            case KIND_CONFIG_SPEC: {
                auto* s = static_cast<const ConfigSpecPayload*>(p);
                if (s->binding) {
                    object(s->binding->entity, d);
                    object(s->binding->architecture, d);
                    list(s->binding->generic_map, d);
                    list(s->binding->port_map, d);
                }
                object(s->component, d);
                break;
            }
            case KIND_ASSOCIATION: {
                auto* s = static_cast<const AssociationPayload*>(p);
                out += std::to_string(s->association_kind) + " ";
                object(s->actual_object, d);
                // Only the formal's name prints, after " =>".
                out += s->formal_designator ? " =>" + text(s->formal_designator->name) : "";
                object(s->type, d);
                // The actual expression prints only for ASSOC_EXPRESSION.
                if (s->association_kind == ASSOC_EXPRESSION) expr(s->actual_expression, d);
                break;
            }
            case KIND_INSTANCE: {
                auto* s = static_cast<const InstancePayload*>(p);
                object(s->component, d);
                object(s->binding, d);
                out += " line" + std::to_string(s->source_line);
                break;
            }
            default: break;
        }
        out += "}";
    }
};

// Named entities, architectures and configurations, and packages other than STANDARD and TEXTIO:
// the same units update_library_index records.
bool listed(const SymObject* o) {
    if (!o || o->name == KIND_NONE) return false;
    switch (o->kind) {
        case KIND_ENTITY: case KIND_ARCHITECTURE: case KIND_CONFIGURATION: return true;
        case KIND_PACKAGE: return o->name != N_STANDARD && o->name != N_TEXTIO;
        default: return false;
    }
}

} // namespace

// One line per listed unit, sorted by kind and then by name in byte order. Each unit gets its own
// Describer, so numbering restarts at 1 and an object shared by two units prints in full in both.
std::string describe_graph(RegionList* units) {
    std::vector<SymObject*> list;
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next)
        if (listed(e->object)) list.push_back(e->object);
    std::sort(list.begin(), list.end(), [](const SymObject* a, const SymObject* b) {
        if (a->kind != b->kind) return a->kind < b->kind;
        return std::strcmp(name_of(a->name), name_of(b->name)) < 0;
    });
    std::string out;
    for (SymObject* u : list) {
        Describer d;
        d.object(u, 0);
        out += d.out + "\n";
    }
    return out;
}

// Prints up to seven raw header bytes in hex, the source name, the raw name table and unit
// records, the graph as describe_graph renders it, and the byte count after it. Returns 1 when the
// file does not open or its header is refused, else 0.
int dump_object_file(const char* path, std::FILE* out) {
    std::FILE* raw = std::fopen(path, "rb");
    if (!raw) {
        std::fprintf(out, "cannot open %s\n", path);
        return 1;
    }
    unsigned char head[7] = {};
    size_t got = std::fread(head, 1, 7, raw);
    std::fprintf(out, "header:");
    for (size_t i = 0; i < got; ++i) std::fprintf(out, " %02X", head[i]);
    std::fprintf(out, "\n");
    // The size is taken now so the bytes after the graph can be reported at the end.
    std::fseek(raw, 0, SEEK_END);
    long size = std::ftell(raw);
    std::fclose(raw);

    std::string source;
    std::FILE* f = open_object_file(path, &source);
    if (!f) {
        std::fprintf(out, "invalid header\n");
        return 1;
    }
    std::fprintf(out, "source: %s\n", source.c_str());
    long names_at = std::ftell(f);
    // bscanf reads from object_stream, so it points at this file during the dump and the caller's
    // stream is put back at the end.
    std::FILE* saved = object_stream;
    object_stream = f;
    // The raw name table and unit list, then the graph through the reader.
    int32_t n;
    bscanf("%d\n", &n);
    std::fprintf(out, "names: %d\n", n);
    char buf[OBJECT_TEXT_MAX + 1];
    // Each name record is an id, then its text. A count of 0 or less prints none.
    for (int32_t i = 0; i < n && i >= 0; ++i) {
        int32_t id;
        bscanf("%d\n", &id);
        bscanf("%s\n", buf);
        std::fprintf(out, "  %d %s\n", id, buf);
    }
    int32_t units;
    bscanf("%d\n", &units);
    std::fprintf(out, "units: %d\n", units);
    for (int32_t i = 0; i < units && i >= 0; ++i) {
        int32_t v[7];
        // Each unit record is seven integers in two groups: id, name, kind, flags and payload,
        // then origin and unit.
        bscanf("%d,%d,%d,%d,%d\n", &v[0], &v[1], &v[2], &v[3], &v[4]);
        bscanf("%d,%d\n", &v[5], &v[6]);
        std::fprintf(out, "  id %d name %d kind %d flags 0x%X payload %d origin %d unit %d\n", v[0], v[1], v[2], v[3],
                     v[4], v[5], v[6]);
    }
    // Back to the name table, so read_object_graph reads the same records the loops above printed.
    std::fseek(f, names_at, SEEK_SET);
    RegionList* list = read_object_graph();
    // The position after the graph is where the code stream starts, so size minus it is that
    // stream's length.
    long code_at = std::ftell(f);
    free_name_map();
    std::fprintf(out, "graph:\n%s", describe_graph(list).c_str());
    std::fprintf(out, "code stream: %ld bytes\n", size - code_at);
    std::fclose(f);
    object_stream = saved;
    return 0;
}
