// Name table and scope tree of the loaded design.
#include "names.h"
#include "host.h"
#include "kmem.h"
#include "loader.h"
#include "types.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

// A single 0 word shared by every object that has no wake entries. free_wake_list compares against
// it, so it is never passed to free.
int32_t empty_wake_list[1] = {0};

// ---- name table ---------------------------------------------------------

static constexpr int NAME_BUCKETS = 1024;
// A chained hash of 1024 buckets indexed by the low ten bits of the id; id 1030, for example, goes
// to bucket 6.
static name_entry_t *name_buckets[NAME_BUCKETS];
// The largest id added so far, reset to 0 by free_name_table.
static int32_t name_highest = 0;

void add_name(const char *text, int32_t id)
{
    name_entry_t *e = (name_entry_t *)sim_malloc(sizeof(name_entry_t));
    e->id = id;
    e->text = sim_strdup(text);
    name_entry_t *&bucket = name_buckets[id & (NAME_BUCKETS - 1)];
    // New entries go at the bucket head. If an id is added twice, name_of_id finds the later text,
    // and both entries stay allocated until free_name_table.
    e->next = bucket;
    bucket = e;
    if (id > name_highest)
        name_highest = id;
}

const char *name_of_id(int32_t id)
{
    for (name_entry_t *e = name_buckets[id & (NAME_BUCKETS - 1)]; e; e = e->next)
        if (e->id == id)
            return e->text;
    // An unknown id gives an empty text, never null, so read_records can join it into a path
    // directly.
    return "";
}

const char *name_text(int32_t id)
{
    // Ids 134 to 261 become a quoted single character computed from the id; id 199 gives a quote,
    // the byte 65, and a quote. The text lives in one static buffer that the next such call
    // overwrites.
    if (id >= 134 && id <= 261) {
        static char literal[4];
        literal[0] = '\'';
        literal[1] = (char)(id - 134);
        literal[2] = '\'';
        literal[3] = 0;
        return literal;
    }
    return name_of_id(id);
}

int32_t id_of_name(const char *text)
{
    // The table is keyed by id, so a lookup by text scans every bucket, comparing case-blind. The
    // first match in bucket order wins, and 0 means none matched.
    for (int b = 0; b < NAME_BUCKETS; b++)
        for (name_entry_t *e = name_buckets[b]; e; e = e->next)
            if (strcasecmp(e->text, text) == 0)
                return e->id;
    return 0;
}

int32_t highest_name_id()
{
    return name_highest;
}

void free_name_table()
{
    for (int b = 0; b < NAME_BUCKETS; b++) {
        name_entry_t *e = name_buckets[b];
        while (e) {
            name_entry_t *next = e->next;
            free(e->text);
            free(e);
            e = next;
        }
        name_buckets[b] = nullptr;
    }
    name_highest = 0;
}

void read_name_table()
{
    int32_t count = image_read_word();
    // A negative count is refused. Each text may hold up to 1023 characters, and add_name keeps
    // its own copy, so the read buffer is freed right away.
    if (count < 0)
        image_damaged();
    for (int32_t i = 0; i < count; i++) {
        int32_t id = image_read_word();
        char *text = image_read_text(1023);
        add_name(text, id);
        free(text);
    }
}

// ---- scope tree ---------------------------------------------------------

static constexpr size_t MAX_PATH_NAME = 1021;

static scope_node_t *new_node(int32_t id, const std::string &full, uint8_t kind, size_t extra)
{
    scope_node_t *n = (scope_node_t *)sim_malloc(sizeof(scope_node_t));
    // Zeroing leaves child, sibling, info and selection null. The name buffer gets extra spare
    // bytes after the terminating NUL.
    memset(n, 0, sizeof *n);
    n->id = id;
    n->kind = kind;
    n->name = (char *)sim_malloc((uint32_t)(full.size() + 1 + extra));
    memcpy(n->name, full.c_str(), full.size() + 1);
    return n;
}

static std::string joined(const std::string &prefix, const char *name)
{
    std::string full = prefix + name;
    // A full dotted name longer than 1021 characters refuses the image.
    if (full.size() > MAX_PATH_NAME)
        image_damaged();
    return full;
}

// Reads a count-prefixed word list; the result always ends with a 0 word.
static int32_t *read_wake_list()
{
    int32_t count = image_read_word();
    if (count < 0)
        image_damaged();
    if (count == 0)
        return empty_wake_list;
    // A count larger than the words left in the file is refused before allocating, so a damaged
    // count cannot request a huge buffer. Count 3 followed by the words 5, 9 and 2 gives {5, 9, 2,
    // 0}.
    if ((uint32_t)count > image_remaining() / 4)
        image_damaged();
    int32_t *list = (int32_t *)sim_malloc(((uint32_t)count + 1) * 4);
    for (int32_t i = 0; i < count; i++)
        list[i] = image_read_word();
    list[count] = 0;
    return list;
}

static void free_wake_list(int32_t *list)
{
    if (list && list != empty_wake_list)
        free(list);
}

// The ".hex" entry and, for at most 256 elements, one entry per index.
static void add_array_views(scope_node_t *node)
{
    object_info_t *a = node->info;
    std::string base = node->name;
    scope_node_t *head = nullptr, **tail = &head;

    auto view = [&](const std::string &name, int32_t flags, uint32_t position) {
        // A view copies the array's wake-list pointers and type rather than owning them.
        // free_nodes is told these children are views, so the lists are not freed twice. A view's
        // value is its position until relocate_nodes turns it into an address.
        scope_node_t *v = new_node(node->id, name, SCOPE_OBJECT, 2);
        object_info_t *vi = (object_info_t *)sim_malloc(sizeof(object_info_t));
        memset(vi, 0, sizeof *vi);
        vi->flags = flags;
        vi->attr_kind = a->attr_kind;
        vi->value = position;
        vi->state = 0;
        vi->state2 = -1;
        vi->event2 = -1;
        vi->event_wake = a->event_wake;
        vi->trans_wake = a->trans_wake;
        vi->type = a->type;
        v->info = vi;
        *tail = v;
        tail = &v->sibling;
    };

    view(base + ".hex", (a->flags & OBJ_CLASS_MASK) | OBJ_HEX_VIEW, 0);
    int64_t left = a->left, right = a->right;
    // The span runs from first to last in the array's direction, so ascending 0 to 7 and
    // descending 7 downto 0 both give 7. That makes eight views named (0)..(7) or (7)..(0), with
    // positions 0 to 7. A negative span, or more than 256 elements, yields only the .hex view.
    int64_t span = a->direction ? right - left : left - right;
    if (span >= 0 && span <= 255) {
        for (int64_t pos = 0; pos <= span; pos++) {
            int64_t index = a->direction ? left + pos : left - pos;
            view(base + "(" + std::to_string(index) + ")", a->flags & OBJ_CLASS_MASK,
                 (uint32_t)pos);
        }
    }
    node->child = head;
}

static void merge_children(scope_node_t *block, scope_node_t *list);

static void read_records(scope_node_t **list, std::string &prefix, char terminator)
{
    for (;;) {
        // One letter per record: B opens a block closed by E, S and L are objects, and the top
        // level ends with D. A D or E that is not the awaited terminator refuses the image.
        uint8_t letter = image_read_byte();
        if (letter == (uint8_t)terminator)
            return;
        if (letter == 'D' || letter == 'E')
            image_damaged();            // an end that does not match its opening
        // prefix holds the dotted path of the enclosing blocks. It is extended for a block's
        // contents and cut back to mark afterwards, so siblings see the same prefix.
        size_t mark = prefix.size();
        if (letter == 'B') {
            int32_t id = image_read_word();
            const char *name = name_of_id(id);
            // When a block id already appears in this list, its new records are read into a
            // separate list and merged in, so repeated openings of a block end up as one node.
            scope_node_t *existing = find_scope_child(*list, id);
            std::string full = joined(prefix, name);
            prefix = full + ".";
            if (existing) {
                scope_node_t *children = nullptr;
                read_records(&children, prefix, 'E');
                merge_children(existing, children);
            } else {
                scope_node_t *n = new_node(id, full,
                                           strcmp(name, "unknown") == 0 ? SCOPE_UNKNOWN
                                                                        : SCOPE_BLOCK, 0);
                n->sibling = *list;
                *list = n;
                read_records(&n->child, prefix, 'E');
            }
            prefix.resize(mark);
        } else if (letter == 'S' || letter == 'L') {
            int32_t id = image_read_word();
            const char *name = name_of_id(id);
            scope_node_t *n = new_node(id, joined(prefix, name),
                                       strcmp(name, "unknown") == 0 ? SCOPE_UNKNOWN
                                                                    : SCOPE_OBJECT, 2);
            object_info_t *info = (object_info_t *)sim_malloc(sizeof(object_info_t));
            memset(info, 0, sizeof *info);
            info->event_wake = info->trans_wake = empty_wake_list;
            n->info = info;
            // Hang the node first so that a refused image frees it with the tree.
            n->sibling = *list;
            *list = n;
            // The file order is attribute kind, value (offset plus one), state, and a flags byte.
            // Arrays then add direction, left and right, and 'L' arrays add two selection words.
            // Two wake lists and a type follow; attr_kind outside 0..7 is refused only after the
            // flags byte is read.
            info->attr_kind = image_read_word();
            info->value = (uint32_t)image_read_word();
            info->state = (uint32_t)image_read_word();
            info->state2 = -1;
            info->event2 = -1;
            info->flags = image_read_byte();
            if (info->attr_kind < 0 || info->attr_kind > 7)
                image_damaged();
            if (info->flags & OBJ_ARRAY) {
                info->direction = image_read_byte();
                info->left = image_read_word();
                info->right = image_read_word();
                if (letter == 'L') {
                    n->selection = (int32_t *)sim_malloc(8);
                    n->selection[0] = image_read_word();
                    n->selection[1] = image_read_word();
                }
            }
            info->event_wake = read_wake_list();
            info->trans_wake = read_wake_list();
            info->type = read_type_desc();
            // The views are built last because they copy the wake lists and type just read.
            if (info->flags & OBJ_ARRAY)
                add_array_views(n);
        }
        // Any other byte is skipped.
    }
}

static void merge_children(scope_node_t *block, scope_node_t *list)
{
    // A block without children simply takes the list.
    if (!block->child) {
        block->child = list;
        return;
    }
    while (list) {
        scope_node_t *next = list->sibling;
        list->sibling = nullptr;
        scope_node_t *same = find_scope_child(block->child, list->id);
        // Only a non-object with no info, that is, a block, is merged into a same-id sibling; its
        // children are moved there before its shell is freed. Every other node, objects included,
        // is appended at the end, so duplicate objects stay side by side.
        if (same && list->kind != SCOPE_OBJECT && !list->info) {
            merge_children(same, list->child);
            list->child = nullptr;
            free_scope_tree(list);
        } else {
            scope_node_t **end = &block->child;
            while (*end)
                end = &(*end)->sibling;
            *end = list;
        }
        list = next;
    }
}

void read_scope_tree()
{
    std::string prefix;
    // Records are pushed at the head of their list, so siblings read here end up in reverse file
    // order.
    read_records(&scope_roots, prefix, 'D');
}

scope_node_t *find_scope_child(scope_node_t *list, int32_t id)
{
    for (; list; list = list->sibling)
        if (list->id == id)
            return list;
    return nullptr;
}

// ---- relocation ---------------------------------------------------------

static void relocate_nodes(scope_node_t *list)
{
    uint32_t base = (uint32_t)(uintptr_t)bin_block;
    for (scope_node_t *n = list; n; n = n->sibling) {
        if (n->kind == SCOPE_BLOCK) {
            relocate_nodes(n->child);
            continue;
        }
        if (n->kind != SCOPE_OBJECT || !n->info)
            continue;
        object_info_t *a = n->info;
        // Undoes the offset-plus-one bias; with the block at 0x10000, a value of 5 becomes
        // 0x10004. A state of 0 and a state2 or event2 of -1 mean none and are left as they are.
        a->value = base + a->value - 1;
        if (a->state != 0)
            a->state = base + a->state - 1;
        if (a->state2 != -1)
            a->state2 = (int32_t)(base + (uint32_t)a->state2 - 1);
        if (a->event2 != -1)
            a->event2 = (int32_t)(base + (uint32_t)a->event2 - 1);
        if (!(a->flags & OBJ_ARRAY))
            continue;
        type_desc_t *at = resolve_type(a->type);
        type_desc_t *elem = nullptr;
        // The element type replaces a view's copied array type only when the array type resolves
        // to a constrained or unconstrained array with dimensions.
        if (at && (at->kind == TK_CARRAY || at->kind == TK_UARRAY) && at->u.dims)
            elem = at->u.dims->resolved_element ? at->u.dims->resolved_element
                                                : resolve_type(at->u.dims->element);
        for (scope_node_t *c = n->child; c; c = c->sibling) {
            if (!c->info || c->kind != SCOPE_OBJECT)
                continue;
            object_info_t *ci = c->info;
            if (ci->flags & OBJ_SPEED_SIGNAL)
                continue;
            if (ci->flags & OBJ_HEX_VIEW) {
                ci->value = a->value;
            } else {
                if (elem)
                    ci->type = elem;
                // Position 3 of a 2-byte element lands 6 bytes past the array's address. The hex
                // view takes the array's address itself, and both kinds of view record that
                // address in state2 and event2.
                ci->value = a->value + ci->value * (uint32_t)value_size(ci->type, nullptr);
            }
            ci->state2 = (int32_t)a->value;
            ci->event2 = (int32_t)a->value;
        }
    }
}

void relocate_scope_tree_once(scope_node_t *roots)
{
    // The flag makes repeated calls no-ops; only unload_design clears it.
    if (scope_relocated)
        return;
    scope_relocated = true;
    relocate_nodes(roots);
}

// ---- speed-library signals ----------------------------------------------

void load_bv_interface(const char *path, int count, const char *names,
                       uint32_t address, uint32_t stride)
{
    scope_node_t *list = scope_roots, *instance = nullptr;
    const char *p = path;
    // The path is a run of ':'-prefixed instance names, each looked up by name id among the
    // previous match's children. ":top:u1" finds top among the roots, then u1 under top. A missing
    // name, or a path without a leading ':', is fatal.
    while (*p == ':') {
        const char *start = p + 1;
        const char *end = strchr(start, ':');
        std::string name = end ? std::string(start, end - start) : std::string(start);
        instance = find_scope_child(list, id_of_name(name.c_str()));
        if (!instance)
            kernel_fatal_error("S0001 : Internal error: load_bv_interface");
        list = instance->child;
        p = end ? end : start + name.size();
    }
    if (!instance)
        kernel_fatal_error("S0001 : Internal error: load_bv_interface");
    type_desc_t *type = find_simtype(id_of_name("std_logic"), 0, 1);
    std::string prefix = std::string(instance->name) + ".";
    scope_node_t **end = &instance->child;
    while (*end)
        end = &(*end)->sibling;
    const char *text = names;
    for (int i = 0; i < count; i++) {
        // names holds NUL-terminated texts one after another. An empty text skips its index but
        // still advances i, so later signals keep their positions.
        if (*text == 0) {
            text++;
            continue;
        }
        scope_node_t *n = new_node(0, prefix + text, SCOPE_OBJECT, 2);
        object_info_t *info = (object_info_t *)sim_malloc(sizeof(object_info_t));
        memset(info, 0, sizeof *info);
        info->flags = OBJ_SPEED_SIGNAL;
        // Stored as offset plus one like image objects, so relocate_nodes maps it back to address
        // + i * stride. With stride 4, entry 2 lies 8 bytes past address.
        info->value = address + (uint32_t)i * stride - (uint32_t)(uintptr_t)bin_block + 1;
        info->state2 = -1;
        info->event2 = -1;
        info->event_wake = info->trans_wake = empty_wake_list;
        info->type = type;
        n->info = info;
        *end = n;
        end = &n->sibling;
        text += strlen(text) + 1;
    }
}

// ---- lookups and freeing ------------------------------------------------

static const char *name_at(scope_node_t *list, uint32_t address)
{
    // A depth-first search that returns the first match. For an array it returns the element view
    // at that address, by its full dotted name. For any other object it returns the object's short
    // name from the name table.
    for (scope_node_t *n = list; n; n = n->sibling) {
        if (n->kind == SCOPE_BLOCK) {
            if (const char *r = name_at(n->child, address))
                return r;
        } else if (n->kind == SCOPE_OBJECT && n->info) {
            if (n->info->flags & OBJ_ARRAY) {
                for (scope_node_t *c = n->child; c; c = c->sibling)
                    if (c->info && !(c->info->flags & (OBJ_HEX_VIEW | OBJ_SPEED_SIGNAL)) &&
                        c->info->value == address)
                        return c->name;
            } else if (n->info->value == address) {
                return name_of_id(n->id);
            }
        }
    }
    return nullptr;
}

const char *object_name_at(scope_node_t *roots, uint32_t address)
{
    // Addresses outside the block are rejected before the tree walk.
    if (!bin_block || address < (uint32_t)(uintptr_t)bin_block ||
        address >= (uint32_t)(uintptr_t)bin_block_end)
        return nullptr;
    return name_at(roots, address);
}

static void free_nodes(scope_node_t *list, bool views)
{
    while (list) {
        scope_node_t *next = list->sibling;
        // An array's children are views that share its wake lists, so they are freed without them.
        // A trans list that is the same pointer as the event list is freed only once.
        bool array = list->info && (list->info->flags & OBJ_ARRAY);
        free_nodes(list->child, array);
        if (list->info) {
            if (!views) {
                free_wake_list(list->info->event_wake);
                if (list->info->trans_wake != list->info->event_wake)
                    free_wake_list(list->info->trans_wake);
            }
            free(list->info);
        }
        free(list->selection);
        free(list->name);
        free(list);
        list = next;
    }
}

void free_scope_tree(scope_node_t *roots)
{
    free_nodes(roots, false);
}
