// Reader of the code stream's unit sections and statement records.
#include "elab_coderead.h"

#include "bfield.h"
#include "diag.h"
#include "objfile.h"
#include "pools.h"
#include "scopes.h"

namespace elab {

namespace {

// Counts STMT_INSTANCE records read during one read_units call; read_units clears it first and
// returns it at the end.
int g_instances = 0;
// Source file id stamped into each statement record; when it is negative, each record instead
// takes its file from the upper 16 bits of its own position word.
int32_t g_file = 0;
ElabUnit* g_new_units = nullptr;  // units of this call, newest first
// Current nesting of read_stmt calls, kept by Depth.
int g_depth = 0;

// Each read_stmt call holds one Depth; beyond 10000 nested statement lists the stream is rejected
// as an invalid object file, which stops unbounded recursion on bad input.
struct Depth {
    Depth() {
        if (++g_depth > 10000) fatal_error(Msg::C0179_INVALID_OBJECT_FILE);
    }
    ~Depth() { --g_depth; }
};

// Reads one newline-terminated decimal integer from the code stream through bscanf.
int32_t rd() {
    int32_t v;
    bscanf("%d\n", &v);
    return v;
}

// Raw pool storage sized for T; no constructor runs, so fields hold whatever pool_alloc hands back
// until they are assigned.
template <class T>
T* alloc() {
    return static_cast<T*>(pool_alloc(sizeof(T)));
}

// A leading -1 means no waveform; otherwise each element's value and after expressions are read in
// that order and appended through the tail pointer, and the list continues only while the value
// read after an element is 5.
WaveformElement* read_waveform() {
    if (rd() == -1) return nullptr;
    WaveformElement* head = nullptr;
    WaveformElement** tail = &head;
    do {
        auto* e = alloc<WaveformElement>();
        e->value = read_expr();
        e->after = read_expr();
        *tail = e;
        tail = &e->next;
    } while (rd() == 5);
    return head;
}

// Same framing as read_waveform; each element's waveform is read before its condition.
ConditionalWaveform* read_conditional_waveforms() {
    if (rd() == -1) return nullptr;
    ConditionalWaveform* head = nullptr;
    ConditionalWaveform** tail = &head;
    do {
        auto* e = alloc<ConditionalWaveform>();
        e->waveform = read_waveform();
        e->condition = read_expr();
        *tail = e;
        tail = &e->next;
    } while (rd() == 5);
    return head;
}

// Same framing; each element's waveform is read before its choices.
SelectedWaveform* read_selected_waveforms() {
    if (rd() == -1) return nullptr;
    SelectedWaveform* head = nullptr;
    SelectedWaveform** tail = &head;
    do {
        auto* e = alloc<SelectedWaveform>();
        e->waveform = read_waveform();
        e->choices = read_choices(0);
        *tail = e;
        tail = &e->next;
    } while (rd() == 5);
    return head;
}

// Gives the region list held in the payload of the six region-owning kinds; a null object, a null
// payload or any other kind gives null.
RegionList* region_of(SymObject* o) {
    if (!o || !o->payload) return nullptr;
    switch (o->kind) {
    case KIND_SUBPROGRAM: return static_cast<SubprogramPayload*>(o->payload)->region;
    case KIND_ENTITY: return static_cast<EntityPayload*>(o->payload)->region;
    case KIND_ARCHITECTURE: return static_cast<ArchitecturePayload*>(o->payload)->region;
    case KIND_PACKAGE: return static_cast<PackagePayload*>(o->payload)->region;
    case KIND_BLOCK: return static_cast<BlockPayload*>(o->payload)->region;
    case KIND_PROCESS: return static_cast<RegionPayload*>(o->payload)->region;
    default: return nullptr;
    }
}

// Reverses the object's region list in place when it has one; otherwise nothing happens.
void declaration_order(SymObject* o) {
    if (RegionList* r = region_of(o)) reverse_region_list(r);
}

// Reorders only processes listed directly in `region`; entries of nested regions are not visited.
void reverse_process_regions(RegionList* region) {
    if (!region) return;
    for (RegionEntry* e = region->first; e; e = e->next)
        if (e->object && e->object->kind == KIND_PROCESS) declaration_order(e->object);
}

// When `stmts` is null, the record keeps the empty head that new_unit made. The record goes on the
// front of g_new_units.
void push_unit(SymObject* unit, StmtRecord* stmts) {
    ElabUnit* u = new_unit(unit);
    if (stmts) u->stmts = stmts;
    u->next = g_new_units;
    g_new_units = u;
}

} // namespace

// Gives a dummy head record whose next starts the list. Each record is a kind, a position word and
// then kind-specific fields in a fixed order. Reading a field out of order would shift every later
// value in the stream.
StmtRecord* read_stmt() {
    Depth depth;
    StmtRecord* head = alloc<StmtRecord>();
    StmtRecord** tail = &head->next;
    for (;;) {
        int32_t kind = rd();
        if (kind == -1) break;
        auto* s = alloc<StmtRecord>();
        s->kind = kind;
        int32_t pos = rd();
        s->line = pos & 0xFFFF;
        s->file = g_file >= 0 ? g_file : map_name(static_cast<int32_t>(static_cast<uint32_t>(pos) >> 16));
        bool keep = true;
        switch (kind) {
        case STMT_WAIT: {
            auto* p = alloc<WaitStmt>();
            p->signals = read_operand_list();
            p->until = read_expr();
            p->timeout = read_expr();
            s->payload = p;
            break;
        }
        case STMT_ASSERT: {
            auto* p = alloc<AssertStmt>();
            p->condition = read_expr();
            p->message = read_expr();
            p->severity = read_expr();
            s->payload = p;
            break;
        }
        case STMT_REPORT: {
            auto* p = alloc<ReportStmt>();
            p->message = read_expr();
            p->severity = read_expr();
            s->payload = p;
            break;
        }
        case STMT_SIGNAL_ASSIGN: {
            auto* p = alloc<SignalAssignStmt>();
            p->delay_flags = rd();
            p->reject = read_expr();
            p->waveform = read_waveform();
            p->target = read_operand();
            s->payload = p;
            break;
        }
        case STMT_VARIABLE_ASSIGN: {
            auto* p = alloc<VariableAssignStmt>();
            p->target = read_operand();
            p->value = read_expr();
            s->payload = p;
            break;
        }
        case STMT_PROCEDURE_CALL: {
            auto* p = alloc<ProcedureCallStmt>();
            p->procedure = read_operand();
            p->actuals = read_operand_list();
            s->payload = p;
            break;
        }
        // Each branch is a condition and a nested list. Another branch follows only while the next
        // value equals STMT_IF. The payload is the first IfBranch, not a wrapper struct.
        case STMT_IF: {
            IfBranch* head_branch = nullptr;
            IfBranch** bt = &head_branch;
            do {
                auto* b = alloc<IfBranch>();
                b->condition = read_expr();
                b->stmts = read_stmt();
                *bt = b;
                bt = &b->next;
            } while (rd() == STMT_IF);
            s->payload = head_branch;
            break;
        }
        case STMT_CASE: {
            auto* p = alloc<CaseStmt>();
            p->selector = read_expr();
            p->selector_type = read_operand();
            CaseAlternative** at = &p->alternatives;
            // Alternatives are read until -1; each is its choices followed by its statement list.
            while (rd() != -1) {
                auto* a = alloc<CaseAlternative>();
                a->choices = read_choices(0);
                a->stmts = read_stmt();
                *at = a;
                at = &a->next;
            }
            s->payload = p;
            break;
        }
        case STMT_NEXT:
        case STMT_EXIT:
        case STMT_RETURN: {
            auto* p = alloc<OperandExprStmt>();
            p->operand = read_operand();
            p->expr = read_expr();
            s->payload = p;
            break;
        }
        // These kinds carry no fields beyond kind and position.
        case STMT_NULL:
        case 30:
            break;
        case STMT_PROCESS: {
            auto* p = alloc<ProcessStmt>();
            p->process = read_operand();
            // The process's declarations are reordered before its sensitivity list and body are
            // read.
            declaration_order(p->process);
            p->sensitivity = read_operand_list();
            p->stmts = read_stmt();
            s->payload = p;
            break;
        }
        case STMT_LOOP:
        case STMT_GENERATE: {
            auto* p = alloc<LoopStmt>();
            p->object = read_operand();
            p->condition = read_expr();
            p->parameter = read_operand();
            p->subtype = read_operand();
            // The range is copied only when the subtype operand is a subtype with a payload;
            // otherwise the field stays as allocated.
            if (p->subtype && p->subtype->payload && p->subtype->kind == KIND_SUBTYPE)
                p->range = static_cast<SubtypePayload*>(p->subtype->payload)->range;
            p->stmts = read_stmt();
            s->payload = p;
            break;
        }
        case STMT_BLOCK: {
            auto* p = alloc<BlockStmt>();
            p->block = read_operand();
            if (p->block && p->block->kind == KIND_BLOCK) {
                declaration_order(p->block);
                // When bit 0x20 of the block's flags is set, processes listed in the block's
                // region are reordered as well.
                if (p->block->flags & 0x20) reverse_process_regions(region_of(p->block));
            }
            p->second = read_operand();
            p->stmts = read_stmt();
            s->payload = p;
            break;
        }
        case STMT_NESTED_BODY: {
            auto* p = alloc<NestedBodyStmt>();
            p->subprogram = read_operand();
            if (p->subprogram && p->subprogram->kind == KIND_SUBPROGRAM) declaration_order(p->subprogram);
            p->stmts = read_stmt();
            s->payload = p;
            // A nested subprogram body also gets its own unit record, sharing this statement list.
            // It is pushed before the enclosing section's unit.
            if (p->subprogram) push_unit(p->subprogram, p->stmts);
            break;
        }
        case STMT_CONDITIONAL_ASSIGN: {
            auto* p = alloc<ConditionalAssignStmt>();
            p->delay_flags = rd();
            p->reject = read_expr();
            p->waveforms = read_conditional_waveforms();
            p->target = read_operand();
            s->payload = p;
            break;
        }
        case STMT_SELECTED_ASSIGN: {
            auto* p = alloc<SelectedAssignStmt>();
            p->delay_flags = rd();
            p->reject = read_expr();
            p->selector = read_expr();
            p->selector_type = read_operand();
            p->waveforms = read_selected_waveforms();
            p->target = read_operand();
            s->payload = p;
            break;
        }
        case STMT_INSTANCE: {
            ++g_instances;
            SymObject* inst = read_operand();
            ListEntry* generics = read_operand_list();
            ListEntry* ports = read_operand_list();
            if (inst && inst->kind == KIND_INSTANCE && inst->payload) {
                auto* ip = static_cast<InstancePayload*>(inst->payload);
                ip->generic_map = generics;
                ip->port_map = ports;
            }
            // The maps are stored on the instance object's payload, and the record is not linked
            // into the list, so instance statements appear in no statement list.
            keep = false;
            break;
        }
        case 34: {
            auto* p = alloc<OperandPairStmt>();
            p->first = read_operand();
            p->second = read_operand();
            p->list = read_operand_list();
            s->payload = p;
            break;
        }
        case 35: {
            auto* p = alloc<AnonymousBlockStmt>();
            p->operand = read_operand();
            // A fresh anonymous block object with a new region receives the maps; its name is read
            // from the stream after them.
            p->block = new_anonymous_object(KIND_BLOCK);
            auto* bp = static_cast<BlockPayload*>(p->block->payload);
            bp->region = new_region_list();
            bp->generic_map = read_operand_list();
            bp->port_map = read_operand_list();
            p->block->name = map_name(rd());
            s->payload = p;
            break;
        }
        default:
            fatal_error("C0034 : Internal error in read_stmt");
        }
        if (keep) {
            *tail = s;
            tail = &s->next;
        }
    }
    return head;
}

// Reads sections until SECT_END. Each section except a package end must give a unit, or the file
// is rejected.
int read_units(int32_t source_file) {
    g_instances = 0;
    g_file = source_file;
    g_new_units = nullptr;
    for (;;) {
        int32_t marker = rd();
        if (marker == SECT_END) break;
        SymObject* unit = nullptr;
        StmtRecord* stmts = nullptr;
        switch (marker) {
        case SECT_SUBPROGRAM_BODY:
            // The first value of a subprogram-body section is read and discarded.
            rd();
            unit = read_operand();
            if (unit) {
                declaration_order(unit);
                unit->flags |= FLAG_SUBPROGRAM_SECTION;
            }
            stmts = read_stmt();
            break;
        case SECT_PACKAGE_END:
            continue;
        case SECT_ENTITY:
        case SECT_ARCHITECTURE:
            unit = read_operand();
            declaration_order(unit);
            stmts = read_stmt();
            break;
        case SECT_PACKAGE:
            unit = read_operand();
            declaration_order(unit);
            break;
        case SECT_PACKAGE_BODY:
            unit = read_operand();
            break;
        default:
            fatal_error("C0034 : Internal error in read_units");
        }
        if (!unit) fatal_error(Msg::C0179_INVALID_OBJECT_FILE);
        push_unit(unit, stmts);
    }
    // The new records go behind the units already listed.
    while (g_new_units) {
        // Draining pops newest first. Sections A then B, with A holding a nested body N, leave
        // g_new_units as B, A, N and are appended in that order. Later sections therefore come
        // before earlier ones, and an outer unit comes before its nested bodies.
        ElabUnit* u = g_new_units;
        g_new_units = u->next;
        append_unit(u);
    }
    return g_instances;
}

} // namespace elab
