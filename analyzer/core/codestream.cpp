// Code stream: temporary files, building blocks and statement records.
#include "codestream.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bfield.h"
#include "diag.h"
#include "pools.h"
#include "predef.h"
#include "scopes.h"
#include "typerules.h"

// Main code stream: the kCodeFile temporary that holds the unit's records until append_code_stream
// copies it into the object stream.
std::FILE* code_stream_main = nullptr;
// Target of write_int, write_real and every record writer; it is either the main stream or the
// newest nesting stream.
std::FILE* code_stream_current = nullptr;
// Count of open nesting streams; the stream opened at level n writes to the file nesting_name
// gives for n, so this count also picks the next file name.
int nesting_level = 0;
// When nonzero, write_operand encodes every plain object as the local pair (0, id), even one whose
// origin_file is another file.
int all_local = 0;
// Optional callback run by close_nesting_stream after the nested stream is closed and before its
// file is appended.
void (*region_completeness_hook)(RegionList*) = nullptr;

namespace {

// Name of the main temporary, opened by a relative path and so created in the current working
// directory.
const char kCodeFile[] = "$$code$$.an";

// Current directory for error messages; gives an empty string when getcwd fails, for example when
// the path needs more than the 256 bytes offered.
std::string working_dir() {
    char buf[257];
    if (!getcwd(buf, 256)) return "";
    return buf;
}

// Level 0 gives "$$temp0.an" and level 1 "$$temp1.an"; the same level must be used to create a
// file and later to append it.
void nesting_name(char* buf, size_t n, int level) { std::snprintf(buf, n, "$$temp%d.an", level); }

// Appends the whole file `name` to `out`, then deletes it.
void append_file(const char* name, std::FILE* out) {
    std::FILE* in = std::fopen(name, "rb");
    if (!in) fatal_error(Msg::C0137_CANNOT_OPEN_TEMPORARY_FILE);
    // One static 1024-byte buffer is reused across calls; copying runs block by block until fread
    // returns 0.
    static char block[1024];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) {
        if (!out || std::fwrite(block, 1, n, out) != n) {
            std::fclose(in);
            fatal_error(Msg::C0144_ERROR_WRITING_OBJECT_FILE);
        }
    }
    std::fclose(in);
    // The temporary is deleted only after a full copy; a failed open or write leaves through
    // fatal_error before this point.
    std::remove(name);
}


// Encodes an anonymous constant by value: marker 16, value kind, type operand, then the data for
// that kind; kinds not listed write nothing after the type.
void write_inline_value(SymObject* obj) {
    auto* v = pl<ValueRec>(obj);
    write_int(16);
    write_int(v->value_kind);
    write_operand(v->type);
    switch (v->value_kind) {
        case VALUE_INTEGER: write_int(v->int_value); break;
        case VALUE_TIME:
        case VALUE_REAL: write_real(v->real_value); break;
        case VALUE_STRING: bprintf(code_stream_current, "%s\n", v->text ? v->text : ""); break;
        case VALUE_REAL_ARRAY:
        case VALUE_TIME_ARRAY: {
            // A negative element count is written as 0 and no elements follow; null element
            // storage writes a zero for each of the n slots.
            int32_t n = v->int_value < 0 ? 0 : v->int_value;
            bprintf(code_stream_current, "%l\n", n);
            for (int32_t i = 0; i < n; ++i) write_real(v->real_elements ? v->real_elements[i] : 0.0);
            break;
        }
        case VALUE_INTEGER_ARRAY: {
            int32_t n = v->int_value < 0 ? 0 : v->int_value;
            bprintf(code_stream_current, "%l\n", n);
            for (int32_t i = 0; i < n; ++i) write_int(v->int_elements ? v->int_elements[i] : 0);
            break;
        }
        default: break;
    }
}

// Marker 34, association kind, the formal name (0 without a formal designator), the formal's
// function operand only when that name is nonzero, then the actual and its type for the object,
// conversion and expression kinds.
void write_association(SymObject* obj) {
    auto* a = pl<AssociationPayload>(obj);
    write_int(34);
    write_int(a->association_kind);
    int32_t formal = a->formal_designator ? a->formal_designator->name : 0;
    write_int(formal);
    if (formal) write_operand(a->formal_designator->function);
    switch (a->association_kind) {
        case ASSOC_OBJECT:
            write_operand(a->actual_object);
            write_operand(a->type);
            break;
        case ASSOC_FORMAL_CONVERSION:
        case ASSOC_EXPRESSION:
            write_expr(a->actual_expression);
            write_operand(a->type);
            break;
        default: break;
    }
}

void write_aggregate(SymObject* obj) {
    auto* a = pl<AggregatePayload>(obj);
    write_int(35);
    write_operand(a->type);
    for (AggregateElement* e = a->aggregate_elements; e; e = e->next) {
        if (e->expr) {
            write_expr(e->expr);
        } else {
            // An element without an expression is written as op 0, negate 0 and a null leaf
            // operand (-1), the same words write_expr gives for a leaf node with no object.
            write_int(0);
            write_int(0);
            write_int(-1);
        }
        write_choices(e->choices);
    }
    // A -1 in the place where the next element's expression op would start closes the element
    // list.
    write_int(-1);
}

} // namespace

// Both write to code_stream_current, so they follow whichever stream open_nesting_stream or
// close_nesting_stream selected last.
void write_int(int32_t v) { bprintf(code_stream_current, "%d\n", v); }
void write_real(double v) { bprintf(code_stream_current, "%f\n", v); }

// Must run before any record writer; a failed create is fatal and the message gives the directory
// and the file name.
void open_code_stream() {
    code_stream_main = std::fopen(kCodeFile, "wb");
    if (!code_stream_main)
        fatal_error(msg_format(Msg::C0136_CANNOT_CREATE_TEMPORARY_FILE_N, working_dir().c_str(), '/', kCodeFile).c_str());
    code_stream_current = code_stream_main;
}

// Points writes back at the main stream without closing a nesting stream; nesting_level is left
// unchanged.
void select_code_stream() { code_stream_current = code_stream_main; }

void declarative_part_done() {}

// The file is created for the current level before the count rises, so the first nesting stream is
// level 0 and nesting_level becomes 1.
void open_nesting_stream() {
    char name[64];
    nesting_name(name, sizeof name, nesting_level);
    std::FILE* f = std::fopen(name, "wb");
    if (!f)
        fatal_error(msg_format(Msg::C0136_COULD_NOT_CREATE_TEMPORARY_FILE_N, working_dir().c_str(), '/', name).c_str());
    code_stream_current = f;
    ++nesting_level;
}

// Undoes the last open_nesting_stream: closes it, returns to the main stream, runs the hook, then
// appends that level's file to the main stream and deletes it, so nested records land in the main
// stream in the order their streams close.
void close_nesting_stream(RegionList* region) {
    // With no open nesting stream this returns at once, so an unmatched close neither runs the
    // hook nor appends anything.
    if (nesting_level <= 0) return;
    --nesting_level;
    if (code_stream_current && code_stream_current != code_stream_main) std::fclose(code_stream_current);
    code_stream_current = code_stream_main;
    // The hook runs while code_stream_current is the main stream, so anything it writes comes
    // before the nested records in the main stream.
    if (region && region_completeness_hook) region_completeness_hook(region);
    char name[64];
    nesting_name(name, sizeof name, nesting_level);
    append_file(name, code_stream_main);
}

// Ends the unit: SECT_END goes to the main stream, which is closed and copied into object_stream;
// afterwards both stream pointers are null, so any further record write is fatal through put's
// null check.
void append_code_stream() {
    write_int(SECT_END);
    if (code_stream_main) std::fclose(code_stream_main);
    code_stream_main = nullptr;
    code_stream_current = nullptr;
    append_file(kCodeFile, object_stream);
}

// Closes the current and main streams, removes the level files from nesting_level down to 0 and
// the two fixed names, then resets the level to 0.
void remove_code_streams() {
    if (code_stream_current && code_stream_current != code_stream_main) std::fclose(code_stream_current);
    if (code_stream_main) std::fclose(code_stream_main);
    code_stream_current = code_stream_main = nullptr;
    char name[64];
    for (int level = nesting_level; level >= 0; --level) {
        nesting_name(name, sizeof name, level);
        std::remove(name);
    }
    std::remove("$$temp$$.an");
    std::remove(kCodeFile);
    nesting_level = 0;
}

// Operand encoding: null is -1; associations, aggregates, calls and name forms get their own
// markers; anonymous constants and enum literals are written by value; other objects become a
// local pair (0, id) or a foreign reference (32, name, file, unit, overload index).
void write_operand(SymObject* obj) {
    if (!obj) {
        write_int(-1);
        return;
    }
    switch (obj->kind) {
        case KIND_ASSOCIATION: write_association(obj); return;
        case KIND_AGGREGATE: write_aggregate(obj); return;
        case KIND_CALL: {
            auto* c = pl<CallPayload>(obj);
            write_int(36);
            write_operand(c->callee);
            write_operand_list(c->arguments);
            return;
        }
        case KIND_SELECTED_NAME: {
            auto* s = pl<SelectedNamePayload>(obj);
            // A selected name whose prefix denotes a unit is replaced by the suffix's declaration
            // in that unit's region, so no marker 21 record is written for it.
            SymObject* d = denoted_object(s->prefix);
            if (is_unit_kind(d)) {
                write_operand(find_in_region(ident_scope(d), s->suffix));
                return;
            }
            write_int(21);
            // The suffix name is written only when FLAG_NAMED_SUFFIX is set; otherwise the word is
            // -1.
            write_int((obj->flags & FLAG_NAMED_SUFFIX) ? s->suffix : -1);
            write_operand(s->prefix);
            return;
        }
        case KIND_INDEXED_NAME: {
            auto* x = pl<IndexedNamePayload>(obj);
            write_int(22);
            write_operand(x->prefix);
            for (IndexNode* i = x->indexes; i; i = i->next) write_expr(i->expr);
            write_int(-1);
            return;
        }
        case KIND_SLICE_NAME: {
            auto* x = pl<SliceNamePayload>(obj);
            write_int(23);
            write_operand(x->prefix);
            dump_range(x->range);
            return;
        }
        case KIND_ATTRIBUTE_NAME: {
            auto* x = pl<AttributeNamePayload>(obj);
            write_int(24);
            write_operand(x->prefix);
            write_operand(x->attribute);
            write_expr(x->parameter);
            return;
        }
        case KIND_ENUM_LITERAL:
        case KIND_CONSTANT:
            // Only anonymous ones (name equal to KIND_NONE) are written inline; named constants
            // and literals fall through to the reference encoding below.
            if (obj->name == KIND_NONE) {
                write_inline_value(obj);
                return;
            }
            break;
        default: break;
    }
    // Objects of this file (origin_file 0), and every object while all_local is set, are written
    // by id.
    if (all_local || obj->origin_file == 0) {
        write_int(0);
        write_int(obj->id);
        return;
    }
    if (obj->name == KIND_NONE) {
        // An anonymous object of another file is copied into this unit.
        auto* copy = static_cast<SymObject*>(node_alloc(sizeof(SymObject)));
        *copy = *obj;
        // The payload is cloned and the copy marked local, then entered in the current scope so
        // that its id belongs to this unit; each call makes a new copy.
        clone_payload(copy);
        copy->origin_file = 0;
        insert_current_scope(copy);
        write_int(0);
        write_int(copy->id);
        return;
    }
    write_int(32);
    write_int(obj->name);
    write_int(obj->origin_file);
    write_int(obj->unit_name);
    // The overload index tells homographs of one name apart; an object that is not a subprogram
    // writes 0.
    write_int(obj->kind == KIND_SUBPROGRAM ? pl<SubprogramPayload>(obj)->overload_index : 0);
}

void write_operand_list(ListEntry* list) {
    for (; list; list = list->next) write_operand(list->object);
    write_int(-1);
}

// Prefix order: op and negate, then the left and right subtrees for an operator or the leaf
// operand for OP_LEAF; a null subtree is a single -1.
void write_expr(ExprNode* tree) {
    if (!tree) {
        write_int(-1);
        return;
    }
    write_int(tree->op);
    write_int(tree->negate);
    if (tree->op != OP_LEAF) {
        write_expr(tree->left);
        write_expr(tree->right);
    } else {
        write_operand(tree->leaf);
    }
}

void dump_range(RangeRec* r) {
    // A null range or an unknown range kind is an internal error; the check runs before any word
    // is written, so no partial range record is emitted.
    if (!r) fatal_error(Msg::C0034_INTERNAL_ERROR_DUMP_RANGE);
    switch (r->range_kind) {
        case RANGE_INTEGER:
        case RANGE_TIME:
        case RANGE_REAL:
        case RANGE_REAL_EXPR:
        case RANGE_EXPR: break;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_DUMP_RANGE);
    }
    // Type, direction and kind come first, then the bounds in the form the kind selects: two ints,
    // two reals, two reals plus two expressions, or two expressions.
    write_operand(r->type);
    write_expr(r->direction);
    write_int(r->range_kind);
    switch (r->range_kind) {
        case RANGE_INTEGER:
            write_int(r->left_int);
            write_int(r->right_int);
            break;
        case RANGE_TIME:
        case RANGE_REAL:
            write_real(r->left_real);
            write_real(r->right_real);
            break;
        case RANGE_REAL_EXPR:
            write_real(r->left_real);
            write_real(r->right_real);
            write_expr(r->left_expr);
            write_expr(r->right_expr);
            break;
        default:
            write_expr(r->left_expr);
            write_expr(r->right_expr);
            break;
    }
}

// Each choice is its kind followed by its body; CHOICE_OTHERS and unknown kinds write only the
// kind, and -1 ends the list.
void write_choices(ChoiceRec* c) {
    for (; c; c = c->next) {
        write_int(c->kind);
        switch (c->kind) {
            case CHOICE_NAME: write_operand(c->name); break;
            case CHOICE_RANGE: dump_range(c->range); break;
            case CHOICE_EXPR: write_expr(c->expr); break;
            default: break;
        }
    }
    write_int(-1);
}

void write_waveform(WaveformElement* w) {
    for (; w; w = w->next) {
        write_int(STMT_WAVEFORM_ELEMENT);
        write_expr(w->value);
        write_expr(w->after);
    }
    write_int(-1);
}

// The line is clamped into 0..65535; for example 70000 is written as 65535 and -3 as 0.
void write_stmt_header(int32_t marker, int line) {
    if (line < 0) line = 0;
    if (line > 0xFFFF) line = 0xFFFF;
    write_int(marker);
    write_int(line);
}

void write_list_end() { write_int(-1); }

void write_wait_stmt(int line, ListEntry* signals, ExprNode* until, ExprNode* timeout) {
    write_stmt_header(STMT_WAIT, line);
    write_operand_list(signals);
    write_expr(until);
    write_expr(timeout);
}

void write_assert_stmt(int line, ExprNode* condition, ExprNode* report, ExprNode* severity) {
    write_stmt_header(STMT_ASSERT, line);
    write_expr(condition);
    // A missing report or severity expression is replaced by the shared predefined default, so the
    // record keeps its three expression slots.
    write_expr(report ? report : default_report_expr);
    write_expr(severity ? severity : default_severity_expr);
}

void write_report_stmt(int line, ExprNode* message, ExprNode* severity) {
    write_stmt_header(STMT_REPORT, line);
    write_expr(message);
    write_expr(severity ? severity : default_report_severity_expr);
}

void write_signal_assign_stmt(int line, int32_t delay_flags, WaveformElement* waveform, SymObject* target) {
    write_stmt_header(STMT_SIGNAL_ASSIGN, line);
    write_int(delay_flags);
    // A fixed -1 word follows the delay flags here and also in the conditional and selected
    // assignment records.
    write_int(-1);
    write_waveform(waveform);
    write_operand(target);
}

void write_variable_assign_stmt(int line, SymObject* target, ExprNode* value) {
    write_stmt_header(STMT_VARIABLE_ASSIGN, line);
    write_operand(target);
    write_expr(value);
}

void write_procedure_call_stmt(int line, SymObject* procedure, ListEntry* actuals) {
    write_stmt_header(STMT_PROCEDURE_CALL, line);
    write_operand(procedure);
    write_operand_list(actuals);
}

void write_next_exit_stmt(int32_t marker, int line, SymObject* loop, ExprNode* condition) {
    write_stmt_header(marker, line);
    write_operand(loop);
    write_expr(condition);
}

void write_return_stmt(int line, SymObject* type, ExprNode* value) {
    write_stmt_header(STMT_RETURN, line);
    write_operand(type);
    write_expr(value);
}

void write_null_stmt(int line) { write_stmt_header(STMT_NULL, line); }

// This record has no source line: its second word is always 0.
void write_instance_stmt(SymObject* instance, ListEntry* generic_map, ListEntry* port_map) {
    write_int(STMT_INSTANCE);
    write_int(0);
    write_operand(instance);
    write_operand_list(generic_map);
    write_operand_list(port_map);
}

void write_process_head(int line, SymObject* process, ListEntry* sensitivity) {
    write_stmt_header(STMT_PROCESS, line);
    write_operand(process);
    write_operand_list(sensitivity);
}

// The scheme always fills three slots: with a parameter, -1 then the parameter and its range
// subtype; without one, the condition (a single -1 when null) then two -1 words.
static void write_scheme(ExprNode* condition, SymObject* parameter, SymObject* range_subtype) {
    if (parameter) {
        write_int(-1);
        write_operand(parameter);
        write_operand(range_subtype);
    } else {
        write_expr(condition);
        write_int(-1);
        write_int(-1);
    }
}

void write_loop_head(int line, SymObject* loop, ExprNode* condition, SymObject* parameter, SymObject* range_subtype) {
    write_stmt_header(STMT_LOOP, line);
    write_operand(loop);
    write_scheme(condition, parameter, range_subtype);
}

void write_generate_head(int line, SymObject* generate, ExprNode* condition, SymObject* parameter,
                         SymObject* range_subtype) {
    write_stmt_header(STMT_GENERATE, line);
    write_operand(generate);
    write_scheme(condition, parameter, range_subtype);
}

void write_block_head(int line, SymObject* block) {
    write_stmt_header(STMT_BLOCK, line);
    write_operand(block);
    write_int(-1);
}

void write_conditional_assign_stmt(int line, int32_t delay_flags, ConditionalWaveform* waveforms, SymObject* target) {
    write_stmt_header(STMT_CONDITIONAL_ASSIGN, line);
    write_int(delay_flags);
    write_int(-1);
    // Each conditional waveform is written as 5, its waveform with its own closing -1, then the
    // condition, which is -1 for a final waveform without a condition.
    for (ConditionalWaveform* w = waveforms; w; w = w->next) {
        write_int(STMT_WAVEFORM_ELEMENT);
        write_waveform(w->waveform);
        write_expr(w->condition);
    }
    write_int(-1);
    write_operand(target);
}

void write_selected_assign_stmt(int line, int32_t delay_flags, ExprNode* selector, SymObject* selector_type,
                                SelectedWaveform* waveforms, SymObject* target) {
    write_stmt_header(STMT_SELECTED_ASSIGN, line);
    write_int(delay_flags);
    write_int(-1);
    write_expr(selector);
    write_operand(selector_type);
    // Selected alternatives use the same 5 prefix, followed by the waveform and its -1-terminated
    // choice list.
    for (SelectedWaveform* w = waveforms; w; w = w->next) {
        write_int(STMT_WAVEFORM_ELEMENT);
        write_waveform(w->waveform);
        write_choices(w->choices);
    }
    write_int(-1);
    write_operand(target);
}
