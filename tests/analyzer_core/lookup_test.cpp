/*
 * Tests name lookup and overload resolution over scopes built by hand. The helpers declare owners
 * with their own region and open a scope on it, declare functions with one IN parameter x, and
 * bring STANDARD in through a use clause. Cases cover hiding across nested scopes and use clauses,
 * overloaded literals chosen by the type-context stack, preferred kinds, undefined names, and
 * calls with positional and named actuals. Further cases cover file read/write checks in both
 * language modes, signatures, homographs, pure-function access, attributes and configuration
 * specifications. Before checking messages, tests call take_messages to drop earlier output.
 */
#include "core_fixture.h"
#include "pools.h"

namespace {

// Stores the new region in the payload field for the owner's kind and opens a scope on it; that
// scope stays innermost until the caller calls close_scope.
SymObject* owner_with_region(int32_t name, int32_t kind) {
    SymObject* o = declare(name, kind);
    RegionList* r = new_region_list();
    switch (kind) {
        case KIND_PACKAGE: pl<PackagePayload>(o)->region = r; break;
        case KIND_SUBPROGRAM: pl<SubprogramPayload>(o)->region = r; break;
        case KIND_ARCHITECTURE: pl<ArchitecturePayload>(o)->region = r; break;
        case KIND_ENTITY: pl<EntityPayload>(o)->region = r; break;
        default: pl<RegionPayload>(o)->region = r; break;
    }
    open_scope(r, o);
    return o;
}

RegionList* region_of(SymObject* o) { return ident_scope(o); }

// A function `name` (x : param) return result, declared in the current scope.
SymObject* function(int32_t name, SymObject* param, SymObject* result) {
    // Several tests call this twice with the same name and expect both declarations to be found as
    // overloads.
    SymObject* f = declare_unchecked(name, KIND_SUBPROGRAM);
    auto* p = pl<SubprogramPayload>(f);
    p->return_type = result;
    p->region = new_region_list();
    open_scope(p->region, f);
    // x is declared inside the function's own region. The scope is then closed, so later
    // declarations go back to the caller's scope.
    SymObject* x = declare(name_id("x"), KIND_VARIABLE);
    x->flags = FLAG_INTERFACE | MODE_IN;
    pl<VariablePayload>(x)->type = param;
    close_scope();
    // The parameter list is built apart from the region and holds only x.
    auto* e = static_cast<ListEntry*>(xmalloc(sizeof(ListEntry)));
    e->object = x;
    p->parameters = e;
    return f;
}

void use_standard() { add_use_region(pl<PackagePayload>(std_standard)->region, std_standard); }

}  // namespace

TEST_F(CoreTest, VisibilityOrder) {
    int32_t s = name_id("s");
    owner_with_region(name_id("arch"), KIND_ARCHITECTURE);
    SymObject* sig = var(s, std_bit, KIND_SIGNAL);
    owner_with_region(name_id("proc"), KIND_PROCESS);
    SymObject* local = var(s, std_integer);
    EXPECT_EQ(lookup_name(s), local);  // a local variable hides the signal
    // Closing the process scope removes the variable from view.
    close_scope();
    EXPECT_EQ(lookup_name(s), sig);    // found again after the process
    clear_scopes();

    // A scope declaration beats a used package; the last use clause is searched first.
    int32_t k = name_id("k");
    SymObject* p1 = owner_with_region(name_id("p1"), KIND_PACKAGE);
    SymObject* k1 = declare(k, KIND_CONSTANT);
    close_scope();
    SymObject* p2 = owner_with_region(name_id("p2"), KIND_PACKAGE);
    SymObject* k2 = declare(k, KIND_CONSTANT);
    close_scope();
    add_use_region(region_of(p1), p1);
    add_use_region(region_of(p2), p2);
    EXPECT_EQ(lookup_name(k), k2);
    owner_with_region(name_id("e"), KIND_ENTITY);
    SymObject* mine = declare(k, KIND_CONSTANT);
    EXPECT_EQ(lookup_name(k), mine);
    close_scope();
    // After the last use is popped only p1 remains, so both the normal and the library-level
    // lookup give k1.
    pop_use_region();
    EXPECT_EQ(lookup_name(k), k1);
    EXPECT_EQ(lookup_library_level(k), k1);
}

TEST_F(CoreTest, OverloadedLiteralResolvesByTypeContext) {
    use_standard();
    SymObject* bit0 = nullptr;
    SymObject* char0 = nullptr;
    // lookup_start and lookup_next walk each visible declaration of the name until null. The loop
    // keeps the one typed BIT and the one typed CHARACTER.
    lookup_start(182);
    while (SymObject* c = lookup_next(182)) {
        if (pl<ValueRec>(c)->type == std_bit) bit0 = c;
        if (pl<ValueRec>(c)->type == std_character) char0 = c;
    }
    ASSERT_NE(bit0, nullptr);
    ASSERT_NE(char0, nullptr);
    // The first declaration in walk order is what lookup returns with an empty type context.
    lookup_start(182);
    SymObject* first = lookup_next(182);

    struct Case {
        SymObject* context;   // null: empty stack
        SymObject* expected;
    } cases[] = {{std_bit, bit0}, {std_character, char0}, {nullptr, first}};
    for (const Case& c : cases) {
        if (c.context) push_type_context(c.context);
        EXPECT_EQ(lookup_name(182), c.expected);
        EXPECT_EQ(lookup_in_type_context(182), c.expected);
        if (c.context) pop_type_context();
    }
    // A deeper entry is used when the top one fits nothing.
    push_type_context(std_character);
    // REAL fits no declaration of the name, so lookup falls back to the CHARACTER entry beneath
    // it.
    push_type_context(std_real);
    EXPECT_EQ(lookup_name(182), char0);
}

TEST_F(CoreTest, PreferredKindAndUndefinedNames) {
    int32_t n = name_id("thing");
    SymObject* ent = declare(n, KIND_ENTITY);
    owner_with_region(name_id("blk"), KIND_BLOCK);
    SymObject* sig = var(n, std_bit, KIND_SIGNAL);
    EXPECT_EQ(lookup_name(n), sig);
    // preferred_kind makes lookup pick the outer entity over the nearer signal; it is reset so
    // later lookups are not affected.
    preferred_kind = KIND_ENTITY;
    EXPECT_EQ(lookup_name(n), ent);
    preferred_kind = KIND_NONE;
    EXPECT_EQ(lookup_kind(n, KIND_ENTITY), ent);
    EXPECT_EQ(lookup_kind(n, KIND_COMPONENT), nullptr);

    take_messages();
    int32_t u = name_id("nowhere");
    // The first failed lookup prints one message and yields a KIND_UNDEFINED object; the second
    // returns that same object without a new message.
    SymObject* first = lookup_identifier(u);
    SymObject* second = lookup_identifier(u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->kind, KIND_UNDEFINED);
    auto msgs = take_messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], "Error C0044 : nowhere is an undefined identifier");

    // With a kind given, the undefined name gets an object of that kind; one message is still
    // printed.
    SymObject* comp = lookup_identifier_kind(name_id("cmp"), KIND_COMPONENT);
    EXPECT_EQ(comp->kind, KIND_COMPONENT);
    EXPECT_EQ(take_messages().size(), 1u);
}

TEST_F(CoreTest, OverloadResolutionByTypeContext) {
    int32_t f = name_id("f");
    SymObject* f_int = function(f, std_integer, std_integer);
    SymObject* f_real = function(f, std_integer, std_real);
    ListEntry* actuals = entry(assoc(std_integer));
    struct Case {
        SymObject* context;
        SymObject* expected;
    } cases[] = {{std_real, f_real}, {std_integer, f_int}, {nullptr, f_real}};
    for (const Case& c : cases) {
        if (c.context) push_type_context(c.context);
        // The final argument 1 asks for a function; the call below with 0 asks for a procedure.
        EXPECT_EQ(resolve_subprogram_call(nullptr, f, actuals, 1), c.expected);
        if (c.context) pop_type_context();
    }
    // No procedure named f; an actual of the wrong type matches nothing.
    EXPECT_EQ(resolve_subprogram_call(nullptr, f, actuals, 0), nullptr);
    EXPECT_EQ(resolve_subprogram_call(nullptr, f, entry(assoc(std_bit)), 1), nullptr);
    // Through a prefix: only that region is searched.
    SymObject* pkg = owner_with_region(name_id("pk"), KIND_PACKAGE);
    SymObject* g = function(f, std_bit, std_bit);
    close_scope();
    EXPECT_EQ(resolve_subprogram_call(pkg, f, entry(assoc(std_bit)), 1), g);
}

TEST_F(CoreTest, NamedAndPositionalActuals) {
    SymObject* proc = declare_unchecked(name_id("p"), KIND_SUBPROGRAM);
    auto* p = pl<SubprogramPayload>(proc);
    p->region = new_region_list();
    open_scope(p->region, proc);
    SymObject* a = var(name_id("a"), std_integer);
    SymObject* b = var(name_id("b"), std_integer);
    SymObject* c = var(name_id("c"), std_integer);
    // Any non-null initial value counts as a default, so c may be left out of the actuals.
    pl<VariablePayload>(c)->initial_value = DESCENDING_LEAF;  // has a default
    close_scope();
    p->parameters = entry(a, entry(b, entry(c)));
    int32_t na = name_id("a"), nb = name_id("b"), nz = name_id("zz");
    struct Case {
        const char* what;
        ListEntry* actuals;
        // 1 when the actuals fit the formals. A formal without a default needs an actual of its
        // type, and a named actual must name an existing formal.
        int match;
    } cases[] = {
        {"positional", entry(assoc(std_integer), entry(assoc(std_integer))), 1},
        {"named b of the wrong type", entry(assoc(std_integer), entry(assoc(std_real, nb))), 0},
        {"named b", entry(assoc(std_integer), entry(assoc(std_integer, nb))), 1},
        {"all named, any order", entry(assoc(std_integer, nb), entry(assoc(std_integer, na))), 1},
        {"missing b", entry(assoc(std_integer)), 0},
        {"unknown formal", entry(assoc(std_integer), entry(assoc(std_integer), entry(assoc(std_integer, nz)))), 0},
        {"wrong positional type", entry(assoc(std_bit), entry(assoc(std_integer))), 0},
    };
    for (const Case& k : cases) EXPECT_EQ(actuals_match_formals(p->parameters, k.actuals, 0), k.match) << k.what;
}

TEST_F(CoreTest, FileReadWriteChecks) {
    use_standard();
    SymObject* text = textio_name(N_TEXT);
    SymObject* int_file = new_anonymous_object(KIND_FILE_TYPE);
    pl<FileTypePayload>(int_file)->element_type = std_integer;
    struct Case {
        bool vhdl93;
        int32_t name;
        SymObject* file_type;
        int mode;
        SymObject* value_type;
        const char* message;  // null: none
    } cases[] = {
        {true, N_READ, text, MODE_IN, std_string, "Error C0046 : Can not use read/write with a text file"},
        {true, N_READ, int_file, MODE_IN, std_real, "Error C0047 : File type mismatch"},
        {true, N_WRITE, int_file, MODE_OUT, std_integer, nullptr},
        {true, N_READ, int_file, MODE_OUT, std_integer, nullptr},
        {false, N_READ, int_file, MODE_OUT, std_integer, "Error C0045 : Read operation not allowed on files of mode out"},
        {false, N_READ, int_file, MODE_IN, std_integer, nullptr},
    };
    for (const Case& c : cases) {
        // With vhdl93 off, reading a file of mode out is reported; with it on, the same call
        // passes silently.
        actx().vhdl93 = c.vhdl93 ? 1 : 0;
        SymObject* fobj = new_anonymous_object(KIND_FILE);
        // The mode goes straight into the flags word.
        fobj->flags = static_cast<uint32_t>(c.mode);
        pl<FilePayload>(fobj)->type = c.file_type;
        ListEntry* actuals = entry(assoc(c.file_type, 0, fobj), entry(assoc(c.value_type)));
        take_messages();
        // Every case resolves to the predefined file operation; the check only adds or withholds a
        // message.
        SymObject* chosen = resolve_subprogram_call(nullptr, c.name, actuals, 0);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(pl<SubprogramPayload>(chosen)->overload_index, c.name == N_READ ? PRED_FILE_READ : PRED_FILE_WRITE);
        auto msgs = take_messages();
        if (c.message) {
            ASSERT_EQ(msgs.size(), 1u) << c.message;
            EXPECT_EQ(msgs[0], c.message);
        } else {
            EXPECT_TRUE(msgs.empty()) << (msgs.empty() ? "" : msgs[0]);
        }
    }
    // A first actual that is not a file does not fit the untyped file formal.
    EXPECT_EQ(resolve_subprogram_call(nullptr, N_READ, entry(assoc(std_integer), entry(assoc(std_integer))), 0), nullptr);
}

TEST_F(CoreTest, Signatures) {
    int32_t f = name_id("f");
    SymObject* f_int = function(f, std_integer, std_integer);
    SymObject* f_bit = function(f, std_bit, std_integer);
    SymObject* f_bit2 = function(f, std_bit, std_natural);
    SignatureRec by_int{entry(std_integer), std_integer};
    // No profile takes REAL. The object passed in comes back, together with message C0163.
    SignatureRec none{entry(std_real), std_integer};
    // BIT to INTEGER fits f_bit and also f_bit2, whose NATURAL result matches INTEGER, so either
    // may come back with C0164.
    SignatureRec twice{entry(std_bit), std_integer};
    struct Case {
        SignatureRec* sig;
        SymObject* expected;
        const char* message;
    } cases[] = {
        {&by_int, f_int, nullptr},
        {&none, f_bit2, "Error C0163 : Signature does not match any VISIBLE subprogram or enumeration literal profile"},
        {&twice, nullptr, "Error C0164 : Signature matches more than one profile"},
    };
    for (const Case& c : cases) {
        take_messages();
        SymObject* got = match_signature(f_bit2, c.sig);
        if (c.expected) {
            EXPECT_EQ(got, c.expected);
        } else {
            EXPECT_TRUE(got == f_bit || got == f_bit2);
        }
        auto msgs = take_messages();
        if (c.message) {
            ASSERT_EQ(msgs.size(), 1u);
            EXPECT_EQ(msgs[0], c.message);
        } else {
            EXPECT_TRUE(msgs.empty());
        }
    }
    use_standard();
    // A signature with no parameters and a BOOLEAN result picks the enumeration literal TRUE.
    SignatureRec literal{nullptr, std_boolean};
    SymObject* t = match_signature(lookup_name(N_TRUE), &literal);
    EXPECT_EQ(t->kind, KIND_ENUM_LITERAL);
    EXPECT_EQ(pl<ValueRec>(t)->type, std_boolean);
}

TEST_F(CoreTest, HomographsAndIndexes) {
    int32_t f = name_id("f");
    SymObject* decl = function(f, std_integer, std_integer);
    SymObject* x = var(name_id("x"), std_natural);
    EXPECT_EQ(find_homograph(f, entry(x), std_integer), decl);   // NATURAL matches INTEGER
    EXPECT_EQ(find_homograph(f, entry(x), std_real), nullptr);
    // A null parameter list matches no one-parameter profile.
    EXPECT_EQ(find_homograph(f, nullptr, std_integer), nullptr);

    add_use_region(pl<PackagePayload>(std_textio)->region, std_textio);
    // Looked up by predefined index in TEXTIO; its second parameter is STRING, and an unknown
    // index gives null.
    SymObject* w = lookup_subprogram_by_index(N_WRITE, PRED_WRITE_STRING);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(type_of(pl<SubprogramPayload>(w)->parameters->next->object), std_string);
    EXPECT_EQ(lookup_subprogram_by_index(N_WRITE, -99), nullptr);
}

TEST_F(CoreTest, PureFunctionAccess) {
    SymObject* sig = var(name_id("outside"), std_bit, KIND_SIGNAL);
    SymObject* fn = owner_with_region(name_id("pf"), KIND_SUBPROGRAM);
    SymObject* inner = var(name_id("inside"), std_bit);
    owner_with_region(name_id("lp"), KIND_LOOP);
    take_messages();
    // The check walks out from the loop scope. A variable of the function is allowed; a signal
    // declared outside the function is reported.
    check_pure_access(inner);
    EXPECT_TRUE(take_messages().empty());
    check_pure_access(sig);
    auto msgs = take_messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0], "Error C0157 : Illegal variable or signal access in PURE function");
    (void)fn;
}

TEST_F(CoreTest, AttributeReferencesAndDefaults) {
    use_standard();
    // A known attribute gets its predefined type. An unknown one gets error_type and an
    // undefined-attribute message.
    SymObject* a = attribute_reference(N_EVENT);
    EXPECT_EQ(pl<AttributePayload>(a)->type, std_boolean);
    take_messages();
    SymObject* u = attribute_reference(name_id("mine"));
    EXPECT_EQ(pl<AttributePayload>(u)->type, error_type);
    EXPECT_EQ(take_messages().at(0), "Error C0044 : mine is an undefined attribute");

    SymObject* v = var(name_id("v"), std_integer);
    // 1 when the object has an initial value, 0 otherwise. A type object is fatal here.
    EXPECT_EQ(default_expr(v), 0);
    pl<VariablePayload>(v)->initial_value = ASCENDING_LEAF;
    EXPECT_EQ(default_expr(v), 1);
    EXPECT_THROW(default_expr(std_integer), FatalStop);
}

TEST_F(CoreTest, ConfigurationSpecifications) {
    SymObject* comp = declare(name_id("cmp"), KIND_COMPONENT);
    auto spec = [&](uint32_t form, int32_t label) {
        SymObject* s = declare(KIND_NONE, KIND_CONFIG_SPEC);
        // flags select the form: 0 with a label is a named specification, 1 is others and 2 is
        // all. rebuild_config_spec_hash runs after each batch, so lookups see the new entries.
        s->flags = form;
        auto* p = pl<ConfigSpecPayload>(s);
        p->component = comp;
        p->binding = static_cast<BindingRec*>(xmalloc(sizeof(BindingRec)));
        p->binding->entity = dummy_entity;
        if (label) {
            p->labels = static_cast<LabelNode*>(xmalloc(sizeof(LabelNode)));
            p->labels->label = label;
        }
        return s;
    };
    int32_t u1 = name_id("u1");
    SymObject* named = spec(0, u1);
    SymObject* others = spec(1, 0);
    rebuild_config_spec_hash();
    take_messages();
    EXPECT_EQ(find_config_spec(u1, comp->name), named);
    EXPECT_EQ(find_config_spec(name_id("u2"), comp->name), others);
    EXPECT_TRUE(take_messages().empty());
    EXPECT_EQ(find_config_spec_in_scopes(u1, comp->name), named);
    EXPECT_EQ(find_config_spec_in_scopes(-1, comp->name), named);

    spec(2, 0);
    spec(2, 0);
    rebuild_config_spec_hash();
    // After two all specifications, the lookup reports the duplicate and its conflicts with the
    // named and the others specification, three messages in that order.
    find_config_spec(name_id("u3"), comp->name);
    auto msgs = take_messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], "Error C0041 : Multiple occurrences of an all specification");
    EXPECT_EQ(msgs[1], "Error C0042 : Named and all specifications can not be used together");
    EXPECT_EQ(msgs[2], "Error C0043 : Others and all specifications can not be used together");
    free_config_spec_hash();
}
