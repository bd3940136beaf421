// Default generic and port maps of component bindings, the maps in the
// entity's formal order, and the generic-default question of static designs.
#include <unistd.h>

#include <string>
#include <vector>

#include "bvtest.h"
#include "sem_fixture.h"

namespace {

// Compiles write their code-stream temporary files into the working
// directory: this program works in a directory of its own, so that test
// programs run side by side do not share those files.
class OwnWorkingDirectory : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(chdir(dir_.path().c_str()), 0); }

private:
    bvtest::TempDir dir_;
};
const auto* const own_working_directory = ::testing::AddGlobalTestEnvironment(new OwnWorkingDirectory);

SymObject* formal(const char* name, int32_t kind, SymObject* type) {
    SymObject* o = new_object();
    o->name = name_id(name);
    o->kind = kind;
    alloc_payload(o);
    if (kind == KIND_SIGNAL) pl<SignalPayload>(o)->type = type;
    else pl<ValueRec>(o)->type = type;
    return o;
}

ListEntry* list_of(std::vector<SymObject*> objects) {
    ListEntry* head = nullptr;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        auto* n = new ListEntry{};
        n->object = *it;
        n->next = head;
        head = n;
    }
    return head;
}

ListEntry* ports(std::vector<const char*> names) {
    std::vector<SymObject*> objs;
    for (const char* n : names) objs.push_back(formal(n, KIND_SIGNAL, std_bit));
    return list_of(objs);
}

// Formal names of the named associations of a map ("-" for positional ones).
std::string designators(ListEntry* map) {
    std::string s;
    for (ListEntry* e = map; e; e = e->next) {
        auto* p = pl<AssociationPayload>(e->object);
        if (!s.empty()) s += ",";
        s += p->formal_designator ? name_of(p->formal_designator->name) : "-";
    }
    return s;
}

using SemBindMaps = SemTest;

TEST_F(SemBindMaps, AssociationsFromObjectsArePositionalObjectAssociations) {
    ListEntry* objs = ports({"a", "b"});
    ListEntry* map = associations_from_objects(objs);
    ListEntry* o = objs;
    for (ListEntry* e = map; e; e = e->next, o = o->next) {
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(e->object->kind, KIND_ASSOCIATION);
        auto* p = pl<AssociationPayload>(e->object);
        EXPECT_EQ(p->association_kind, ASSOC_OBJECT);
        EXPECT_EQ(p->actual_object, o->object);
        EXPECT_EQ(p->type, std_bit);
        EXPECT_EQ(p->formal_designator, nullptr);
    }
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(associations_from_objects(nullptr), nullptr);
}

TEST_F(SemBindMaps, DefaultPortMapNamesFormalsThatDifferFromTheEntity) {
    struct Case {
        std::vector<const char*> component, entity;
        const char* named;    // designators of the map
        const char* message;  // expected message, "" for none
    };
    const Case cases[] = {
        {{"a", "b"}, {"a", "b"}, "-,-", ""},
        {{"a", "b"}, {"b", "a"}, "a,b", ""},
        {{"a", "b"}, {"b", "c"}, "a,b",
         "C0120 : Couldn't create default generic/port map binding: unmatched entity formal a"},
        // Component formals beyond the entity's are not looked at.
        {{"a", "z"}, {"a"}, "-,-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ListEntry* map = default_port_map(ports(c.component), ports(c.entity));
        EXPECT_EQ(designators(map), c.named);
        std::string m = messages();
        if (*c.message) EXPECT_NE(m.find(c.message), std::string::npos) << m;
        else EXPECT_EQ(m, "");
    }
    // Without an entity list nothing is compared.
    EXPECT_EQ(designators(default_generic_map(ports({"x"}), nullptr)), "-");
    EXPECT_EQ(messages(), "");
}

TEST_F(SemBindMaps, FormalOrderTakesParkedAssociationsAndOpensTheRest) {
    ListEntry* formals = ports({"a", "b", "c"});
    SymObject* parked = new_anonymous_object(KIND_ASSOCIATION);
    formals->next->object->parked_association = parked;
    ListEntry* map = associations_in_formal_order(formals);
    std::vector<int> kinds;
    for (ListEntry* e = map; e; e = e->next) kinds.push_back(pl<AssociationPayload>(e->object)->association_kind);
    EXPECT_EQ(kinds, (std::vector<int>{ASSOC_OPEN, ASSOC_OBJECT, ASSOC_OPEN}));
    EXPECT_EQ(map->next->object, parked);
    EXPECT_EQ(formals->next->object->parked_association, nullptr);
}

TEST_F(SemBindMaps, AllGenericsHaveDefaults) {
    SymObject* with = formal("g", KIND_GENERIC_VALUE, std_integer);
    pl<ValueRec>(with)->expr = new_leaf(with);
    SymObject* without = formal("h", KIND_GENERIC_VALUE, std_integer);
    SymObject* signal = formal("s", KIND_SIGNAL, std_bit);
    EXPECT_TRUE(all_generics_have_defaults(nullptr));
    EXPECT_TRUE(all_generics_have_defaults(list_of({with})));
    EXPECT_FALSE(all_generics_have_defaults(list_of({with, without})));
    EXPECT_FALSE(all_generics_have_defaults(list_of({signal})));
}

} // namespace
