// Design database: file list editing, item updates and their list orders,
// searches, relative names, line shifts and the visible-name lookup.
#include "bvtest.h"
#include "dbhost.h"
#include "dbquery.h"
#include "dbupdate.h"
#include "namelist.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a literal into the char* string that the database calls take.
char* S(const char* s) { return new_tmstring(s); }

// Tree items as the host keeps them: text, icon, flags, children newest first.
struct Node {
    std::string text;
    int icon = -1, flags = 0;
    // Kept newest first, since tree_add_first_child inserts at the front.
    std::vector<Node*> children;
};

struct TestHost : DesignHost {
    // Every Node is owned here, so the raw Node* handed to the database stays valid until the host
    // is destroyed, even after tree_remove_child.
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::string> messages, events;
    Node* node(const char* text = "")
    {
        nodes.push_back(std::make_unique<Node>());
        nodes.back()->text = text;
        return nodes.back().get();
    }
    void show_message(const char* t) override { messages.push_back(t); }
    // Inserts at the front of the parent's children, as the host call's name requires, so texts()
    // lists the newest item first.
    void* tree_add_first_child(void* parent, const char* text, int icon, int flags, tobj*) override
    {
        Node* n = node(text);
        n->icon = icon;
        n->flags = flags;
        auto& c = ((Node*)parent)->children;
        c.insert(c.begin(), n);
        return n;
    }
    void tree_set_text(void* item, const char* text) override { ((Node*)item)->text = text; }
    void tree_remove_child(void* parent, void* item) override
    {
        auto& c = ((Node*)parent)->children;
        // Erases every occurrence of the item from the parent; the Node itself lives on in
        // `nodes`.
        c.erase(std::remove(c.begin(), c.end(), (Node*)item), c.end());
    }
    // Events are stored as plain strings so tests can compare the whole sequence with one
    // EXPECT_EQ.
    void file_tree_add(void*, tobj* f) override { events.push_back(std::string("add ") + tobj_name(f)); }
    void file_tree_remove(void*, tobj* pred) override { events.push_back(std::string("remove after ") + (pred ? tobj_name(pred) : "-")); }
    void update_targets() override { events.push_back("targets"); }
    // Returns a bare file record for the path without reading the file.
    tfile* scan_source(const char* path) override { return new_tfile(S(path), nullptr, nullptr, 0, nullptr, nullptr, nullptr); }
};

struct DbTest : ::testing::Test {
    TestHost host;
    DesignHost* old = nullptr;
    tproject* project = nullptr;
    void SetUp() override
    {
        // The test host is installed for each test and the previous one restored in TearDown;
        // targets_changed is reset so no earlier test leaks into the check.
        old = set_design_host(&host);
        project = new_tproject(S("/w/cpu.prj"), nullptr, nullptr, nullptr, 0, nullptr, nullptr, 1000, nullptr, nullptr);
        host.set_current_project(project);
        targets_changed = false;
    }
    void TearDown() override
    {
        free_tproject(project);
        set_design_host(old);
    }
    // A file item with a shown tree item, appended to the project.
    tobj* add_file(const char* name)
    {
        // Builds a file item whose view is a host node, so tree calls for its units have a parent,
        // and puts it into the project's file list.
        tobj* f = new_FileType(host.node(name), new_tfile(S(name), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
        ProjectFileList(&project->files, nullptr).Insert(f, 1);
        return f;
    }
    static std::vector<std::string> names(tobj* l)
    {
        std::vector<std::string> r;
        for (; l; l = l->next)
            r.push_back(tobj_name(l) ? tobj_name(l) : "?");
        return r;
    }
    static std::vector<std::string> texts(void* tree)
    {
        std::vector<std::string> r;
        // Gives the children's texts in host order, which is newest first.
        for (Node* n : ((Node*)tree)->children)
            r.push_back(n->text);
        return r;
    }
    using V = std::vector<std::string>;
};

TEST_F(DbTest, FormalsByPositionTreeNewestFirst)
{
    tobj* file = add_file("/w/a.vhd");
    tobj* e = db_add_entity(file, S("e"), 1);
    db_add_port(e, S("p2"), S("out"), S("bit"), 2, 3);
    db_add_port(e, S("p0"), S("in"), S("bit"), 0, 3);
    tobj* p1 = db_add_port(e, S("p1"), S("inout"), S("bit"), 1, 3);
    tobj* ports = e->payload.unit->Eentity.ports;
    // The list is ordered by the position argument (p0, p1, p2) whatever the order of the calls,
    // while the tree shows the newest port first.
    EXPECT_EQ(names(ports), (V{"p0", "p1", "p2"}));
    EXPECT_EQ(texts(e->view), (V{"p1 : inout bit", "p0 : in bit", "p2 : out bit"}));
    // back links: first to the owner, the rest to their predecessors
    EXPECT_EQ(ports->back, e);
    EXPECT_EQ(p1->back, ports);
    EXPECT_EQ(ports->next->next->back, p1);
    EXPECT_EQ(item_owner(ports->next->next), e);
    EXPECT_EQ(db_add_port(e, S("x"), nullptr, S("bit"), 3, 3), nullptr);  // no mode: refused
    EXPECT_EQ(names(file->payload.file->units), (V{"e"}));
    EXPECT_EQ(texts(file->view), (V{"e"}));
    EXPECT_EQ(((Node*)e->view)->icon, 4);
}

TEST_F(DbTest, DeclarationsGoToTheFront)
{
    tobj* file = add_file("/w/a.vhd");
    tobj* a = db_add_architecture(file, S("rtl"), S("e"), 5);
    db_add_signal(a, S("s1"), 6, S("bit"));
    db_add_signal(a, S("s2"), 7, S("integer"));
    db_add_context(a, S("ieee"), S("numeric_std"));
    tunit* u = a->payload.unit;
    // Declarations are prepended, so s2, added last, comes first in both the list and the tree.
    EXPECT_EQ(names(u->EArch.declarations), (V{"s2", "s1"}));
    // The use clause is stored in the unit's context but gets no tree item, so its view stays
    // null.
    EXPECT_EQ(texts(a->view), (V{"s2 : integer", "s1 : bit"}));       // no item for the use clause
    ASSERT_NE(u->EArch.context, nullptr);
    EXPECT_EQ(u->EArch.context->view, nullptr);
    EXPECT_EQ(texts(file->view), (V{"rtl of e"}));
    // signals only in units and blocks; variables also in processes
    tobj* proc = db_add_process(a, S("p"), 8);
    // Signals are refused in a process, while variables are accepted; an entity cannot be added to
    // an architecture.
    EXPECT_EQ(db_add_signal(proc, S("bad"), 9, S("bit")), nullptr);
    EXPECT_NE(db_add_variable(proc, S("v"), 9, S("bit")), nullptr);
    EXPECT_EQ(db_add_entity(a, S("no"), 1), nullptr);
    tobj* f = db_add_function(proc, S("f"), 10, S("boolean"));
    EXPECT_EQ(texts(proc->view), (V{"f returns boolean", "v : bit"}));
    // Updating a function rewrites its tree text in place, keeping its position among the
    // siblings.
    db_update_function(f, S("g"), S("bit"));
    EXPECT_EQ(texts(proc->view), (V{"g returns bit", "v : bit"}));
    tobj* ty = db_add_type(a, S("st"), 11, "(a, b)");
    EXPECT_EQ(texts(a->view)[0], "st is (a, b)");
    db_update_type(ty, S("st2"), "range 0 to 3");
    EXPECT_EQ(texts(a->view)[0], "st2 is range 0 to 3");
}

TEST_F(DbTest, TargetsFollowArchitectures)
{
    tobj* file = add_file("/w/a.vhd");
    db_add_entity(file, S("e"), 1);
    // The first sync reports only the new file; after an architecture is added, the sync reports
    // "targets".
    project_sync_targets();
    EXPECT_EQ(host.events, (V{"add /w/a.vhd"}));
    tobj* a = db_add_architecture(file, S("rtl"), S("e"), 5);
    project_sync_targets();
    EXPECT_EQ(host.events.back(), "targets");
    host.events.clear();
    db_update_architecture(a, S("beh"), S("e"));
    EXPECT_EQ(texts(file->view)[0], "beh of e");
    project_sync_targets();
    EXPECT_EQ(host.events, (V{"targets"}));
    // Removing the architecture marks targets_changed at once and leaves the entity as the file's
    // only unit.
    db_remove_item(file, a);
    EXPECT_TRUE(targets_changed);
    EXPECT_EQ(names(file->payload.file->units), (V{"e"}));
    EXPECT_EQ(texts(file->view), (V{"e"}));
}

TEST_F(DbTest, InstancesAndParameters)
{
    tobj* file = add_file("/w/a.vhd");
    tobj* a = db_add_architecture(file, S("rtl"), S("top"), 5);
    tobj* i = db_add_instance(a, S("u1"), 9, S("Entity"), S("cpu"), nullptr);
    EXPECT_EQ(texts(a->view), (V{"u1 : cpu"}));
    // The class text "Entity" is matched regardless of case, and with no architecture given the
    // reference reads "N\\A".
    EXPECT_STREQ(i->payload.instance->unit->EEEntityRef.architecture, "N\\A");
    EXPECT_EQ(((Node*)i->view)->flags, 4);
    db_update_instance(i, S("u1"), S("entity"), S("cpu"), S("fast"));
    EXPECT_EQ(texts(a->view), (V{"u1 : cpu(fast)"}));
    db_add_instance(a, S("u2"), 10, S("component"), S("comp"), nullptr);
    EXPECT_EQ(texts(a->view)[0], "u2 : comp");

    tobj* fn = db_add_function(a, S("f"), 12, S("bit"));
    // Class and mode texts are matched regardless of case; "buffer" maps to the in-out mode and
    // "file" is stored with the constant kind, though the tree text still shows "file".
    struct { const char* cls; const char* mode; int kind; int tmode; } cases[] = {
        {"variable", "inout", EVariable_tag, EInOut_tag},
        {"constant", "buffer", EConstant_tag, EInOut_tag},
        {"SIGNAL", "IN", ESignal_tag, EInput_tag},
        {"file", "out", EConstant_tag, EOutput_tag},
    };
    int pos = 0;
    for (auto& c : cases) {
        tobj* p = db_add_parameter(fn, S(c.cls), S("x"), S(c.mode), S("bit"), pos++, 12);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->payload.formal->kind->tag, (kword)c.kind) << c.cls;
        EXPECT_EQ(p->payload.formal->mode->tag, (kword)c.tmode) << c.mode;
    }
    EXPECT_EQ(texts(fn->view)[0], "file x : out bit");
    // An update of another kind of item changes nothing.
    tobj* sig = db_add_signal(a, S("s"), 13, S("bit"));
    // Each update call is given a signal item, which is not of the kind it edits; the test expects
    // the name to stay "s".
    db_update_port(sig, S("p"), S("in"), S("bit"), 0);
    db_update_instance(sig, S("l"), S("entity"), S("e"), nullptr);
    db_update_context(sig, S("lib"), nullptr);
    EXPECT_STREQ(tobj_name(sig), "s");
    db_update_architecture(sig, S("x"), S("y"));
    EXPECT_STREQ(tobj_name(sig), "s");
}

TEST_F(DbTest, RemoveRelinks)
{
    tobj* file = add_file("/w/a.vhd");
    tobj* e = db_add_entity(file, S("e"), 1);
    tobj* g0 = db_add_generic(e, S("g0"), S("in"), S("integer"), 0, 2);
    tobj* g1 = db_add_generic(e, S("g1"), S("in"), S("integer"), 1, 2);
    tobj* g2 = db_add_generic(e, S("g2"), S("in"), S("integer"), 2, 2);
    // Removing the head moves the list start to g1 and points g1's back link at the entity.
    db_remove_item(e, g0);
    EXPECT_EQ(e->payload.unit->Eentity.generics, g1);
    EXPECT_EQ(g1->back, e);
    EXPECT_EQ(texts(e->view), (V{"g2 : in integer", "g1 : in integer"}));
    // Removing the tail clears g1's next; removing with a null owner changes nothing.
    db_remove_item(e, g2);
    EXPECT_EQ(g1->next, nullptr);
    EXPECT_EQ(names(e->payload.unit->Eentity.generics), (V{"g1"}));
    db_remove_item(nullptr, g1);
    EXPECT_EQ(names(e->payload.unit->Eentity.generics), (V{"g1"}));
}

TEST_F(DbTest, ProjectFileList)
{
    ProjectFileList list(&project->files, (void*)1);
    bvtest::TempDir t;
    std::string a = t.file("a.vhd"), b = t.file("b.vhd");
    bvtest::write_file(a, "");
    bvtest::write_file(b, "");
    // AddFile puts source files ahead of library entries: b, added after both libraries, still
    // ends up before them.
    tobj* ia = list.AddFile(a.c_str(), 2);
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(project->files, ia);
    EXPECT_EQ(ia->back, nullptr);
    list.Append(new_FileType(nullptr, new_tfile(S("/l1/ieee.lib"), nullptr, nullptr, 0, nullptr, nullptr, nullptr)));
    list.Append(new_FileType(nullptr, new_tfile(S("/l2/x.lib"), nullptr, nullptr, 0, nullptr, nullptr, nullptr)));
    list.AddFile(b.c_str(), 2);
    EXPECT_EQ(names(project->files), (V{a, b, "/l1/ieee.lib", "/l2/x.lib"}));
    // A file already listed and a path that does not exist are both refused with null, and each
    // refusal sends its message to the host.
    EXPECT_EQ(list.AddFile(a.c_str(), 2), nullptr);
    EXPECT_EQ(list.AddFile(t.file("none.vhd").c_str(), 2), nullptr);
    EXPECT_EQ(host.messages, (V{"File (" + a + ") is in project!", "File (" + t.file("none.vhd") + ") does not exist!"}));
    // Library entries match by base name, so "/other/ieee.lib" is found; source files need the
    // whole path.
    EXPECT_EQ(list.Contains("/other/ieee.lib"), 1);     // library entries by base name
    EXPECT_EQ(list.Contains("/other/a.vhd"), 0);        // sources by whole name
    EXPECT_STREQ(list.FirstLibrary(), "/l1/ieee.lib");
    tobj* pred = nullptr;
    // FindByName also reports the predecessor through its out parameter, here ia.
    EXPECT_EQ(list.FindByName(b.c_str(), &pred), ia->next);
    EXPECT_EQ(pred, ia);
    host.events.clear();
    // Removing the head leaves b first with a null back link; the host event names no predecessor,
    // shown as "-".
    list.Remove(ia);
    EXPECT_EQ(names(project->files)[0], b);
    EXPECT_EQ(project->files->back, nullptr);
    EXPECT_EQ(host.events, (V{"remove after -"}));
    tobj* x = new_FileType(nullptr, new_tfile(S("/c.vhd"), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    // The new item goes just before the named entry, and the link after it points back to it.
    list.InsertBeforeName("/l1/ieee.lib", x);
    EXPECT_EQ(names(project->files), (V{b, "/c.vhd", "/l1/ieee.lib", "/l2/x.lib"}));
    EXPECT_EQ(x->next->back, x);
}

// A project: top.vhd (entity top, architecture rtl), pkg.vhd (package pkg),
// and a library entry mylib.lib holding lib/cpu.vhd (entity cpu, package lp).
struct LookupTest : DbTest {
    tobj *top, *rtl, *pkg, *entity, *mylib, *cpufile;
    std::string srcdir;
    bvtest::TempDir t;
    void SetUp() override
    {
        DbTest::SetUp();
        srcdir = t.path();
        bvtest::write_file(t.file("top.vhd"), "line one\n   signal s : bit;\nthird\n");
        top = add_file(t.file("top.vhd").c_str());
        entity = db_add_entity(top, S("top"), 1);
        db_add_port(entity, S("p"), S("in"), S("bit"), 0, 1);
        rtl = db_add_architecture(top, S("rtl"), S("top"), 2);
        db_add_context(rtl, S("work"), S("pkg"));
        pkg = add_file("/w/pkg.vhd");
        tobj* pu = db_add_package(pkg, S("pkg"), 1);
        db_add_constant(pu, S("s"), 2, S("integer"));
        db_add_function(pu, S("f"), 3, S("bit"));
        db_add_constant(pu, S("k"), 4, S("integer"));
        mylib = add_file("/libs/mylib.lib");
        cpufile = new_FileType(nullptr, new_tfile(S("/libs/src/cpu.vhd"), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
        // The library entry's units hold a file item, linked by hand with its back link naming the
        // entry.
        mylib->payload.file->units = cpufile;
        cpufile->back = mylib;
        db_add_entity(cpufile, S("cpu"), 1);
        tobj* lp = db_add_package(cpufile, S("lp"), 5);
        db_add_constant(lp, S("k"), 6, S("bit"));
    }
    // db_lookup returns a malloc'd array of n malloc'd texts; both levels are freed and only the
    // count is kept.
    int count(tobj* at, const char* name)
    {
        int n = 0;
        char** texts = db_lookup(at, name, &n, nullptr);
        for (int i = 0; i < n; i++)
            free(texts[i]);
        free(texts);
        return n;
    }
};

TEST_F(LookupTest, InnerHidesOuter)
{
    tobj* sig = db_add_signal(rtl, S("s"), 2, S("bit"));
    // The architecture's signal hides the package constant of the same name, and "S" finds it too,
    // so lookup ignores case.
    EXPECT_EQ(count(rtl, "s"), 1);                      // the signal hides the package constant
    EXPECT_EQ(count(rtl, "S"), 1);
    EXPECT_EQ(count(rtl, "k"), 1);                      // from the used package
    EXPECT_EQ(count(rtl, "p"), 1);                      // the entity's port
    EXPECT_EQ(count(rtl, "top"), 1);                    // the entity unit itself
    EXPECT_EQ(count(rtl, "nothing"), 0);
    tobj* proc = db_add_process(rtl, S("pr"), 3);
    tobj* v = db_add_variable(proc, S("s"), 4, S("integer"));
    int n = 0;
    char** places = nullptr;
    // From inside the process, its variable hides the signal; the place is given as "path*line".
    char** texts = db_lookup(proc->payload.decl->EProcess.declarations, "s", &n, &places);
    ASSERT_EQ(n, 1);                                    // the variable hides the signal
    EXPECT_EQ(std::string(places[0]), t.file("top.vhd") + "*4");
    free(texts[0]); free(texts); free(places[0]); free(places);
    (void)v;
    texts = db_lookup(sig, "s", &n, &places);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(texts[0], "signal s : bit;");          // the source line, leading blanks removed
    EXPECT_EQ(std::string(places[0]), t.file("top.vhd") + "*2");
    free(texts[0]); free(texts); free(places[0]); free(places);
    // A configuration specification ends the lookup of its component name.
    db_add_configspec(rtl, S("comp"), new_EAll(), new_EOpen());
    db_add_signal(rtl, S("comp"), 5, S("bit"));
    EXPECT_EQ(count(rtl, "comp"), 1);
}

TEST_F(LookupTest, SubprogramsGatherEverything)
{
    tobj* f1 = db_add_function(rtl, S("f"), 3, S("boolean"));
    db_add_parameter(f1, S("constant"), S("a"), S("in"), S("integer"), 0, 3);
    db_add_parameter(f1, S("constant"), S("b"), S("in"), S("bit"), 1, 3);
    db_add_function(rtl, S("f"), 4, S("bit"));
    int n = 0;
    char** texts = db_lookup_subprograms(rtl, "f", &n);
    // Five texts are expected, and the first and last are both "f() return bit".
    ASSERT_EQ(n, 5);                                    // two twice each, and the package's one
    EXPECT_STREQ(texts[0], "f() return bit");           // newest first: the package's
    EXPECT_STREQ(texts[4], "f() return bit");
    EXPECT_STREQ(texts[3], "f(a : integer, b : bit) return boolean");
    for (int i = 0; i < n; i++)
        free(texts[i]);
    free(texts);
    tobj* pr = db_add_procedure(rtl, S("p2"), 5);
    // A procedure shows its name and parameter list with no return part.
    char* sig = db_item_text(pr);
    EXPECT_STREQ(sig, "p2()");
    free(sig);
    // An unknown subprogram name gives null with a count of 0.
    EXPECT_EQ(db_lookup_subprograms(rtl, "k", &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(LookupTest, UseClausesAndLibraries)
{
    db_add_context(entity, S("mylib"), S("lp"));
    EXPECT_EQ(count(entity, "k"), 1);
    tobj* e2 = db_add_entity(top, S("other"), 9);
    // The use clause names the library entry by base name without ".lib"; "MyLib" does not match,
    // so the comparison is exact.
    db_add_context(e2, S("MyLib"), S("lp"));            // entry base names compare exactly
    EXPECT_EQ(count(e2, "k"), 0);
    tobj* e3 = db_add_entity(top, S("third"), 10);
    db_add_context(e3, S("cpu"), S("pkg"));              // the project's own library name
    EXPECT_EQ(count(e3, "k"), 1);
    // "cpu" matches the base name of the project file /w/cpu.prj, and a use clause naming it
    // reaches the project's own package.
    EXPECT_STREQ(ProjectLibName(), "cpu");
}

TEST_F(LookupTest, SearchesAndNames)
{
    ProjectIterator all;
    // A default iterator also searches inside library entries and ignores case; a named one
    // searches only that entry.
    EXPECT_NE(all.FindEntity("CPU"), nullptr);          // inside the library entry
    EXPECT_NE(all.FindPackage("lp"), nullptr);
    EXPECT_NE(all.FindArchitecture("rtl", "top"), nullptr);
    EXPECT_EQ(all.FindArchitecture("rtl", "cpu"), nullptr);
    EXPECT_EQ(ProjectIterator("mylib.lib").FindEntity("top"), nullptr);
    EXPECT_NE(ProjectIterator("mylib.lib").FindEntity("cpu"), nullptr);
    EXPECT_EQ(std::string(all.FileOfEntity("top")), t.file("top.vhd"));
    // db_find_entity searches top-level sources only, so "cpu" in the library is missed.
    EXPECT_EQ(db_find_entity("cpu"), nullptr);          // top-level sources only
    EXPECT_NE(db_find_entity("TOP"), nullptr);

    char* text = strdup("");
    // On success PathOf writes the entry-relative path into text; on failure it returns 0 and
    // leaves text as it was.
    EXPECT_EQ(all.PathOf("cpu+", &text), 1);
    EXPECT_STREQ(text, "mylib.lib/cpu+");
    EXPECT_EQ(all.PathOf("nothing", &text), 0);
    EXPECT_STREQ(text, "mylib.lib/cpu+");
    free(text);
    EXPECT_EQ(all.FindByPath("mylib.lib/cpu.vhd"), cpufile);
    EXPECT_EQ(all.FindByPath("pkg.vhd/x"), nullptr);
    EXPECT_EQ(all.FindByBaseName("cpu+"), cpufile);

    // db_entities returns a list the caller owns; its Names array and each name are malloc'd.
    std::unique_ptr<UnitList> ents(db_entities());
    char** n = ents->Names();
    ASSERT_EQ(ents->Count(), 2);
    EXPECT_STREQ(n[0], "top");
    EXPECT_STREQ(n[1], "cpu");
    free(n[0]); free(n[1]); free(n);
    NameList archs(true);
    db_architecture_names(&archs);
    EXPECT_STREQ(archs.First()->name, "top (rtl)");
    // A null item and an item with no file above it both give "FILENOTFOUND".
    EXPECT_STREQ(db_item_file(nullptr), "FILENOTFOUND");
    tobj* orphan = new_BlockType(nullptr, new_tblock(S("b"), 1, nullptr, nullptr));
    EXPECT_STREQ(db_item_file(orphan), "FILENOTFOUND");
    free_tobj(orphan);
}

TEST_F(LookupTest, SignalsVisibleInUnit)
{
    db_add_signal(rtl, S("s1"), 3, S("bit"));
    tobj* b = db_add_block(rtl, S("blk"), 4);
    db_add_signal(b, S("s2"), 5, S("bit"));
    db_add_constant(rtl, S("c"), 6, S("bit"));
    std::unique_ptr<UnitList> l(db_unit_items(rtl));
    std::vector<std::string> got;
    for (UnitEntry* e = l->Head(); e; e = e->next)
        got.push_back(tobj_name(e->item));
    // Only signals and ports are gathered, including the block's signal, in the order s2, s1, p;
    // the constant is left out.
    EXPECT_EQ(got, (V{"s2", "s1", "p"}));
    UnitList u;
    u.Add(top, 1);
    // FindBase matches the base name of the path, whatever its directory.
    EXPECT_EQ(u.FindBase("/x/y/top.vhd"), top);
    EXPECT_EQ(u.Head()->mark, 1);
    EXPECT_EQ(u.Item(0), top);
    EXPECT_EQ(u.Item(1), nullptr);
}

TEST_F(LookupTest, DependentsRelativeNamesAndShifts)
{
    top->payload.file->dependencies = new_tname(S("/w/pkg.vhd"));
    int n = 0;
    // Lists each file whose dependencies name the path, with the count through n; a path nothing
    // depends on gives null.
    char* deps = ProjectIterator().Dependents("/w/pkg.vhd", &n);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(deps, "File : top.vhd\n");
    free(deps);
    EXPECT_EQ(ProjectIterator().Dependents(t.file("top.vhd").c_str(), &n), nullptr);

    std::string base = t.file("p.prj");
    bvtest::write_file(t.file("mylib.lib"), "");
    // Relativising and then expanding against the same project path restores both the file name
    // and the dependency, with no host message.
    ProjectIterator().RelativisePaths(base.c_str(), "");
    EXPECT_STREQ(top->payload.file->name, "./top.vhd");
    char* rel = ProjectIterator::RelativePath("/w/pkg.vhd", base.c_str());
    EXPECT_STREQ(top->payload.file->dependencies->name, rel);
    free(rel);
    ProjectIterator().ExpandPaths(base.c_str(), "");
    EXPECT_EQ(std::string(top->payload.file->name), t.file("top.vhd"));
    EXPECT_STREQ(top->payload.file->dependencies->name, "/w/pkg.vhd");
    EXPECT_TRUE(host.messages.empty());

    db_add_signal(rtl, S("late"), 20, S("bit"));
    db_add_signal(rtl, S("early"), 10, S("bit"));
    ObjIterator units(top->payload.file->units);
    db_shift_item_lines(&units, 10, -3);
    EXPECT_EQ(item_line(rtl->payload.unit->EArch.declarations), 10);
    EXPECT_EQ(item_line(rtl->payload.unit->EArch.declarations->next), 17);
}

TEST_F(DbTest, FailedReverseChecksKeepNames)
{
    tobj* rel = add_file("rel.vhd");
    tobj* deep = add_file("../../../x.vhd");
    deep->payload.file->dependencies = new_tname(S("../../../y.vhd"));
    // A failed relativising or expanding keeps the old name and reports each problem through the
    // host.
    ProjectIterator().RelativisePaths("/p/q.prj", nullptr);
    EXPECT_STREQ(tobj_name(rel), "rel.vhd");
    ProjectIterator(deep, nullptr).ExpandPaths("/p/q.prj", nullptr);
    EXPECT_STREQ(tobj_name(deep), "../../../x.vhd");
    EXPECT_EQ(host.messages, (V{"Problem file:  rel.vhd", "Problem file:  ../../../x.vhd",
                                "Problem depends:  fi:../../../x.vhd re: or:../../../y.vhd",
                                "File Problem: ../../../x.vhd /x.vhd",
                                "Depend Problem: ../../../x.vhd ../../../y.vhd"}));
}

TEST(NameListTest, Cases)
{
    NameList own("top", true);
    EXPECT_TRUE(own.Contains("/a/b/TOP"));
    own.AppendName("x");
    EXPECT_FALSE(own.Contains("/a/x"));
    EXPECT_TRUE(own.Contains("X"));
    // AddUnique ignores case, so "X" is a duplicate and returns 0; a new name returns 1, and with
    // false it goes to the front.
    EXPECT_EQ(own.AddUnique("X", true), 0);
    EXPECT_EQ(own.AddUnique("y", false), 1);
    EXPECT_STREQ(own.First()->name, "y");
    EXPECT_STREQ(own.Last()->name, "x");
    EXPECT_EQ(own.Count(), 2);
    EXPECT_EQ(own.AddUniqueItem(new_tname(new_tmstring("y")), true), 0);
    tname* kept = new_tname(new_tmstring("z"));
    {
        // Made with false, the list does not free what it holds, so kept is still readable after
        // the list is gone.
        NameList borrowed(false);
        borrowed.Append(kept);
        EXPECT_TRUE(borrowed.ContainsItem(kept));
    }
    EXPECT_STREQ(kept->name, "z");
    free_tname(kept);
}

} // namespace
