// Regions, scope frames, use visibility and declarations.
#include "scopes.h"

#include <string>

#include "diag.h"
#include "names.h"
#include "pools.h"

// Keeps three stacks of scope frames: the open scopes, the use-visible regions and an auxiliary
// stack. Each frame pairs a region list with its owner and a 1024-bucket index keyed on the low
// ten bits of the name id. Regions are pool-allocated singly linked lists with the newest entry
// first. A frame rebuilds its buckets from the list when it is pushed, and scope_insert keeps list
// and buckets in step after that. declare checks the top frame, and an enclosing entity frame, for
// a clash before inserting, while saved use-visibility marks let a caller drop use frames pushed
// after a point.
ScopeFrame* scope_stack = nullptr;
ScopeFrame* use_chain = nullptr;
ScopeFrame* aux_stack = nullptr;
// While nonzero, declare and declare_unchecked set FLAG_HIDDEN on every object they insert.
int hidden_declarations = 0;
// When not KIND_NONE, find_in_region returns a same-name entry of this kind in preference to a
// newer entry of another kind.
int32_t preferred_kind = KIND_NONE;

namespace {

// One saved use_chain head; the saves form a stack, newest first, so save and restore calls nest.
struct SavedVisibility {
    ScopeFrame* head;
    SavedVisibility* next;
};
SavedVisibility* saved_visibility = nullptr;

RegionEntry* new_entry(SymObject* obj) {
    auto* e = static_cast<RegionEntry*>(pool_alloc(sizeof(RegionEntry)));
    e->object = obj;
    return e;
}

// Heap-allocated and value-initialised, so every bucket and outer start null; callers must
// rehash_scope before the buckets are used, and the close and pop functions delete it.
ScopeFrame* new_frame(RegionList* list, SymObject* owner) {
    auto* f = new ScopeFrame{};
    f->region = list;
    f->owner = owner;
    return f;
}

} // namespace

RegionList* new_region_list() { return static_cast<RegionList*>(pool_alloc(sizeof(RegionList))); }

// Splices b's entries onto a's tail without copying, so both lists then reach the same entries
// from b's first onward. A null a or b, or an empty b, leaves a unchanged.
RegionList* append_region_list(RegionList* a, RegionList* b) {
    if (!a || !b || !b->first) return a;
    if (!a->first) {
        a->first = b->first;
        return a;
    }
    RegionEntry* e = a->first;
    while (e->next) e = e->next;
    e->next = b->first;
    return a;
}

// Only the scope stack is searched, innermost first. If the list is open there, the insert goes
// through that frame so its buckets see the object; otherwise the object is just prepended to the
// list.
void add_to_region(RegionList* list, SymObject* obj) {
    if (!list) return;
    for (ScopeFrame* f = scope_stack; f; f = f->outer) {
        if (f->region == list) {
            scope_insert(f, obj);
            return;
        }
    }
    RegionEntry* e = new_entry(obj);
    e->next = list->first;
    list->first = e;
}

// Unlinks hidden entries in place through a pointer to the current link, so the head is removed
// the same way as any other entry. Entries with a null object stay, and bucket chains of a frame
// holding this list are not touched.
void drop_hidden_entries(RegionList* list) {
    if (!list) return;
    RegionEntry** link = &list->first;
    while (*link) {
        RegionEntry* e = *link;
        if (e->object && (e->object->flags & FLAG_HIDDEN))
            *link = e->next;
        else
            link = &e->next;
    }
}

// Example: with the list newest-first [signal X, constant X], a preferred_kind of KIND_CONSTANT
// returns the constant, and KIND_VARIABLE falls back to the signal, the newest same-name entry.
SymObject* find_in_region(RegionList* list, int32_t name) {
    if (!list) return nullptr;
    SymObject* first = nullptr;
    for (RegionEntry* e = list->first; e; e = e->next) {
        SymObject* o = e->object;
        if (!o || o->name != name) continue;
        if (preferred_kind == KIND_NONE) return o;
        if (o->kind == preferred_kind) return o;
        if (!first) first = o;
    }
    return first;
}

static bool region_holds(const RegionList* list, const SymObject* obj) {
    if (!list) return false;
    for (RegionEntry* e = list->first; e; e = e->next)
        if (e->object == obj) return true;
    return false;
}

// Matches by identity: the first frame holding the object, innermost scope first and then newest
// use frame, gives the owner. The aux stack is not searched.
SymObject* region_owner_of(const SymObject* obj) {
    for (ScopeFrame* f = scope_stack; f; f = f->outer)
        if (region_holds(f->region, obj)) return f->owner;
    for (ScopeFrame* f = use_chain; f; f = f->outer)
        if (region_holds(f->region, obj)) return f->owner;
    return nullptr;
}

RegionList* ident_scope(const SymObject* obj) {
    if (!obj) return nullptr;
    switch (obj->kind) {
        case KIND_COMPONENT: return pl<ComponentPayload>(obj)->region;
        case KIND_ENTITY: return pl<EntityPayload>(obj)->region;
        // Generate statements, processes and libraries share the RegionPayload layout.
        case KIND_GENERATE:
        case KIND_PROCESS:
        case KIND_LIBRARY: return pl<RegionPayload>(obj)->region;
        case KIND_PACKAGE: return pl<PackagePayload>(obj)->region;
        case KIND_LOOP: return pl<LoopPayload>(obj)->region;
        case KIND_SUBPROGRAM: return pl<SubprogramPayload>(obj)->region;
        case KIND_ARCHITECTURE: return pl<ArchitecturePayload>(obj)->region;
        case KIND_BLOCK: return pl<BlockPayload>(obj)->region;
        default: fatal_error(Msg::C0034_INTERNAL_ERROR_IDENT_SCOPE);
    }
}

void reverse_region_list(RegionList* list) {
    if (!list) return;
    RegionEntry* prev = nullptr;
    RegionEntry* e = list->first;
    while (e) {
        RegionEntry* next = e->next;
        e->next = prev;
        prev = e;
        e = next;
    }
    list->first = prev;
}

// bucket_next lives in the entry itself, so rebuilding relinks chains for every frame that holds
// the same list. Walking newest-first and pushing each entry leaves each bucket oldest-first: list
// [c, b, a] in one bucket gives chain a, b, c. Name 1030 falls in bucket 6.
void rehash_scope(ScopeFrame* frame) {
    for (auto& b : frame->buckets) b = nullptr;
    if (!frame->region) return;
    for (RegionEntry* e = frame->region->first; e; e = e->next) {
        if (!e->object) continue;
        RegionEntry*& head = frame->buckets[scope_bucket(e->object->name)];
        e->bucket_next = head;
        head = e;
    }
}

// A null list gets a fresh empty region, so the new frame always has a region for scope_insert.
void open_scope(RegionList* list, SymObject* owner) {
    ScopeFrame* f = new_frame(list ? list : new_region_list(), owner);
    rehash_scope(f);
    f->outer = scope_stack;
    scope_stack = f;
}

// Only the frame is freed; its region and entries stay reachable through the owner's payload.
void close_scope() {
    ScopeFrame* f = scope_stack;
    if (!f) return;
    scope_stack = f->outer;
    delete f;
}

RegionList* current_region_list() { return scope_stack ? scope_stack->region : nullptr; }

void current_scope_info(RegionList** region, SymObject** owner) {
    if (region) *region = scope_stack ? scope_stack->region : nullptr;
    if (owner) *owner = scope_stack ? scope_stack->owner : nullptr;
}

// The frame's region must be non-null. The new entry heads both the region list and its bucket
// chain.
void scope_insert(ScopeFrame* frame, SymObject* obj) {
    RegionEntry* e = new_entry(obj);
    e->next = frame->region->first;
    frame->region->first = e;
    RegionEntry*& head = frame->buckets[scope_bucket(obj->name)];
    e->bucket_next = head;
    head = e;
}

void insert_current_scope(SymObject* obj) {
    if (!scope_stack) fatal_error((std::string(msg_text(Msg::C0034_INTERNAL_ERROR_2)) + "insert_current_scope").c_str());
    scope_insert(scope_stack, obj);
}

// Pops every use frame, then scope frames from the top until one has no owner; it is fatal if no
// frame is left.
void clear_scopes() {
    while (use_chain) pop_use_region();
    while (scope_stack && scope_stack->owner) close_scope();
    if (!scope_stack) fatal_error(Msg::C0034_INTERNAL_ERROR_CLEAR_SCOPES);
}

ScopeFrame* outermost_scope() {
    ScopeFrame* f = scope_stack;
    while (f && f->outer) f = f->outer;
    return f;
}

// A null list pushes nothing, so no matching pop_use_region is due for it.
void add_use_region(RegionList* list, SymObject* owner) {
    if (!list) return;
    ScopeFrame* f = new_frame(list, owner);
    rehash_scope(f);
    f->outer = use_chain;
    use_chain = f;
}

void pop_use_region() {
    ScopeFrame* f = use_chain;
    if (!f) return;
    use_chain = f->outer;
    // A saved chain head that is popped no longer exists: later restores
    // fall back to the frame below it.
    for (SavedVisibility* s = saved_visibility; s; s = s->next)
        if (s->head == f) s->head = f->outer;
    delete f;
}

void save_use_visibility() {
    auto* s = new SavedVisibility{use_chain, saved_visibility};
    saved_visibility = s;
}

void restore_use_visibility() {
    SavedVisibility* s = saved_visibility;
    if (!s) return;
    saved_visibility = s->next;
    // Frames pushed since the save are dropped.
    bool reachable = false;
    for (ScopeFrame* f = use_chain; f; f = f->outer)
        if (f == s->head) reachable = true;
    // Pops only while the saved head is still on the chain, or was null, in which case every use
    // frame is popped; otherwise the chain stays as it is.
    if (reachable || !s->head) {
        while (use_chain != s->head) pop_use_region();
    }
    delete s;
}

// Unlike open_scope, a null list is kept as it is; rehash_scope then leaves every bucket empty.
void open_aux_scope(RegionList* list, SymObject* owner) {
    ScopeFrame* f = new_frame(list, owner);
    rehash_scope(f);
    f->outer = aux_stack;
    aux_stack = f;
}

void close_aux_scope() {
    ScopeFrame* f = aux_stack;
    if (!f) return;
    aux_stack = f->outer;
    delete f;
}

// Makes the object with its id and payload but inserts it nowhere.
static SymObject* make_declared(int32_t name, int32_t kind) {
    SymObject* obj = new_object();
    obj->name = name;
    obj->kind = kind;
    alloc_payload(obj);
    return obj;
}

SymObject* declare(int32_t name, int32_t kind) {
    // A placeholder left by an undefined name (a record aggregate's element
    // choice, say) never clashes with a later declaration of that name.
    auto clashes = [name](const SymObject* o) { return o && o->name == name && o->kind != KIND_UNDEFINED; };
    SymObject* clash = nullptr;
    // Anonymous names (KIND_NONE) skip the search. The whole bucket is scanned and the last clash
    // in chain order is kept; an outer frame owned by an entity also counts.
    if (name != KIND_NONE && scope_stack) {
        for (RegionEntry* e = scope_stack->buckets[scope_bucket(name)]; e; e = e->bucket_next)
            if (clashes(e->object)) clash = e->object;
        ScopeFrame* outer = scope_stack->outer;
        if (!clash && outer && outer->owner && outer->owner->kind == KIND_ENTITY) {
            for (RegionEntry* e = outer->buckets[scope_bucket(name)]; e; e = e->bucket_next)
                if (clashes(e->object)) clash = e->object;
        }
    }
    // Example: a secondary unit ns where a constant ns exists is accepted, but one where a
    // secondary unit ns exists is reported. An entity may also share a library's name.
    bool accepted = !clash || name == KIND_NONE ||
                    (kind == KIND_ENTITY && clash->kind == KIND_LIBRARY) ||
                    ((kind == KIND_SECONDARY_UNIT || kind == KIND_PRIMARY_UNIT) && clash->kind != kind);
    // The object is made even when it is rejected, so callers always get one. A rejected object is
    // in no scope and never flagged hidden.
    SymObject* obj = make_declared(name, kind);
    if (accepted) {
        insert_current_scope(obj);
        if (hidden_declarations) obj->flags |= FLAG_HIDDEN;
    } else {
        report_error_msg(msg_format(Msg::C0039_DUPLICATE_DEFINITION_OF, name_of(name)).c_str());
    }
    return obj;
}

SymObject* declare_unchecked(int32_t name, int32_t kind) {
    SymObject* obj = make_declared(name, kind);
    insert_current_scope(obj);
    if (hidden_declarations) obj->flags |= FLAG_HIDDEN;
    return obj;
}

// Use frames are popped before the saved marks are freed, because pop_use_region still walks those
// marks. Also restores both globals to their defaults.
void reset_scopes() {
    while (use_chain) pop_use_region();
    while (scope_stack) close_scope();
    while (aux_stack) close_aux_scope();
    while (saved_visibility) {
        SavedVisibility* s = saved_visibility;
        saved_visibility = s->next;
        delete s;
    }
    hidden_declarations = 0;
    preferred_kind = KIND_NONE;
}
