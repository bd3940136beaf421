// Readers of the code-stream building blocks: operands, expressions, ranges
// and choice lists, from the object stream.
#include <cstring>

#include "bfield.h"
#include "diag.h"
#include "objfile.h"
#include "pools.h"

// Rebuilds operands, expressions, ranges and choice lists from the object stream through bscanf.
// Each reader takes one leading tag, operator or count, then recurses into the readers of its
// parts in a fixed order, and that order is the stream's form. A tag of -1 ends an operand list,
// an expression, an aggregate's elements or a choice list, and read_operand also gives null for an
// unknown tag. Operands without an identity are made fresh and unnamed. Tag 0 resolves an id
// through lookup_object_id, and tag 32 builds a placeholder that find_external_ref turns into the
// object callers get.
SymObject* find_external_ref(SymObject* placeholder);

namespace {

// One integer field, read through bscanf's "%d\n" form. Tags, ids, kinds and integer values all
// use it.
int32_t rd() {
    int32_t v;
    bscanf("%d\n", &v);
    return v;
}

// One real field, read into a double through bscanf's "%f\n" form.
double rf() {
    double v;
    bscanf("%f\n", &v);
    return v;
}

// Reads an element count and checks it against the bytes still left, treating each element as at
// least `unit` bytes. With 40 bytes left and unit 8, a count of 6 is fatal and 5 passes. A
// negative count is fatal too. This bounds the xmalloc that follows each call.
int32_t rcount(int unit) {
    int32_t n;
    bscanf("%l\n", &n);
    if (n < 0 || static_cast<long>(n) > object_bytes_left() / unit) fatal_error(Msg::C0179_INVALID_OBJECT_FILE);
    return n;
}

// Nesting of operands and expressions: a damaged file must not recurse
// without end.
int g_depth = 0;
// Held by each recursive reader. Construction counts one level in and fails the load with C0179
// past 10000 levels, and the destructor counts back out on every return path.
struct Depth {
    Depth() {
        if (++g_depth > 10000) fatal_error(Msg::C0179_INVALID_OBJECT_FILE);
    }
    ~Depth() { --g_depth; }
};

// A fresh object for an operand with no identity in the file: no name (KIND_NONE), the given kind,
// and the payload alloc_payload makes for that kind, which the callers then fill through pl<>.
SymObject* anonymous(int32_t kind) {
    SymObject* o = new_object();
    o->name = KIND_NONE;
    o->kind = kind;
    alloc_payload(o);
    return o;
}

} // namespace

// Appends through a pointer to the last next field, so the list keeps stream order. The null from
// a -1 or unknown tag ends it, and an empty list is null.
ListEntry* read_operand_list() {
    ListEntry* head = nullptr;
    ListEntry** tail = &head;
    while (SymObject* o = read_operand()) {
        *tail = new_list_entry(o);
        tail = &(*tail)->next;
    }
    return head;
}

// Reads one tag and builds what it names. Moving or dropping a read shifts every later field of
// the stream.
SymObject* read_operand() {
    Depth guard;
    int32_t tag = rd();
    switch (tag) {
        case -1: return nullptr;
        // Tag 0: an object already loaded, found by its id.
        case 0: return lookup_object_id(rd());
        // Tag 16: a literal: its value kind, its type operand, then the data that kind carries;
        // other kinds carry none.
        case 16: {
            SymObject* o = anonymous(KIND_CONSTANT);
            auto* v = pl<ValueRec>(o);
            v->value_kind = rd();
            v->type = read_operand();
            switch (v->value_kind) {
                case VALUE_INTEGER: v->int_value = rd(); break;
                case VALUE_TIME:
                case VALUE_REAL: v->real_value = rf(); break;
                case VALUE_STRING: {
                    // The text goes through a fixed buffer, then into a heap block of exactly its
                    // length plus the terminator.
                    char buf[OBJECT_TEXT_MAX + 1];
                    bscanf("%s\n", buf);
                    size_t n = std::strlen(buf) + 1;
                    v->text = static_cast<char*>(xmalloc(n));
                    std::memcpy(v->text, buf, n);
                    break;
                }
                case VALUE_REAL_ARRAY:
                case VALUE_TIME_ARRAY: {
                    // The length goes in int_value. At least one element is allocated, so a count
                    // of 0 still gets a non-null block.
                    int32_t n = rcount(8);
                    v->int_value = n;
                    v->real_elements = static_cast<double*>(xmalloc(sizeof(double) * (n ? n : 1)));
                    for (int32_t i = 0; i < n; ++i) v->real_elements[i] = rf();
                    break;
                }
                case VALUE_INTEGER_ARRAY: {
                    int32_t n = rcount(4);
                    v->int_value = n;
                    v->int_elements = static_cast<int32_t*>(xmalloc(sizeof(int32_t) * (n ? n : 1)));
                    for (int32_t i = 0; i < n; ++i) v->int_elements[i] = rd();
                    break;
                }
                default: break;
            }
            return o;
        }
        // Tag 21: selected name; the suffix field comes before the prefix operand. A suffix of 1
        // or more is a name id mapped through map_name and marked FLAG_NAMED_SUFFIX, while 0 or
        // below is kept as it stands.
        case 21: {
            SymObject* o = anonymous(KIND_SELECTED_NAME);
            auto* p = pl<SelectedNamePayload>(o);
            int32_t suffix = rd();
            p->prefix = read_operand();
            if (suffix >= 1) {
                p->suffix = map_name(suffix);
                o->flags |= FLAG_NAMED_SUFFIX;
            } else {
                p->suffix = suffix;
            }
            return o;
        }
        // Tag 22: the prefix, then index expressions appended in order until read_expr meets -1.
        case 22: {
            SymObject* o = anonymous(KIND_INDEXED_NAME);
            auto* p = pl<IndexedNamePayload>(o);
            p->prefix = read_operand();
            IndexNode** tail = &p->indexes;
            while (ExprNode* e = read_expr()) {
                auto* n = static_cast<IndexNode*>(node_alloc(sizeof(IndexNode)));
                n->expr = e;
                *tail = n;
                tail = &n->next;
            }
            return o;
        }
        case 23: {
            SymObject* o = anonymous(KIND_SLICE_NAME);
            auto* p = pl<SliceNamePayload>(o);
            p->prefix = read_operand();
            p->range = read_range();
            return o;
        }
        case 24: {
            SymObject* o = anonymous(KIND_ATTRIBUTE_NAME);
            auto* p = pl<AttributeNamePayload>(o);
            p->prefix = read_operand();
            p->attribute = read_operand();
            p->parameter = read_expr();
            return o;
        }
        // Tag 32: name, origin file and unit name are name ids mapped here, then the raw id
        // follows.
        case 32: {
            SymObject* o = anonymous(KIND_EXTERNAL_OPERAND);
            o->name = map_name(rd());
            o->origin_file = map_name(rd());
            o->unit_name = map_name(rd());
            o->id = rd();
            return find_external_ref(o);
        }
        // Tag 34: a formal id of 0 means no designator; otherwise its function operand follows.
        // Only object, formal-conversion and expression associations carry an actual and a type.
        case 34: {
            SymObject* o = anonymous(KIND_ASSOCIATION);
            auto* p = pl<AssociationPayload>(o);
            p->association_kind = rd();
            int32_t formal = rd();
            if (formal != 0) {
                p->formal_designator = static_cast<FormalDesignator*>(node_alloc(sizeof(FormalDesignator)));
                p->formal_designator->name = map_name(formal);
                p->formal_designator->function = read_operand();
            }
            switch (p->association_kind) {
                case ASSOC_OBJECT:
                    p->actual_object = read_operand();
                    p->type = read_operand();
                    break;
                case ASSOC_FORMAL_CONVERSION:
                case ASSOC_EXPRESSION:
                    p->actual_expression = read_expr();
                    p->type = read_operand();
                    break;
                default: break;
            }
            return o;
        }
        // Tag 35: the type, then elements until an operator of -1. Each element's expression is
        // read inline like read_expr because its operator field is also the end marker; its
        // choices follow.
        case 35: {
            SymObject* o = anonymous(KIND_AGGREGATE);
            auto* p = pl<AggregatePayload>(o);
            p->type = read_operand();
            AggregateElement** tail = &p->aggregate_elements;
            for (;;) {
                int32_t op = rd();
                if (op == -1) break;
                // The element expression, whose operator was read already.
                ExprNode* e = new_expr_node();
                e->op = op;
                e->negate = rd();
                if (op != OP_LEAF) {
                    e->left = read_expr();
                    e->right = read_expr();
                } else {
                    e->leaf = read_operand();
                }
                auto* el = static_cast<AggregateElement*>(node_alloc(sizeof(AggregateElement)));
                // A leaf element whose operand came back null is stored with no expression; its
                // choices are still read.
                el->expr = (op == OP_LEAF && !e->leaf) ? nullptr : e;
                el->choices = read_choices(1);
                *tail = el;
                tail = &el->next;
            }
            return o;
        }
        case 36: {
            SymObject* o = anonymous(KIND_CALL);
            auto* p = pl<CallPayload>(o);
            p->callee = read_operand();
            p->arguments = read_operand_list();
            return o;
        }
        // An unknown tag reads nothing further and gives null, which also ends an enclosing list.
        default: return nullptr;
    }
}

// Prefix form: operator, negate flag, then left and right subexpressions, or for OP_LEAF one
// operand. A missing subexpression is the single field -1.
ExprNode* read_expr() {
    Depth guard;
    int32_t op = rd();
    if (op == -1) return nullptr;
    ExprNode* e = new_expr_node();
    e->op = op;
    e->negate = rd();
    if (op != OP_LEAF) {
        e->left = read_expr();
        e->right = read_expr();
    } else {
        e->leaf = read_operand();
    }
    return e;
}

// Type operand and direction expression come first. The kind then decides the bounds: two
// integers, two reals, two reals plus two expressions, or two expressions; other kinds carry none.
RangeRec* read_range() {
    Depth guard;
    RangeRec* r = new_range_rec();
    r->type = read_operand();
    r->direction = read_expr();
    r->range_kind = rd();
    switch (r->range_kind) {
        case RANGE_INTEGER:
            r->left_int = rd();
            r->right_int = rd();
            break;
        case RANGE_TIME:
        case RANGE_REAL:
            r->left_real = rf();
            r->right_real = rf();
            break;
        case RANGE_REAL_EXPR:
            r->left_real = rf();
            r->right_real = rf();
            r->left_expr = read_expr();
            r->right_expr = read_expr();
            break;
        case RANGE_EXPR:
            r->left_expr = read_expr();
            r->right_expr = read_expr();
            break;
        default: break;
    }
    return r;
}

// Reads choices in stream order until a kind of -1. Only the name, range and expression kinds have
// a field after the kind.
ChoiceRec* read_choices(int aggregate) {
    ChoiceRec* head = nullptr;
    ChoiceRec** tail = &head;
    for (;;) {
        int32_t kind = rd();
        if (kind == -1) break;
        auto* c = static_cast<ChoiceRec*>(node_alloc(sizeof(ChoiceRec)));
        c->kind = kind;
        switch (kind) {
            case CHOICE_NAME: c->name = read_operand(); break;
            case CHOICE_RANGE: c->range = read_range(); break;
            case CHOICE_EXPR: c->expr = read_expr(); break;
            default: break;
        }
        *tail = c;
        tail = &c->next;
    }
    // In an aggregate, a first choice naming an operand that still has KIND_EXTERNAL_OPERAND is
    // relabelled KIND_VARIABLE. This changes that object itself, wherever else it is referenced.
    if (aggregate && head && head->kind == CHOICE_NAME && head->name && head->name->kind == KIND_EXTERNAL_OPERAND)
        head->name->kind = KIND_VARIABLE;
    return head;
}
