// Design-data model: one table-driven engine over record descriptors, with
// the typed entry points of the model as thin wrappers around it.
#include "kvt.h"
#include "kvt_engine.h"
#include "dbhost.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

// ---- design host ----------------------------------------------------------

void DesignHost::internal_error(const char*)
{
    // Null-host default: the text goes to stdout and the process ends with status 1, never
    // returning to the caller.
    fputs("Fatal error in incremental parser\n", stdout);
    fflush(stdout);
    exit(1);
}

// The fallback host, so current_host is never null.
static DesignHost null_host;
static DesignHost* current_host = &null_host;

DesignHost* design_host() { return current_host; }

DesignHost* set_design_host(DesignHost* host)
{
    DesignHost* old = current_host;
    current_host = host ? host : &null_host;
    // A previous null host is reported as null, so passing the returned value back to
    // set_design_host restores the earlier host either way.
    return old == &null_host ? nullptr : old;
}

// ---- runtime ----------------------------------------------------------------

tmstring new_tmstring(const char* text)
{
    // Null maps to null, not to an empty text.
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char* s = (char*)malloc(n);
    // Allocation failure ends the process, so a non-null text never yields a null copy.
    if (!s)
        data_fatal_error("no room");
    memcpy(s, text, n);
    return s;
}

void free_tmstring(tmstring text) { free(text); }

void* alloc_record(size_t size)
{
    // calloc zeroes every word, so the fields, next and back of a new record start null or zero; a
    // zero size still gets one byte.
    void* p = calloc(1, size ? size : 1);
    if (!p)
        data_fatal_error("no room");
    return p;
}

void data_fatal_error(const char* text)
{
    // Goes straight to stderr, bypassing the design host, unlike tm_internal_error.
    fprintf(stderr, "*** fatal error: %s\n", text);
    exit(1);
}

void tm_internal_error(const char* text) { design_host()->internal_error(text); }

// ---- descriptors ------------------------------------------------------------

#define F(k) {k, nullptr}
#define V(t) {K_VAL, &D_##t}
#define L(t) {K_LIST, &D_##t}
#define S F(K_STR)
#define N F(K_NUM)
#define I F(K_INT)
#define R F(K_RT)

// Declared ahead so the constructor tables can name descriptors that are defined after them.
extern const TypeDesc D_tobj, D_tunit, D_tdeclaration, D_tdatakind, D_tmode, D_tconfigunit,
    D_tcontext, D_tinstunit, D_tinstancespec, D_ttypedef, D_tproject, D_tfile, D_tblock,
    D_tinstance, D_tformal, D_ttypedecl, D_tname, D_tliteral, D_tindex, D_trecfield, D_tbreakpoint;

// The tag in word 0 indexes this array, so the order of each table fixes which constructor a tag
// means. Every tobj constructor has the same two fields, a raw R word and an owned payload;
// k_next_index takes the field count from the first constructor, so a listed tagged type needs
// that count in each.
static const Ctor C_tobj[] = {
    {"FileType", 2, {R, V(tfile)}}, {"UnitType", 2, {R, V(tunit)}},
    {"DeclarationType", 2, {R, V(tdeclaration)}}, {"ContextType", 2, {R, V(tcontext)}},
    {"InstanceType", 2, {R, V(tinstance)}}, {"FormalType", 2, {R, V(tformal)}},
    {"BlockType", 2, {R, V(tblock)}}};
static const Ctor C_tunit[] = {
    {"Eentity", 6, {S, N, L(tobj), L(tobj), L(tobj), L(tobj)}},
    {"EArch", 7, {S, S, N, L(tobj), L(tobj), L(tobj), L(tobj)}},
    {"EPackage", 4, {S, N, L(tobj), L(tobj)}},
    {"EConfiguration", 4, {S, S, N, L(tobj)}}};
static const Ctor C_tdeclaration[] = {
    {"EConfigspec", 3, {V(tinstancespec), S, V(tconfigunit)}},
    {"EProcess", 3, {S, N, L(tobj)}},
    {"EFunction", 5, {S, N, L(tobj), L(tobj), S}},
    {"EProcedure", 4, {S, N, L(tobj), L(tobj)}},
    {"EDataObject", 4, {V(tdatakind), S, N, S}},
    {"EType", 3, {S, N, S}}};
static const Ctor C_tdatakind[] = {{"ESignal", 0, {}}, {"EVariable", 0, {}}, {"EConstant", 0, {}}};
static const Ctor C_tmode[] = {{"EInput", 0, {}}, {"EOutput", 0, {}}, {"EInOut", 0, {}}};
static const Ctor C_tconfigunit[] = {{"EEntityRef", 2, {S, S}}, {"EConfigRef", 1, {S}}, {"EOpen", 0, {}}};
static const Ctor C_tcontext[] = {{"ELibraryRef", 1, {S}}, {"EPackageRef", 2, {S, S}}};
static const Ctor C_tinstunit[] = {{"EComponentRef", 1, {S}}, {"EEEntityRef", 2, {S, S}}, {"EEConfigRef", 1, {S}}};
static const Ctor C_tinstancespec[] = {{"EAll", 0, {}}, {"EOthers", 0, {}}, {"EListed", 1, {L(tname)}}};
static const Ctor C_ttypedef[] = {
    {"TDStd", 0, {}}, {"TDEnumeration", 1, {L(tliteral)}}, {"TDNumeric", 0, {}},
    {"TDArray", 2, {L(tindex), S}}, {"TDRecord", 1, {L(trecfield)}}, {"TDAccess", 1, {S}},
    {"TDFile", 1, {S}}, {"TDSubType", 2, {S, S}}};
// Untagged types have one unnamed constructor. R fields (here the tree pointer, in tfile the
// buffer) are stored as raw words that the engine never frees or copies deeply.
static const Ctor C_tproject[] = {{nullptr, 10, {S, S, S, S, I, S, S, I, R, L(tobj)}}};
static const Ctor C_tfile[] = {{nullptr, 7, {S, L(tobj), L(tname), N, R, L(ttypedecl), L(tbreakpoint)}}};
static const Ctor C_tblock[] = {{nullptr, 4, {S, N, L(tobj), L(tobj)}}};
static const Ctor C_tinstance[] = {{nullptr, 3, {S, N, V(tinstunit)}}};
static const Ctor C_tformal[] = {{nullptr, 6, {V(tdatakind), S, N, V(tmode), S, N}}};
static const Ctor C_ttypedecl[] = {{nullptr, 3, {S, V(ttypedef), R}}};
static const Ctor C_tname[] = {{nullptr, 1, {S}}};
static const Ctor C_trecfield[] = {{nullptr, 2, {S, S}}};
static const Ctor C_tbreakpoint[] = {{nullptr, 1, {N}}};

// Arguments in order: type name, whether word 0 holds a tag, whether records carry next and back
// words, constructor count, table, and limit, which none of the engine functions in this file
// read.
#define CT(t, listed, limit) const TypeDesc D_##t = {#t, true, listed, sizeof(C_##t) / sizeof(Ctor), C_##t, limit};
// Untagged types always get one constructor and a zero limit; tliteral and tindex reuse tname's
// table of one string field.
#define TU(t, c, listed) const TypeDesc D_##t = {#t, false, listed, 1, c, 0};
// Of the tagged types only tobj is listed.
CT(tobj, true, 19)
CT(tunit, false, 18)
CT(tdeclaration, false, 15)
CT(tdatakind, false, 13)
CT(tmode, false, 11)
CT(tconfigunit, false, 14)
CT(tcontext, false, 15)
CT(tinstunit, false, 17)
CT(tinstancespec, false, 11)
CT(ttypedef, false, 17)
TU(tproject, C_tproject, true)
TU(tfile, C_tfile, true)
TU(tblock, C_tblock, false)
TU(tinstance, C_tinstance, false)
TU(tformal, C_tformal, false)
TU(ttypedecl, C_ttypedecl, true)
TU(tname, C_tname, true)
TU(tliteral, C_tname, true)
TU(tindex, C_tname, true)
TU(trecfield, C_trecfield, true)
TU(tbreakpoint, C_tbreakpoint, true)

// ---- engine -----------------------------------------------------------------

static inline kword* W(void* r) { return (kword*)r; }

// One leading word holds the tag in tagged types; untagged records start their fields at word 0.
int k_base(const TypeDesc* d) { return d->ctor ? 1 : 0; }

static const Ctor* ctor_of(const TypeDesc* d, void* v)
{
    if (!d->ctor)
        return &d->ctors[0];
    kword tag = W(v)[0];
    // An out-of-range tag yields null, which each caller below reports as "bad tag".
    return tag < (kword)d->nctors ? &d->ctors[tag] : nullptr;
}

// next sits right after the first constructor's fields, back one word later. Example: a tobj has
// base 1 and two fields, so it is [tag, view word, payload, next, back] with next at word 3; a
// tfile is untagged with seven fields, so next is word 7 and back word 8.
int k_next_index(const TypeDesc* d) { return k_base(d) + d->ctors[0].n; }

static void** nextp(const TypeDesc* d, void* v) { return (void**)&W(v)[k_next_index(d)]; }
static void** backp(const TypeDesc* d, void* v) { return (void**)&W(v)[k_next_index(d) + 1]; }

void* k_alloc(const TypeDesc* d, int tag)
{
    const Ctor* c = d->ctor ? &d->ctors[tag] : &d->ctors[0];
    // Only listed types get the two link words, and the size follows the chosen constructor, so
    // tagged records vary in size by tag.
    int words = k_base(d) + c->n + (d->listed ? 2 : 0);
    void* r = alloc_record(words * sizeof(kword));
    if (d->ctor)
        W(r)[0] = tag;
    return r;
}

static void* k_new(const TypeDesc* d, int tag, std::initializer_list<kword> args)
{
    // Arguments fill the fields in descriptor order after the tag, so their count must match the
    // constructor's. next and back stay zero from alloc_record, so a new record starts unlinked.
    void* r = k_alloc(d, tag);
    int i = k_base(d);
    for (kword a : args)
        W(r)[i++] = a;
    return r;
}

void k_free_list(const TypeDesc* d, void* l);

void k_free(const TypeDesc* d, void* v)
{
    if (!v)
        return;
    const Ctor* c = ctor_of(d, v);
    if (!c) {
        // With the null host this exits; a host that returns gets the record itself freed without
        // its fields.
        tm_internal_error("bad tag");
    } else {
        for (int i = 0; i < c->n; i++) {
            kword w = W(v)[k_base(d) + i];
            switch (c->f[i].k) {
            case K_STR: free_tmstring((char*)w); break;
            case K_VAL: k_free(c->f[i].t, (void*)w); break;
            case K_LIST: k_free_list(c->f[i].t, (void*)w); break;
            default: break;
            }
        }
    }
    free(v);
}

void k_free_list(const TypeDesc* d, void* l)
{
    while (l) {
        // next is read before the element is freed.
        void* n = *nextp(d, l);
        k_free(d, l);
        l = n;
    }
}

void* k_copy_list(const TypeDesc* d, void* l);

// Deep copy under the same tag: owned strings, values and lists are duplicated, R words are shared
// as raw values, and the copy's next and back start zero. A bad tag yields null.
void* k_copy(const TypeDesc* d, void* v)
{
    if (!v)
        return nullptr;
    const Ctor* c = ctor_of(d, v);
    if (!c) {
        tm_internal_error("bad tag");
        return nullptr;
    }
    void* r = k_alloc(d, d->ctor ? (int)W(v)[0] : 0);
    for (int i = 0; i < c->n; i++) {
        int at = k_base(d) + i;
        kword w = W(v)[at];
        switch (c->f[i].k) {
        case K_STR: w = (kword)new_tmstring((char*)w); break;
        case K_VAL: w = (kword)k_copy(c->f[i].t, (void*)w); break;
        case K_LIST: w = (kword)k_copy_list(c->f[i].t, (void*)w); break;
        default: break;
        }
        W(r)[at] = w;
    }
    return r;
}

void* k_copy_list(const TypeDesc* d, void* l)
{
    void* head = nullptr;
    void* last = nullptr;
    for (; l; l = *nextp(d, l)) {
        void* c = k_copy(d, l);
        // An element whose copy fails is left out of the new list.
        if (!c)
            continue;
        *backp(d, c) = *backp(d, l);
        if (last)
            *nextp(d, last) = c;
        else
            head = c;
        last = c;
    }
    return head;
}

static int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int k_compare_list(const TypeDesc* d, void* a, void* b);

// Null texts sort before every text.
static int compare_text(const char* a, const char* b)
{
    // Equal pointers, two nulls included, compare equal before strcmp is reached.
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return sign(strcmp(a, b));
}

int k_compare(const TypeDesc* d, void* a, void* b)
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    // Records of different constructors are ordered by tag value alone, without looking at their
    // fields.
    if (d->ctor && W(a)[0] != W(b)[0])
        return (int)(W(a)[0] - W(b)[0]);
    const Ctor* c = ctor_of(d, a);
    if (!c) {
        tm_internal_error("bad tag");
        return 0;
    }
    for (int i = 0; i < c->n; i++) {
        int at = k_base(d) + i;
        kword x = W(a)[at], y = W(b)[at];
        int r = 0;
        switch (c->f[i].k) {
        case K_STR: r = compare_text((char*)x, (char*)y); break;
        case K_NUM: r = (uint32_t)x < (uint32_t)y ? -1 : (uint32_t)x > (uint32_t)y ? 1 : 0; break;
        case K_INT: r = (long)x < (long)y ? -1 : (long)x > (long)y ? 1 : 0; break;
        case K_RT: r = x < y ? -1 : x > y ? 1 : 0; break;
        case K_VAL: r = k_compare(c->f[i].t, (void*)x, (void*)y); break;
        case K_LIST: r = k_compare_list(c->f[i].t, (void*)x, (void*)y); break;
        }
        if (r)
            return r;
    }
    return 0;
}

int k_compare_list(const TypeDesc* d, void* a, void* b)
{
    while (a && b) {
        int r = k_compare(d, a, b);
        if (r)
            return r;
        a = *nextp(d, a);
        b = *nextp(d, b);
    }
    // When one list is a prefix of the other, the shorter sorts first: [a, b] against [a] gives 1.
    return a ? 1 : b ? -1 : 0;
}

// Walks to the last element and hangs e after it, so each append costs the list's length; e keeps
// its own next, so a whole chain can be appended. An empty list simply yields e.
void* k_append(const TypeDesc* d, void* l, void* e, void* link)
{
    if (!l)
        return e;
    void* last = l;
    while (*nextp(d, last))
        last = *nextp(d, last);
    *nextp(d, last) = e;
    *backp(d, last) = link;
    return l;
}

// Like k_append without the link argument; the back words of b's elements keep their values.
void* k_concat(const TypeDesc* d, void* a, void* b)
{
    if (!a)
        return b;
    void* last = a;
    while (*nextp(d, last))
        last = *nextp(d, last);
    *nextp(d, last) = b;
    return a;
}

// From the second element on, each element's back is set to owner; the first element's back is
// untouched, and an empty list returns null.
void* k_link(const TypeDesc* d, void* owner, void* l)
{
    if (l)
        for (void* e = *nextp(d, l); e; e = *nextp(d, e))
            *backp(d, e) = owner;
    return l;
}

// A null e leaves the list as it is; pos 0 or less, or an empty list, puts e in front. Otherwise e
// goes after element pos-1, clamped to the last: with [A, B, C], pos 2 gives [A, B, e, C] and pos
// 10 gives [A, B, C, e]. e's own next is overwritten, so only e itself is inserted, and its back
// becomes link.
void* k_insert(const TypeDesc* d, void* l, int pos, void* e, void* link)
{
    if (!e)
        return l;
    if (pos <= 0 || !l) {
        *nextp(d, e) = l;
        *backp(d, e) = link;
        return e;
    }
    void* prev = l;
    for (int i = 1; i < pos && *nextp(d, prev); i++)
        prev = *nextp(d, prev);
    *nextp(d, e) = *nextp(d, prev);
    *nextp(d, prev) = e;
    *backp(d, e) = link;
    return l;
}

// Unlinks and deep-frees the element at pos and returns the head; pos 0 returns the old second
// element. Negative positions and positions past the end change nothing: with [A, B, C], pos 2
// frees C, pos 3 finds no victim, and pos 4 stops when the walk runs out. The following element's
// back word is not updated.
void* k_delete(const TypeDesc* d, void* l, int pos)
{
    if (!l || pos < 0)
        return l;
    if (pos == 0) {
        void* n = *nextp(d, l);
        k_free(d, l);
        return n;
    }
    void* prev = l;
    for (int i = 1; i < pos; i++) {
        prev = *nextp(d, prev);
        if (!prev)
            return l;
    }
    void* victim = *nextp(d, prev);
    if (victim) {
        *nextp(d, prev) = *nextp(d, victim);
        k_free(d, victim);
    }
    return l;
}

// ---- typed entry points -----------------------------------------------------

#define NEW0(T, C) T* new_##C() { return (T*)k_new(&D_##T, C##_tag, {}); }
// Casts pointers and texts into raw kword field values.
#define K(x) (kword)(x)

// A tobj holds the raw view word v and owns its payload, so freeing or copying the tobj frees or
// copies the payload with it.
tobj* new_FileType(void* v, tfile* p) { return (tobj*)k_new(&D_tobj, FileType_tag, {K(v), K(p)}); }
tobj* new_UnitType(void* v, tunit* p) { return (tobj*)k_new(&D_tobj, UnitType_tag, {K(v), K(p)}); }
tobj* new_DeclarationType(void* v, tdeclaration* p) { return (tobj*)k_new(&D_tobj, DeclarationType_tag, {K(v), K(p)}); }
tobj* new_ContextType(void* v, tcontext* p) { return (tobj*)k_new(&D_tobj, ContextType_tag, {K(v), K(p)}); }
tobj* new_InstanceType(void* v, tinstance* p) { return (tobj*)k_new(&D_tobj, InstanceType_tag, {K(v), K(p)}); }
tobj* new_FormalType(void* v, tformal* p) { return (tobj*)k_new(&D_tobj, FormalType_tag, {K(v), K(p)}); }
tobj* new_BlockType(void* v, tblock* p) { return (tobj*)k_new(&D_tobj, BlockType_tag, {K(v), K(p)}); }
// Parameters map one-to-one, in order, onto the constructor's fields in C_tunit; texts and lists
// passed in become owned, so the texts must be malloc'ed (for instance by new_tmstring), since
// free_tunit frees them.
tunit* new_Eentity(tmstring n, kword l, tobj* c, tobj* g, tobj* p, tobj* d)
{ return (tunit*)k_new(&D_tunit, Eentity_tag, {K(n), l, K(c), K(g), K(p), K(d)}); }
tunit* new_EArch(tmstring n, tmstring e, kword l, tobj* c, tobj* d, tobj* b, tobj* i)
{ return (tunit*)k_new(&D_tunit, EArch_tag, {K(n), K(e), l, K(c), K(d), K(b), K(i)}); }
tunit* new_EPackage(tmstring n, kword l, tobj* c, tobj* d)
{ return (tunit*)k_new(&D_tunit, EPackage_tag, {K(n), l, K(c), K(d)}); }
tunit* new_EConfiguration(tmstring n, tmstring e, kword l, tobj* i)
{ return (tunit*)k_new(&D_tunit, EConfiguration_tag, {K(n), K(e), l, K(i)}); }
tdeclaration* new_EConfigspec(tinstancespec* i, tmstring c, tconfigunit* b)
{ return (tdeclaration*)k_new(&D_tdeclaration, EConfigspec_tag, {K(i), K(c), K(b)}); }
tdeclaration* new_EProcess(tmstring n, kword l, tobj* d)
{ return (tdeclaration*)k_new(&D_tdeclaration, EProcess_tag, {K(n), l, K(d)}); }
tdeclaration* new_EFunction(tmstring n, kword l, tobj* p, tobj* d, tmstring r)
{ return (tdeclaration*)k_new(&D_tdeclaration, EFunction_tag, {K(n), l, K(p), K(d), K(r)}); }
tdeclaration* new_EProcedure(tmstring n, kword l, tobj* p, tobj* d)
{ return (tdeclaration*)k_new(&D_tdeclaration, EProcedure_tag, {K(n), l, K(p), K(d)}); }
tdeclaration* new_EDataObject(tdatakind* k, tmstring n, kword l, tmstring t)
{ return (tdeclaration*)k_new(&D_tdeclaration, EDataObject_tag, {K(k), K(n), l, K(t)}); }
tdeclaration* new_EType(tmstring n, kword l, tmstring d)
{ return (tdeclaration*)k_new(&D_tdeclaration, EType_tag, {K(n), l, K(d)}); }
// Tagged records without fields: the tag word is all they hold.
NEW0(tdatakind, ESignal) NEW0(tdatakind, EVariable) NEW0(tdatakind, EConstant)
NEW0(tmode, EInput) NEW0(tmode, EOutput) NEW0(tmode, EInOut)
tconfigunit* new_EEntityRef(tmstring e, tmstring a) { return (tconfigunit*)k_new(&D_tconfigunit, EEntityRef_tag, {K(e), K(a)}); }
tconfigunit* new_EConfigRef(tmstring c) { return (tconfigunit*)k_new(&D_tconfigunit, EConfigRef_tag, {K(c)}); }
NEW0(tconfigunit, EOpen)
tcontext* new_ELibraryRef(tmstring l) { return (tcontext*)k_new(&D_tcontext, ELibraryRef_tag, {K(l)}); }
tcontext* new_EPackageRef(tmstring p, tmstring l) { return (tcontext*)k_new(&D_tcontext, EPackageRef_tag, {K(p), K(l)}); }
tinstunit* new_EComponentRef(tmstring c) { return (tinstunit*)k_new(&D_tinstunit, EComponentRef_tag, {K(c)}); }
tinstunit* new_EEEntityRef(tmstring e, tmstring a) { return (tinstunit*)k_new(&D_tinstunit, EEEntityRef_tag, {K(e), K(a)}); }
tinstunit* new_EEConfigRef(tmstring c) { return (tinstunit*)k_new(&D_tinstunit, EEConfigRef_tag, {K(c)}); }
NEW0(tinstancespec, EAll) NEW0(tinstancespec, EOthers)
tinstancespec* new_EListed(tname* l) { return (tinstancespec*)k_new(&D_tinstancespec, EListed_tag, {K(l)}); }
NEW0(ttypedef, TDStd) NEW0(ttypedef, TDNumeric)
ttypedef* new_TDEnumeration(tliteral* l) { return (ttypedef*)k_new(&D_ttypedef, TDEnumeration_tag, {K(l)}); }
ttypedef* new_TDArray(tindex* i, tmstring e) { return (ttypedef*)k_new(&D_ttypedef, TDArray_tag, {K(i), K(e)}); }
ttypedef* new_TDRecord(trecfield* f) { return (ttypedef*)k_new(&D_ttypedef, TDRecord_tag, {K(f)}); }
ttypedef* new_TDAccess(tmstring t) { return (ttypedef*)k_new(&D_ttypedef, TDAccess_tag, {K(t)}); }
ttypedef* new_TDFile(tmstring t) { return (ttypedef*)k_new(&D_ttypedef, TDFile_tag, {K(t)}); }
ttypedef* new_TDSubType(tmstring b, tmstring c) { return (ttypedef*)k_new(&D_ttypedef, TDSubType_tag, {K(b), K(c)}); }
// tree goes into an R field and is kept but never freed or copied; the files list is owned and
// freed with the project.
tproject* new_tproject(tmstring p, tmstring s, tmstring t, tmstring sdf, long v87, tmstring vf, tmstring x,
                       long n, void* tree, tobj* files)
{ return (tproject*)k_new(&D_tproject, 0, {K(p), K(s), K(t), K(sdf), K(v87), K(vf), K(x), K(n), K(tree), K(files)}); }
// buf is stored as a raw R word and st as an N field.
tfile* new_tfile(tmstring n, tobj* u, tname* d, kword st, void* buf, ttypedecl* ty, tbreakpoint* bp)
{ return (tfile*)k_new(&D_tfile, 0, {K(n), K(u), K(d), st, K(buf), K(ty), K(bp)}); }
tblock* new_tblock(tmstring l, kword ln, tobj* d, tobj* b) { return (tblock*)k_new(&D_tblock, 0, {K(l), ln, K(d), K(b)}); }
tinstance* new_tinstance(tmstring l, kword ln, tinstunit* u) { return (tinstance*)k_new(&D_tinstance, 0, {K(l), ln, K(u)}); }
tformal* new_tformal(tdatakind* k, tmstring n, kword l, tmode* m, tmstring t, kword p)
{ return (tformal*)k_new(&D_tformal, 0, {K(k), K(n), l, K(m), K(t), p}); }
ttypedecl* new_ttypedecl(tmstring n, ttypedef* d, void* node) { return (ttypedecl*)k_new(&D_ttypedecl, 0, {K(n), K(d), K(node)}); }
tname* new_tname(tmstring n) { return (tname*)k_new(&D_tname, 0, {K(n)}); }
tliteral* new_tliteral(tmstring n) { return (tliteral*)k_new(&D_tliteral, 0, {K(n)}); }
tindex* new_tindex(tmstring n) { return (tindex*)k_new(&D_tindex, 0, {K(n)}); }
trecfield* new_trecfield(tmstring n, tmstring t) { return (trecfield*)k_new(&D_trecfield, 0, {K(n), K(t)}); }
tbreakpoint* new_tbreakpoint(kword l) { return (tbreakpoint*)k_new(&D_tbreakpoint, 0, {l}); }

// Per-type wrappers that bind each engine function to its descriptor. Only the seven types passed
// to LIST_OPS get these list operations; tproject gets its own set below, without copy or compare.
#define VALUE_OPS(T)                                                                    \
    void free_##T(T* v) { k_free(&D_##T, v); }                                          \
    T* copy_##T(T* v) { return (T*)k_copy(&D_##T, v); }                                 \
    int compare_##T(T* a, T* b) { return k_compare(&D_##T, a, b); }                     \
    void fprint_##T(FILE* f, T* v) { k_print(f, &D_##T, v); }                           \
    int fscan_##T(FILE* f, T** v) { return k_scan(f, &D_##T, (void**)v); }
#define LIST_OPS(T)                                                                     \
    void free_##T##_list(T* l) { k_free_list(&D_##T, l); }                              \
    T* append_##T##_list(T* l, T* e, T* link) { return (T*)k_append(&D_##T, l, e, link); } \
    T* link_##T##_list(T* owner, T* l) { return (T*)k_link(&D_##T, owner, l); }         \
    T* copy_##T##_list(T* l) { return (T*)k_copy_list(&D_##T, l); }                     \
    int compare_##T##_list(T* a, T* b) { return k_compare_list(&D_##T, a, b); }         \
    void fprint_##T##_list(FILE* f, T* l) { k_print_list(f, &D_##T, l); }               \
    int fscan_##T##_list(FILE* f, T** l) { return k_scan_list(f, &D_##T, (void**)l); }

VALUE_OPS(tobj) VALUE_OPS(tunit) VALUE_OPS(tdeclaration) VALUE_OPS(ttypedef)
VALUE_OPS(tdatakind) VALUE_OPS(tmode) VALUE_OPS(tconfigunit) VALUE_OPS(tcontext)
VALUE_OPS(tinstunit) VALUE_OPS(tinstancespec) VALUE_OPS(tfile) VALUE_OPS(tblock)
VALUE_OPS(tinstance) VALUE_OPS(tformal) VALUE_OPS(ttypedecl) VALUE_OPS(tname)
VALUE_OPS(tliteral) VALUE_OPS(tindex) VALUE_OPS(trecfield) VALUE_OPS(tbreakpoint)
LIST_OPS(tobj) LIST_OPS(ttypedecl) LIST_OPS(tname) LIST_OPS(tliteral)
LIST_OPS(tindex) LIST_OPS(trecfield) LIST_OPS(tbreakpoint)

void free_tproject(tproject* v) { k_free(&D_tproject, v); }
void fprint_tproject(FILE* f, tproject* v) { k_print(f, &D_tproject, v); }
int fscan_tproject(FILE* f, tproject** v) { return k_scan(f, &D_tproject, (void**)v); }
void free_tproject_list(tproject* l) { k_free_list(&D_tproject, l); }
tproject* append_tproject_list(tproject* l, tproject* e, tproject* link) { return (tproject*)k_append(&D_tproject, l, e, link); }
tproject* link_tproject_list(tproject* owner, tproject* l) { return (tproject*)k_link(&D_tproject, owner, l); }
void fprint_tproject_list(FILE* f, tproject* l) { k_print_list(f, &D_tproject, l); }
int fscan_tproject_list(FILE* f, tproject** l) { return k_scan_list(f, &D_tproject, (void**)l); }
tfile* append_tfile_list(tfile* l, tfile* e, tfile* link) { return (tfile*)k_append(&D_tfile, l, e, link); }
tobj* concat_tobj_list(tobj* a, tobj* b) { return (tobj*)k_concat(&D_tobj, a, b); }
tproject* concat_tproject_list(tproject* a, tproject* b) { return (tproject*)k_concat(&D_tproject, a, b); }
tfile* concat_tfile_list(tfile* a, tfile* b) { return (tfile*)k_concat(&D_tfile, a, b); }
// The removed item is deep-freed together with its payload.
tobj* delete_tobj_list(tobj* l, int p) { return (tobj*)k_delete(&D_tobj, l, p); }
tproject* insert_tproject_list(tproject* l, int p, tproject* e, tproject* link) { return (tproject*)k_insert(&D_tproject, l, p, e, link); }
tproject* delete_tproject_list(tproject* l, int p) { return (tproject*)k_delete(&D_tproject, l, p); }
