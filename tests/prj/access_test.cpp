// Access layer: names, lines, owners and ItemView.
#include "access.h"
#include "dbquery.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// Turns a literal into the char* string that the constructors below take.
char* S(const char* s) { return new_tmstring(s); }

TEST(Access, ModesKindsAndInstances)
{
    // "IN" is upper case and "buffer" is expected to give the same tag as "inout", so lookup by
    // text ignores case and merges those two modes.
    struct { const char* text; int tag; } modes[] = {{"IN", EInput_tag}, {"out", EOutput_tag}, {"buffer", EInOut_tag}, {"inout", EInOut_tag}};
    for (auto& m : modes) {
        tmode* t = mode_by_text(m.text);
        EXPECT_EQ(t->tag, (kword)m.tag) << m.text;
        free_tmode(t);
    }
    // Numbers outside the known range, 3 for modes and -1 for kinds, give null rather than a
    // value.
    EXPECT_EQ(mode_by_number(3), nullptr);
    EXPECT_EQ(datakind_by_number(-1), nullptr);
    tdatakind* k = datakind_by_number(2);
    EXPECT_EQ(k->tag, (kword)EConstant_tag);
    free_tdatakind(k);

    // The unit kind is chosen from the first text regardless of case; an entity reference made
    // without an architecture reads "N\\A".
    tinstance* e = make_instance(S("Entity"), nullptr, S("u1"), 4, S("cpu"));
    EXPECT_EQ(e->unit->tag, (kword)EEEntityRef_tag);
    EXPECT_STREQ(e->unit->EEEntityRef.architecture, "N\\A");
    tinstance* c = make_instance(S("component"), nullptr, S("u2"), 5, S("comp"));
    EXPECT_EQ(c->unit->tag, (kword)EComponentRef_tag);
    tinstance* g = make_instance(S("configuration"), nullptr, S("u3"), 6, S("cfg"));
    EXPECT_EQ(g->unit->tag, (kword)EEConfigRef_tag);
    free_tinstance(e); free_tinstance(c); free_tinstance(g);

    tcontext* use = make_use_ref(S("ieee"), S("std_logic_1164"));
    EXPECT_STREQ(context_name(use), "std_logic_1164");
    EXPECT_STREQ(context_library(use), "ieee");
    EXPECT_TRUE(context_is_use(use));
    free_tcontext(use);
}

TEST(Access, NamesLinesAndViews)
{
    tobj* vdecl = make_declaration_item(make_data_object(new_EVariable(), S("v"), 8, S("bit")));
    tobj* proc = make_declaration_item(make_process(S("p"), 7, vdecl));
    tobj* cfg = make_declaration_item(make_configspec(new_EAll(), S("comp"), new_EOpen()));
    tobj* file = make_file_item(make_file_record(S("/a.vhd")));
    tobj* conf = make_unit_item(new_EConfiguration(S("c"), S("e"), 3, nullptr));
    // Each row gives the expected name, line and unit name; items without a line give -1, the
    // configuration's unit name is the "ERROR: TYPE NOT FOUND" text, and a null item gives a null
    // name.
    struct { tobj* item; const char* name; long line; const char* unit; } cases[] = {
        {proc, "p", 7, ""}, {vdecl, "v", 8, ""}, {cfg, "comp", -1, ""},
        {file, "/a.vhd", -1, ""}, {conf, "c", 3, "ERROR: TYPE NOT FOUND"}, {nullptr, nullptr, -1, ""},
    };
    for (auto& c : cases) {
        EXPECT_STREQ(tobj_name(c.item), c.name);
        EXPECT_EQ(item_line(c.item), c.line);
        EXPECT_STREQ(unit_name(c.item), c.unit);
    }

    ItemView pv(proc);
    EXPECT_EQ(pv.kind, 2u);
    EXPECT_EQ(pv.declaration_kind, 1u);
    EXPECT_EQ(pv.declarations, vdecl);
    EXPECT_EQ(pv.parameters, nullptr);
    EXPECT_EQ(pv.units, nullptr);
    // 0xffff marks a kind that does not apply to the viewed item, here the unit kind of a process.
    EXPECT_EQ(pv.unit_kind, 0xffffu);
    ItemView dv(vdecl);
    EXPECT_EQ(dv.declarations, vdecl);
    ItemView none(nullptr);
    EXPECT_EQ(none.kind, 0xffffu);
    ItemView cv(conf);
    EXPECT_EQ(cv.kind, 1u);
    EXPECT_EQ(cv.unit_kind, 0xffffu);

    // Owns finds the owner only through the back link, so it is set by hand first; with the views
    // swapped the result is null.
    vdecl->back = proc;
    EXPECT_EQ(ItemView::Owns(pv, dv), proc);
    EXPECT_EQ(ItemView::Owns(dv, pv), nullptr);
    free_tobj(proc); free_tobj(cfg); free_tobj(file); free_tobj(conf);
}

TEST(Access, OwnerAndUnitSearch)
{
    // An entity with three ports linked the database's way.
    tobj* p[3];
    // The third port is named "clk", like the entity, so the name lookup below has several
    // candidates.
    for (int i = 0; i < 3; i++)
        p[i] = make_formal_item(make_formal(new_ESignal(), S(i == 2 ? "clk" : "d"), 2, new_EInput(), S("bit"), i));
    tobj* sig = make_declaration_item(make_data_object(new_ESignal(), S("CLK"), 4, S("bit")));
    tobj* ent = make_unit_item(make_entity(S("clk"), 1, nullptr, nullptr, p[0], sig));
    // Linked as the database does it: the first port's back link names the entity, each later one
    // names its predecessor.
    p[0]->next = p[1]; p[1]->next = p[2];
    p[0]->back = ent; p[1]->back = p[0]; p[2]->back = p[1];
    sig->back = ent;
    EXPECT_EQ(item_owner(p[2]), ent);
    EXPECT_EQ(item_owner(ent), nullptr);
    UnitList list;
    // A throw is allowed, but must carry code 1; either way the list ends with just the signal
    // "CLK", matched to "clk" regardless of case, while the entity and the port of that name are
    // left out.
    try {
        unit_lookup_name(ent, &list, "clk");
    } catch (EXCEPTION_THROW_ERROR& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0), sig);
    free_tobj(ent);
}

} // namespace
