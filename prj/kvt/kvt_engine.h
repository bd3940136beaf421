// Record descriptors shared by the model operations and the text format.
#pragma once
#include "kvt.h"

enum FieldKind { K_STR, K_NUM, K_INT, K_RT, K_VAL, K_LIST };
struct TypeDesc;
struct Field { FieldKind k; const TypeDesc* t; };
struct Ctor { const char* word; int n; Field f[10]; };
struct TypeDesc {
    const char* name;
    bool ctor;          // tagged record (constructor type)
    bool listed;        // carries next, back after its fields
    int nctors;
    const Ctor* ctors;
    int limit;          // longest constructor word read
};

int k_base(const TypeDesc* d);
int k_next_index(const TypeDesc* d);
void* k_alloc(const TypeDesc* d, int tag);
void k_free(const TypeDesc* d, void* v);
void* k_append(const TypeDesc* d, void* l, void* e, void* link);
void* k_link(const TypeDesc* d, void* owner, void* l);
void k_print(FILE* f, const TypeDesc* d, void* v);
void k_print_list(FILE* f, const TypeDesc* d, void* l);
int k_scan(FILE* f, const TypeDesc* d, void** v);
int k_scan_list(FILE* f, const TypeDesc* d, void** l);
