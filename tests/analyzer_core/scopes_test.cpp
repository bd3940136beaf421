/*
 * Exercises the scope stack and region lists. The tests cover declaring into the open frame,
 * duplicate-definition rules across entity, architecture and process scopes, hiding of
 * package-body declarations, use-clause visibility saved and restored around a process, kind
 * preference in region search, and the internal-error path. open_owner is the shared setup step:
 * it declares an owner, stores a new region list in the payload field that matches the owner's
 * kind, and opens a scope on that list. Later declare calls then land in that region until
 * close_scope.
 */
#include "core_fixture.h"

namespace {

SymObject* open_owner(int32_t name, int32_t kind) {
    SymObject* o = declare(name, kind);
    RegionList* r = new_region_list();
    // Entity, architecture, package and subprogram each keep their region in their own payload
    // type. Any other kind, such as KIND_PROCESS, goes through RegionPayload.
    switch (kind) {
        case KIND_ENTITY: pl<EntityPayload>(o)->region = r; break;
        case KIND_ARCHITECTURE: pl<ArchitecturePayload>(o)->region = r; break;
        case KIND_PACKAGE: pl<PackagePayload>(o)->region = r; break;
        case KIND_SUBPROGRAM: pl<SubprogramPayload>(o)->region = r; break;
        default: pl<RegionPayload>(o)->region = r; break;
    }
    // The owner is declared before its own scope opens, so its name goes into the enclosing frame.
    open_scope(r, o);
    return o;
}

}  // namespace

// Duplicate definitions: the second declaration of each case is checked.
TEST_F(CoreTest, DuplicateDefinitionRules) {
    struct Case {
        const char* what;
        int32_t first_kind;
        int32_t second_kind;
        // Each row places a first and a second declaration of x and states whether the second must
        // be rejected.
        bool second_in_process;   // second declaration inside a process of the architecture
        bool first_in_entity;     // first declaration is a port of the entity
        bool clash;
    } cases[] = {
        {"two variables in one process", KIND_VARIABLE, KIND_VARIABLE, true, false, true},
        {"signal named as an entity port", KIND_SIGNAL, KIND_SIGNAL, false, true, true},
        {"process variable named as a port", KIND_SIGNAL, KIND_VARIABLE, true, true, false},
        {"physical unit named as a signal", KIND_SIGNAL, KIND_SECONDARY_UNIT, false, false, false},
        {"two secondary units", KIND_SECONDARY_UNIT, KIND_SECONDARY_UNIT, false, false, true},
        {"primary unit after secondary", KIND_SECONDARY_UNIT, KIND_PRIMARY_UNIT, false, false, false},
        {"signal after a unit", KIND_SECONDARY_UNIT, KIND_SIGNAL, false, false, true},
        {"signal after an undefined-name placeholder", KIND_UNDEFINED, KIND_SIGNAL, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Scopes and pending messages are cleared first so each case starts empty. A distinct
        // entity name per case ("e0", "e1", ...) keeps the entities apart.
        clear_scopes();
        std::string ent_name = "e" + std::to_string(n++);
        take_messages();
        int before = errors();
        SymObject* ent = open_owner(name_id(ent_name.c_str()), KIND_ENTITY);
        int32_t x = name_id("x");
        SymObject* first = nullptr;
        // The first declaration goes into the entity frame when it is a port, into the process
        // when the second also goes there, and into the architecture otherwise.
        if (c.first_in_entity) first = declare(x, c.first_kind);
        SymObject* arch = open_owner(name_id("a"), KIND_ARCHITECTURE);
        // The entity link is set before anything is declared in the architecture, since the port
        // cases depend on it.
        pl<ArchitecturePayload>(arch)->entity = ent;
        if (!c.first_in_entity && !c.second_in_process) first = declare(x, c.first_kind);
        if (c.second_in_process) {
            open_owner(name_id("p"), KIND_PROCESS);
            if (!c.first_in_entity) first = declare(x, c.first_kind);
        }
        SymObject* second = declare(x, c.second_kind);
        // A clash must raise exactly one error with the fixed C0039 text; no clash must raise
        // none.
        EXPECT_EQ(errors() - before, c.clash ? 1 : 0) << c.what;
        auto msgs = take_messages();
        if (c.clash) {
            ASSERT_EQ(msgs.size(), 1u) << c.what;
            EXPECT_EQ(msgs[0], "Error C0039 : Duplicate definition of x.") << c.what;
        }
        // A rejected declaration is not visible; the first stays the one found.
        EXPECT_EQ(lookup_name(x), c.clash ? first : second) << c.what;
        // The second object keeps its kind even when it is rejected.
        EXPECT_EQ(second->kind, c.second_kind) << c.what;
    }
}

TEST_F(CoreTest, EntityMayShareTheNameOfALibrary) {
    int32_t work = name_id("mylib");
    // declare_unchecked enters the library without the duplicate check. An entity may reuse the
    // library's name, but a package with the same name afterwards gives exactly one error.
    declare_unchecked(work, KIND_LIBRARY);
    declare(work, KIND_ENTITY);
    EXPECT_EQ(errors(), 0);
    declare(work, KIND_PACKAGE);
    EXPECT_EQ(errors(), 1);
}

TEST_F(CoreTest, AnonymousObjectsNeverClash) {
    SymObject* a = declare(KIND_NONE, KIND_CONSTANT);
    SymObject* b = declare(KIND_NONE, KIND_CONSTANT);
    EXPECT_EQ(errors(), 0);
    int hits = 0;
    // Both anonymous constants must sit on the same bucket chain of the top frame, so neither
    // replaced the other.
    for (RegionEntry* e = scope_stack->buckets[126]; e; e = e->bucket_next)
        if (e->object == a || e->object == b) ++hits;
    EXPECT_EQ(hits, 2);
}

TEST_F(CoreTest, PackageBodyDeclarationsAreHiddenFromUsers) {
    SymObject* pkg = open_owner(name_id("pkg"), KIND_PACKAGE);
    SymObject* visible = declare(name_id("c1"), KIND_CONSTANT);
    // While hidden_declarations is set, declare marks new objects FLAG_HIDDEN. It is reset at once
    // so later declarations stay visible.
    hidden_declarations = 1;
    SymObject* hidden = declare(name_id("c2"), KIND_CONSTANT);
    hidden_declarations = 0;
    EXPECT_EQ(visible->flags & FLAG_HIDDEN, 0u);
    EXPECT_EQ(hidden->flags & FLAG_HIDDEN, FLAG_HIDDEN);
    clear_scopes();
    RegionList* r = pl<PackagePayload>(pkg)->region;
    // After clear_scopes, names are visible only through the use region. drop_hidden_entries
    // strips the hidden c2 from the region first, so the lookup finds c1 but not c2.
    drop_hidden_entries(r);
    add_use_region(r, pkg);
    EXPECT_EQ(lookup_name(name_id("c1")), visible);
    EXPECT_EQ(lookup_name(name_id("c2")), nullptr);
}

TEST_F(CoreTest, UseClauseInsideAProcessStaysLocal) {
    SymObject* unit_pkg = open_owner(name_id("p1"), KIND_PACKAGE);
    SymObject* a = declare(name_id("from_p1"), KIND_CONSTANT);
    close_scope();
    SymObject* local_pkg = open_owner(name_id("p2"), KIND_PACKAGE);
    SymObject* b = declare(name_id("from_p2"), KIND_CONSTANT);
    close_scope();

    add_use_region(pl<PackagePayload>(unit_pkg)->region, unit_pkg);  // context clause
    save_use_visibility();                                          // process start
    add_use_region(pl<PackagePayload>(local_pkg)->region, local_pkg);
    EXPECT_EQ(lookup_name(name_id("from_p2")), b);
    EXPECT_EQ(lookup_name(name_id("from_p1")), a);
    restore_use_visibility();                                       // process end
    EXPECT_EQ(lookup_name(name_id("from_p2")), nullptr);
    EXPECT_EQ(lookup_name(name_id("from_p1")), a);
}

TEST_F(CoreTest, PreferredKindInRegionSearch) {
    RegionList* r = new_region_list();
    // std_standard only serves as an owner here, so the declarations have a frame to land in.
    // declare_unchecked lets the signal share the component's name.
    open_scope(r, std_standard);
    int32_t c = name_id("c");
    SymObject* comp = declare(c, KIND_COMPONENT);
    SymObject* sig = declare_unchecked(c, KIND_SIGNAL);
    close_scope();
    // With no preference the lookup returns sig, the later declaration.
    EXPECT_EQ(find_in_region(r, c), sig);
    preferred_kind = KIND_COMPONENT;
    EXPECT_EQ(find_in_region(r, c), comp);
    preferred_kind = KIND_ENTITY;
    EXPECT_EQ(find_in_region(r, c), sig);  // none of that kind: the first named
    preferred_kind = KIND_NONE;
    EXPECT_EQ(find_in_region(r, name_id("absent")), nullptr);
}

TEST_F(CoreTest, RegionHelpers) {
    SymObject* pkg = open_owner(name_id("pkg"), KIND_PACKAGE);
    SymObject* k = declare(name_id("k"), KIND_CONSTANT);
    // region_owner_of reports pkg only while its scope is open; after close_scope it gives null.
    EXPECT_EQ(region_owner_of(k), pkg);
    EXPECT_EQ(ident_scope(pkg), current_region_list());
    // add_to_region on an open region enters the object in its frame too.
    SymObject* late = new_object();
    late->name = name_id("late");
    late->kind = KIND_CONSTANT;
    add_to_region(pl<PackagePayload>(pkg)->region, late);
    EXPECT_EQ(lookup_name(name_id("late")), late);
    close_scope();
    EXPECT_EQ(region_owner_of(k), nullptr);

    RegionList* a = new_region_list();
    RegionList* b = new_region_list();
    // k and late are also entered into two new lists. append_region_list links b's entries after
    // a's and leaves b's own head in place.
    add_to_region(a, k);
    add_to_region(b, late);
    append_region_list(a, b);
    ASSERT_NE(a->first->next, nullptr);
    EXPECT_EQ(a->first->next->object, late);
    EXPECT_EQ(b->first->object, late);
}

TEST_F(CoreTest, InternalErrorsEndTheCompile) {
    SymObject* sig = declare(name_id("s"), KIND_SIGNAL);
    // A signal owns no scope, so ident_scope reports an internal error followed by the abort
    // message and throws FatalStop. A null argument just returns null.
    EXPECT_THROW(ident_scope(sig), FatalStop);
    auto msgs = take_messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], "Error C0034 : Internal error: ident_scope");
    EXPECT_EQ(msgs[1], "Error Aborting compile");
    EXPECT_EQ(ident_scope(nullptr), nullptr);

    reset_scopes();
    // After reset_scopes, clear_scopes is itself an internal error and throws.
    EXPECT_THROW(clear_scopes(), FatalStop);
    EXPECT_EQ(take_messages().at(0), "Error C0034 : Internal error: clear_scopes");
}
