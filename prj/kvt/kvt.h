// Design-data model: typed heap records for projects, files, design units,
// declarations, context clauses, instances, formals and blocks, with deep
// free, copy, three-way compare, a constructor-syntax text writer and reader,
// and list operations.  Plain records, one machine word per field; a null
// pointer is a legal value of every type.
#pragma once
#include <cstdio>
#include <cstdint>

// Strings are plain C strings, and a null tmstring is a different value from an empty one: the
// writer prints null as @ and empty text as two quotes, and the reader keeps them apart.
typedef char* tmstring;
// Every field of every record is held in one kword, whether it is a string, a number or a pointer,
// so the text format can reach field i of any record by indexing a word array.
typedef unsigned long kword;
// The descriptor-driven reader and writer cast each record to kword* and read or write its fields
// as consecutive words. That only lines up with these structs when a pointer and a kword are the
// same size.
static_assert(sizeof(kword) == sizeof(void*), "one word per field");

// The forward declarations let records point at each other in cycles; for example, a tunit holds
// tobj lists whose payloads can be units again.
struct tobj; struct tunit; struct tdeclaration; struct tdatakind; struct tmode;
struct tconfigunit; struct tcontext; struct tinstunit; struct tinstancespec;
struct ttypedef; struct tproject; struct tfile; struct tblock; struct tinstance;
struct tformal; struct ttypedecl; struct tname; struct tliteral; struct tindex;
struct trecfield; struct tbreakpoint;

// tobj tags
enum { FileType_tag, UnitType_tag, DeclarationType_tag, ContextType_tag,
       InstanceType_tag, FormalType_tag, BlockType_tag };
// Like the tobj tags above, each enum here numbers the variants of one tagged type from zero.
// k_print and scan_ctor use the tag as an index into that type's constructor table, so reordering
// an enum changes which constructor word is written for a record and which tag a word reads back
// as.
enum { Eentity_tag, EArch_tag, EPackage_tag, EConfiguration_tag };
enum { EConfigspec_tag, EProcess_tag, EFunction_tag, EProcedure_tag, EDataObject_tag, EType_tag };
// tdatakind and tmode records hold nothing but their tag, so these values are the whole content of
// such a record.
enum { ESignal_tag, EVariable_tag, EConstant_tag };
enum { EInput_tag, EOutput_tag, EInOut_tag };
// EOpen has no fields: new_EOpen takes no arguments, and the tconfigunit union has members only
// for the two reference variants.
enum { EEntityRef_tag, EConfigRef_tag, EOpen_tag };
enum { ELibraryRef_tag, EPackageRef_tag };
enum { EComponentRef_tag, EEEntityRef_tag, EEConfigRef_tag };
// EAll and EOthers carry only their tag; EListed alone holds a list of labels.
enum { EAll_tag, EOthers_tag, EListed_tag };
// TDStd and TDNumeric have no member in the ttypedef union, so they carry only the tag.
enum { TDStd_tag, TDEnumeration_tag, TDNumeric_tag, TDArray_tag, TDRecord_tag,
       TDAccess_tag, TDFile_tag, TDSubType_tag };

// A generic list node. The tag says which payload pointer is meaningful, and next and back chain
// the node to the others in its list.
struct tobj {
    kword tag;
    void* view;                     // runtime: project-tree item
    union {
        void* any;
        tfile* file; tunit* unit; tdeclaration* decl; tcontext* context;
        tinstance* instance; tformal* formal; tblock* block;
    } payload;
    tobj* next;
    tobj* back;
};

// The tag picks the live union member. A written record shows the tag's constructor word followed
// by that member's fields in declaration order, and the reader stores them from the word after the
// tag.
struct tunit {
    kword tag;
    union {
        struct { tmstring name; kword line; tobj* context; tobj* generics; tobj* ports; tobj* declarations; } Eentity;
        struct { tmstring name; tmstring entity; kword line; tobj* context; tobj* declarations; tobj* blocks; tobj* instances; } EArch;
        struct { tmstring name; kword line; tobj* context; tobj* declarations; } EPackage;
        struct { tmstring name; tmstring entity; kword line; tobj* items; } EConfiguration;
    };
};

struct tdeclaration {
    kword tag;
    union {
        // instances is a single tinstancespec value, not a list, and binding may be null like any
        // other pointer field.
        struct { tinstancespec* instances; tmstring component; tconfigunit* binding; } EConfigspec;
        struct { tmstring label; kword line; tobj* declarations; } EProcess;
        struct { tmstring name; kword line; tobj* parameters; tobj* declarations; tmstring return_type; } EFunction;
        struct { tmstring name; kword line; tobj* parameters; tobj* declarations; } EProcedure;
        // kind points to a one-word tdatakind record rather than holding the tag directly.
        struct { tdatakind* kind; tmstring name; kword line; tmstring type; } EDataObject;
        struct { tmstring name; kword line; tmstring definition; } EType;
    };
};

struct tdatakind { kword tag; };
struct tmode { kword tag; };

struct tconfigunit {
    kword tag;
    union {
        struct { tmstring entity; tmstring architecture; } EEntityRef;
        struct { tmstring configuration; } EConfigRef;
    };
};

struct tcontext {
    kword tag;
    union {
        struct { tmstring library; } ELibraryRef;
        struct { tmstring package; tmstring library; } EPackageRef;
    };
};

struct tinstunit {
    kword tag;
    union {
        struct { tmstring component; } EComponentRef;
        struct { tmstring entity; tmstring architecture; } EEEntityRef;
        struct { tmstring configuration; } EEConfigRef;
    };
};

struct tinstancespec {
    kword tag;
    union { struct { tname* labels; } EListed; };
};

// The variants name other types by text. Only the enumeration, array and record definitions hold
// element lists: literals, indexes and fields.
struct ttypedef {
    kword tag;
    union {
        struct { tliteral* literals; } TDEnumeration;
        struct { tindex* indexes; tmstring element; } TDArray;
        struct { trecfield* fields; } TDRecord;
        struct { tmstring designated; } TDAccess;
        struct { tmstring mark; } TDFile;
        struct { tmstring base; tmstring constraint; } TDSubType;
    };
};

// tproject has no tag word, so its text form is one parenthesised, comma-separated tuple whose
// fields start at word 0.
struct tproject {
    tmstring path; tmstring search_path; tmstring target; tmstring sdf;
    long vhdl87; tmstring vital_file; tmstring text; long number;
    void* tree;                     // runtime: project-tree item
    tobj* files;
    // next and back are the last two words, which is what lets the generic list code walk and link
    // tproject elements.
    tproject* next; tproject* back;
};

// units, dependencies, types and breakpoints are list heads. Each element chains through its own
// trailing next and back words.
struct tfile {
    tmstring name; tobj* units; tname* dependencies; kword scan_time;
    void* buffer;                   // runtime: bound document
    ttypedecl* types; tbreakpoint* breakpoints;
    tfile* next; tfile* back;
};

struct tblock { tmstring label; kword line; tobj* declarations; tobj* blocks; };
struct tinstance { tmstring label; kword line; tinstunit* unit; };
struct tformal { tdatakind* kind; tmstring name; kword line; tmode* mode; tmstring type; kword position; };
struct ttypedecl { tmstring name; ttypedef* def; void* node; ttypedecl* next; ttypedecl* back; };
struct tname { tmstring name; tname* next; tname* back; };
struct tliteral { tmstring name; tliteral* next; tliteral* back; };
struct tindex { tmstring name; tindex* next; tindex* back; };
struct trecfield { tmstring name; tmstring type; trecfield* next; trecfield* back; };
// A breakpoint is only a line number kept in a list.
struct tbreakpoint { kword line; tbreakpoint* next; tbreakpoint* back; };

// ---- runtime -------------------------------------------------------------
tmstring new_tmstring(const char* text);
void free_tmstring(tmstring text);
void* alloc_record(size_t size);
// data_fatal_error never returns, so callers need no code after it.
[[noreturn]] void data_fatal_error(const char* text);
// Reports a bad variant tag through the design host.
void tm_internal_error(const char* text);

// ---- constructors --------------------------------------------------------
tobj* new_FileType(void* view, tfile* payload);
tobj* new_UnitType(void* view, tunit* payload);
tobj* new_DeclarationType(void* view, tdeclaration* payload);
tobj* new_ContextType(void* view, tcontext* payload);
tobj* new_InstanceType(void* view, tinstance* payload);
tobj* new_FormalType(void* view, tformal* payload);
tobj* new_BlockType(void* view, tblock* payload);
tunit* new_Eentity(tmstring name, kword line, tobj* context, tobj* generics, tobj* ports, tobj* declarations);
tunit* new_EArch(tmstring name, tmstring entity, kword line, tobj* context, tobj* declarations, tobj* blocks, tobj* instances);
tunit* new_EPackage(tmstring name, kword line, tobj* context, tobj* declarations);
tunit* new_EConfiguration(tmstring name, tmstring entity, kword line, tobj* items);
tdeclaration* new_EConfigspec(tinstancespec* instances, tmstring component, tconfigunit* binding);
tdeclaration* new_EProcess(tmstring label, kword line, tobj* declarations);
tdeclaration* new_EFunction(tmstring name, kword line, tobj* parameters, tobj* declarations, tmstring return_type);
tdeclaration* new_EProcedure(tmstring name, kword line, tobj* parameters, tobj* declarations);
tdeclaration* new_EDataObject(tdatakind* kind, tmstring name, kword line, tmstring type);
tdeclaration* new_EType(tmstring name, kword line, tmstring definition);
tdatakind* new_ESignal();
tdatakind* new_EVariable();
tdatakind* new_EConstant();
tmode* new_EInput();
tmode* new_EOutput();
tmode* new_EInOut();
tconfigunit* new_EEntityRef(tmstring entity, tmstring architecture);
tconfigunit* new_EConfigRef(tmstring configuration);
tconfigunit* new_EOpen();
tcontext* new_ELibraryRef(tmstring library);
tcontext* new_EPackageRef(tmstring package, tmstring library);
tinstunit* new_EComponentRef(tmstring component);
tinstunit* new_EEEntityRef(tmstring entity, tmstring architecture);
tinstunit* new_EEConfigRef(tmstring configuration);
tinstancespec* new_EAll();
tinstancespec* new_EOthers();
tinstancespec* new_EListed(tname* labels);
ttypedef* new_TDStd();
ttypedef* new_TDEnumeration(tliteral* literals);
ttypedef* new_TDNumeric();
ttypedef* new_TDArray(tindex* indexes, tmstring element);
ttypedef* new_TDRecord(trecfield* fields);
ttypedef* new_TDAccess(tmstring designated);
ttypedef* new_TDFile(tmstring mark);
ttypedef* new_TDSubType(tmstring base, tmstring constraint);
// vhdl87 and number are signed longs. Apart from tree and files, every other field is text.
tproject* new_tproject(tmstring path, tmstring search_path, tmstring target, tmstring sdf, long vhdl87,
                       tmstring vital_file, tmstring text, long number, void* tree, tobj* files);
tfile* new_tfile(tmstring name, tobj* units, tname* dependencies, kword scan_time, void* buffer,
                 ttypedecl* types, tbreakpoint* breakpoints);
tblock* new_tblock(tmstring label, kword line, tobj* declarations, tobj* blocks);
tinstance* new_tinstance(tmstring label, kword line, tinstunit* unit);
tformal* new_tformal(tdatakind* kind, tmstring name, kword line, tmode* mode, tmstring type, kword position);
ttypedecl* new_ttypedecl(tmstring name, ttypedef* def, void* node);
tname* new_tname(tmstring name);
tliteral* new_tliteral(tmstring name);
tindex* new_tindex(tmstring name);
trecfield* new_trecfield(tmstring name, tmstring type);
tbreakpoint* new_tbreakpoint(kword line);

// ---- per-type operations -------------------------------------------------
// free_T / copy_T / compare_T / fprint_T / fscan_T (0 ok, 1 failure with the
// text in last_read_error).
#define KVT_VALUE_OPS(T)                                   \
    void free_##T(T* v);                                   \
    T* copy_##T(T* v);                                     \
    int compare_##T(T* a, T* b);                           \
    void fprint_##T(FILE* f, T* v);                        \
    int fscan_##T(FILE* f, T** v);
// List operations of listed types.
#define KVT_LIST_OPS(T)                                    \
    void free_##T##_list(T* l);                            \
    T* append_##T##_list(T* l, T* e, T* link);             \
    T* link_##T##_list(T* owner, T* l);                    \
    T* copy_##T##_list(T* l);                              \
    int compare_##T##_list(T* a, T* b);                    \
    void fprint_##T##_list(FILE* f, T* l);                 \
    int fscan_##T##_list(FILE* f, T** l);

// tproject gets only free, print and scan, declared below, with no copy or compare.
KVT_VALUE_OPS(tobj) KVT_VALUE_OPS(tunit) KVT_VALUE_OPS(tdeclaration) KVT_VALUE_OPS(ttypedef)
KVT_VALUE_OPS(tdatakind) KVT_VALUE_OPS(tmode) KVT_VALUE_OPS(tconfigunit) KVT_VALUE_OPS(tcontext)
KVT_VALUE_OPS(tinstunit) KVT_VALUE_OPS(tinstancespec) KVT_VALUE_OPS(tfile) KVT_VALUE_OPS(tblock)
KVT_VALUE_OPS(tinstance) KVT_VALUE_OPS(tformal) KVT_VALUE_OPS(ttypedecl) KVT_VALUE_OPS(tname)
KVT_VALUE_OPS(tliteral) KVT_VALUE_OPS(tindex) KVT_VALUE_OPS(trecfield) KVT_VALUE_OPS(tbreakpoint)
void free_tproject(tproject* v);
void fprint_tproject(FILE* f, tproject* v);
int fscan_tproject(FILE* f, tproject** v);

// tfile has next and back but gets only append among the list operations. tproject gets no copy or
// compare of lists.
KVT_LIST_OPS(tobj) KVT_LIST_OPS(ttypedecl) KVT_LIST_OPS(tname) KVT_LIST_OPS(tliteral)
KVT_LIST_OPS(tindex) KVT_LIST_OPS(trecfield) KVT_LIST_OPS(tbreakpoint)
void free_tproject_list(tproject* l);
tproject* append_tproject_list(tproject* l, tproject* e, tproject* link);
tproject* link_tproject_list(tproject* owner, tproject* l);
void fprint_tproject_list(FILE* f, tproject* l);
int fscan_tproject_list(FILE* f, tproject** l);
tfile* append_tfile_list(tfile* l, tfile* e, tfile* link);
#undef KVT_VALUE_OPS
#undef KVT_LIST_OPS

// Untyped list operations (every listed record keeps next, back as its last
// two words); the typed names below forward to them.
tobj* concat_tobj_list(tobj* a, tobj* b);
tproject* concat_tproject_list(tproject* a, tproject* b);
tfile* concat_tfile_list(tfile* a, tfile* b);
tobj* delete_tobj_list(tobj* l, int position);
tproject* insert_tproject_list(tproject* l, int position, tproject* e, tproject* link);
tproject* delete_tproject_list(tproject* l, int position);

// ---- text format runtime -------------------------------------------------
extern char last_read_error[];
void fprint_ulong(FILE* f, kword n);
void fprint_int(FILE* f, long n);
void fprint_tmstring(FILE* f, const char* text);
const char* tm_escape_char(int byte);
int fscanspace(FILE* f);
int fscan_expected_char(FILE* f, int c);
int fscan_open_parens(FILE* f);
int fscan_close_parens(FILE* f, int n);
int fscan_constructor_name(FILE* f, char* buffer, int limit);
int fscan_int(FILE* f, long* n);
int fscan_ulong(FILE* f, kword* n);
// fscan_tmstring stores null for @ and a new string for quoted text. It may be wrapped in any
// number of matching parentheses.
int fscan_tmstring(FILE* f, tmstring* text);
int fscan_string_char(FILE* f, int* c);

// Whole design-information files.
tfile* read_tfile_file(const char* path);
// write_tfile_file returns 1 when the file was written and closed and 0 otherwise, which is the
// opposite sense from the fscan_ functions.
int write_tfile_file(tfile* value, const char* path);
