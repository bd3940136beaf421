// Transactions, drivers and the event queue.
//
// A pending transaction sits in two structures at once: the event queue (a
// list in time order plus an unbalanced tree with one node per distinct
// time) and the driver chain of its target (a hash of doubly linked chains
// keyed by the target address).
#include "ksched.h"

#include <cstdlib>
#include <cstring>

// The queue is one list in time order through qprev and qnext; a transaction whose time is already
// queued goes after the last one of that time, so equal times keep their insertion order.
transaction_t *queue_head = nullptr;
transaction_t *earliest_tail = nullptr;
// A bucket is chosen by the low 13 bits of the target address, so one chain can hold several
// targets and every walk checks x->target.
transaction_t *driver_hash[DRIVER_BUCKETS];
time_node_t *queue_tree_root = nullptr;

// Pools: records are recycled, never returned to the heap.
constexpr int POOL_BLOCK = 1000;
static transaction_t *transaction_pool = nullptr;
static time_node_t *node_pool = nullptr;

static void grow_transaction_pool()
{
    auto *block = (transaction_t *)sim_malloc(POOL_BLOCK * sizeof(transaction_t));
    for (int i = 0; i < POOL_BLOCK; i++) {
        block[i].qnext = transaction_pool;
        transaction_pool = &block[i];
    }
}

// Values of up to 4 bytes fit in inline_value and use a pooled record; longer ones get a heap
// record of 76 + length bytes. release_transaction picks pool or free by t->length, so the caller
// must set length to the value passed here.
transaction_t *alloc_transaction(uint32_t length)
{
    transaction_t *t;
    if (length <= 4) {
        if (!transaction_pool)
            grow_transaction_pool();
        t = transaction_pool;
        transaction_pool = t->qnext;
    } else {
        t = (transaction_t *)sim_malloc(offsetof(transaction_t, inline_value) + length);
    }
    t->node = nullptr;
    return t;
}

static void release_transaction(transaction_t *t)
{
    if (t->length <= 4) {
        t->qnext = transaction_pool;
        transaction_pool = t;
    } else {
        free(t);
    }
}

static time_node_t *alloc_node(sim_time_t time, transaction_t *last)
{
    if (!node_pool) {
        auto *block = (time_node_t *)sim_malloc(POOL_BLOCK * sizeof(time_node_t));
        for (int i = 0; i < POOL_BLOCK; i++) {
            block[i].parent = node_pool;
            node_pool = &block[i];
        }
    }
    time_node_t *n = node_pool;
    node_pool = n->parent;
    n->time = time;
    n->last = last;
    n->parent = n->left = n->right = nullptr;
    return n;
}

static void free_node(time_node_t *n)
{
    n->parent = node_pool;
    node_pool = n;
}

// ---------------------------------------------------------------------------
// Queue insertion

static void link_after(transaction_t *t, transaction_t *x)
{
    t->qprev = x;
    t->qnext = x->qnext;
    if (x->qnext)
        x->qnext->qprev = t;
    x->qnext = t;
}

// A time node is held by the last transaction of its time; this hands it from `from` to t, which
// must be linked directly after it.
static void take_node(transaction_t *t, transaction_t *from)
{
    t->node = from->node;
    t->node->last = t;
    from->node = nullptr;
}

// Each distinct time has one tree node, ordered by time and held by the last transaction of that
// time; this keeps list and tree in step.
static void insert_in_queue(transaction_t *t)
{
    t->node = nullptr;
    if (!earliest_tail) {
        t->qprev = t->qnext = nullptr;
        queue_head = earliest_tail = t;
        queue_tree_root = t->node = alloc_node(t->time, t);
        return;
    }
    if (t->time == earliest_tail->time) {
        link_after(t, earliest_tail);
        take_node(t, earliest_tail);
        earliest_tail = t;
        return;
    }
    // The earliest time's node is the tree minimum and has no left child, so the new earlier time
    // becomes that left child and t the new list head.
    if (t->time < earliest_tail->time) {
        time_node_t *parent = earliest_tail->node;
        time_node_t *n = alloc_node(t->time, t);
        n->parent = parent;
        parent->left = n;
        t->node = n;
        t->qprev = nullptr;
        t->qnext = queue_head;
        queue_head->qprev = t;
        queue_head = earliest_tail = t;
        return;
    }
    time_node_t *p = queue_tree_root;
    for (;;) {
        if (t->time == p->time) {
            transaction_t *x = p->last;
            link_after(t, x);
            take_node(t, x);
            return;
        }
        time_node_t **child = t->time < p->time ? &p->left : &p->right;
        if (*child) {
            p = *child;
            continue;
        }
        time_node_t *n = alloc_node(t->time, t);
        n->parent = p;
        *child = n;
        t->node = n;
        // As a right child, n has p as its in-order predecessor, so t follows p's last
        // transaction.
        if (child == &p->right) {
            link_after(t, p->last);
        } else {
            // The in-order predecessor: the first ancestor of which n lies
            // in the right subtree.
            time_node_t *c = n;
            // c->parent never runs out, because t is later than the earliest time and n is
            // therefore not the leftmost node.
            while (c->parent && c->parent->left == c)
                c = c->parent;
            link_after(t, c->parent->last);
        }
        return;
    }
}

void queue_transaction(transaction_t *t, transaction_t *after)
{
    insert_in_queue(t);
    // after is the driver-chain position left by preemption; without one, t goes to the head of
    // its bucket.
    if (after) {
        t->dprev = after;
        t->dnext = after->dnext;
        if (after->dnext)
            after->dnext->dprev = t;
        after->dnext = t;
    } else {
        transaction_t **b = driver_bucket(t->target);
        t->dprev = nullptr;
        t->dnext = *b;
        if (*b)
            (*b)->dprev = t;
        *b = t;
    }
}

// ---------------------------------------------------------------------------
// Removal

static void replace_child(time_node_t *n, time_node_t *with)
{
    if (!n->parent)
        queue_tree_root = with;
    else if (n->parent->left == n)
        n->parent->left = with;
    else
        n->parent->right = with;
    if (with)
        with->parent = n->parent;
}

static void delete_node(time_node_t *n)
{
    if (!n->left || !n->right) {
        replace_child(n, n->left ? n->left : n->right);
    } else {
        time_node_t *s = n->right;
        while (s->left)
            s = s->left;
        // When s lies deeper than n's right child, s is first spliced out, its right child taking
        // its place, and it then adopts n's right subtree.
        if (s != n->right) {
            replace_child(s, s->right);
            s->right = n->right;
            s->right->parent = s;
        }
        s->left = n->left;
        s->left->parent = s;
        replace_child(n, s);
    }
    free_node(n);
}

static void unlink_transaction(transaction_t *t)
{
    if (t->node) {
        // Only the last transaction of a time holds the node, so a predecessor without one has the
        // same time and inherits it; otherwise t was alone at its time and the node is deleted.
        if (t->qprev && !t->qprev->node)
            take_node(t->qprev, t);
        else
            delete_node(t->node);
        t->node = nullptr;
    }
    // A predecessor of the earliest tail also belongs to the earliest time. Without one, t was
    // alone there, and the new tail is the last of the equal-time run that starts at its
    // successor.
    if (t == earliest_tail) {
        if (t->qprev) {
            earliest_tail = t->qprev;
        } else {
            earliest_tail = t->qnext;
            while (earliest_tail && earliest_tail->qnext &&
                   earliest_tail->qnext->time == earliest_tail->time)
                earliest_tail = earliest_tail->qnext;
        }
    }
    if (t->qprev)
        t->qprev->qnext = t->qnext;
    else
        queue_head = t->qnext;
    if (t->qnext)
        t->qnext->qprev = t->qprev;
    if (t->dprev)
        t->dprev->dnext = t->dnext;
    else
        *driver_bucket(t->target) = t->dnext;
    if (t->dnext)
        t->dnext->dprev = t->dprev;
}

void remove_transaction(transaction_t *t)
{
    unlink_transaction(t);
    release_transaction(t);
}

void reset_event_queue()
{
    while (queue_head)
        remove_transaction(queue_head);
    queue_tree_root = nullptr;
    earliest_tail = nullptr;
    memset(driver_hash, 0, sizeof driver_hash);
}

// ---------------------------------------------------------------------------
// Preemption

transaction_t *preempt_transport(uint8_t *target, transaction_t *t)
{
    // The first transaction of target at or after t's time, and every transaction of target after
    // it in the chain, is removed; the last earlier one is returned as t's position. Example:
    // pending 5, 10 and 15 ns with t at 10 ns removes 10 and 15 and returns 5.
    transaction_t *before = nullptr, *found = nullptr;
    for (transaction_t *x = *driver_bucket(target); x; x = x->dnext) {
        if (x->target != target)
            continue;
        if (x->time >= t->time) {
            found = x;
            break;
        }
        before = x;
    }
    if (found) {
        // next is read before each removal, and found is released last, so the walk never follows
        // a released record.
        for (transaction_t *x = found->dnext; x;) {
            transaction_t *next = x->dnext;
            if (x->target == target)
                remove_transaction(x);
            x = next;
        }
        remove_transaction(found);
    }
    return before;
}

transaction_t *reject_inertial(uint8_t *target, const uint8_t *value, transaction_t *last)
{
    if (!last)
        return nullptr;
    // Walks the bucket from its head up to last. A marked transaction is kept and unmarked, and it
    // supplies the comparison value, or null state, for those after it. An unmarked one is kept
    // while all before it have matched, or when it is due now; the first other one is removed and
    // ends the run. Example, new value 1 with pending future values 1 then 0: the first is kept,
    // the second removed, and the first returned.
    bool matching = true, null_seen = false;
    const uint8_t *compare = value;
    transaction_t *kept = nullptr;
    transaction_t *x = *driver_bucket(target);
    for (;;) {
        transaction_t *next = x->dnext;
        bool at_last = x == last;
        if (x->target == target) {
            if (x->flags & TR_MARKED) {
                null_seen = (x->flags & TR_NULL) != 0;
                if (!null_seen)
                    compare = x->value;
                x->flags &= ~TR_MARKED;
                kept = x;
            } else {
                bool is_null = (x->flags & TR_NULL) != 0;
                bool match = is_null ? null_seen
                                     : !null_seen && memcmp(x->value, compare, x->length) == 0;
                if (matching && match) {
                    kept = x;
                } else if (x->time == now_time()) {
                    kept = x;
                } else {
                    remove_transaction(x);
                    matching = false;
                }
            }
        }
        if (at_last || !next)
            break;
        x = next;
    }
    return kept;
}

// The time arrives relative and becomes absolute before any comparison; transport and marked
// transactions skip inertial rejection.
void schedule_transaction_node(transaction_t *t)
{
    t->value = t->inline_value;
    t->time += now_time();
    transaction_t *after = preempt_transport(t->target, t);
    if (!(t->flags & (TR_TRANSPORT | TR_MARKED)))
        after = reject_inertial(t->target, t->value, after);
    queue_transaction(t, after);
}

void purge_driver_transactions(transaction_t **bucket, uint8_t *target)
{
    for (transaction_t *x = *bucket; x;) {
        transaction_t *next = x->dnext;
        if (x->target == target)
            remove_transaction(x);
        x = next;
    }
}

void cancel_driver_transactions(uint8_t *target)
{
    transaction_t **b = driver_bucket(target);
    if (*b)
        purge_driver_transactions(b, target);
}

// ---------------------------------------------------------------------------
// Signal state records and the active list

struct active_block_t {
    // Records entered this cycle, 256 per block, chained newest first through prev; enter_active
    // needs the first block that reset_active_list makes.
    uint8_t *records[256];
    int count;
    active_block_t *prev;
};
static active_block_t *active_list = nullptr;

static void enter_active(uint8_t *record)
{
    if (active_list->count == 256) {
        auto *b = (active_block_t *)sim_malloc(sizeof(active_block_t));
        b->count = 0;
        b->prev = active_list;
        active_list = b;
    }
    active_list->records[active_list->count++] = record;
}

void reset_active_list()
{
    while (active_list) {
        active_block_t *prev = active_list->prev;
        free(active_list);
        active_list = prev;
    }
    active_list = (active_block_t *)sim_malloc(sizeof(active_block_t));
    active_list->count = 0;
    active_list->prev = nullptr;
}

void clear_attribute_flags()
{
    for (active_block_t *b = active_list; b; b = b->prev)
        for (int i = 0; i < b->count; i++)
            *b->records[i] &= ~(SIG_ACTIVE | SIG_EVENT);
    // Every block except the oldest is freed, leaving one empty block for the next cycle.
    while (active_list->prev) {
        active_block_t *prev = active_list->prev;
        free(active_list);
        active_list = prev;
    }
    active_list->count = 0;
}

void update_attributes(uint32_t kind, uint8_t *record, bool event, const uint8_t *value,
                       uint32_t length)
{
    // Record layout: a flag byte or word, the 8-byte last-active and last-event times, then the
    // last value. FLAGS, TIMES and VALUE with length 4 put the times at 4 and 12 and the value at
    // 20; FLAGS and VALUE with length 1 put the value at 1.
    uint32_t offset = 0;
    if (kind & TR_ATTR_FLAGS) {
        // Clear flags mean the record is not yet on the active list this cycle, so each record is
        // entered once per cycle.
        if (!(*record & (SIG_ACTIVE | SIG_EVENT)))
            enter_active(record);
        *record |= SIG_ACTIVE | (event ? SIG_EVENT : 0);
        bool byte_only = (kind & TR_ATTR_MASK) == TR_ATTR_FLAGS ||
                         ((kind & TR_ATTR_MASK) == (TR_ATTR_FLAGS | TR_ATTR_VALUE) && length <= 1);
        offset = byte_only ? 1 : 4;
    }
    if (kind & TR_ATTR_TIMES) {
        sim_time_t now = now_time();
        memcpy(record + offset, &now, 8);
        if (event)
            memcpy(record + offset + 8, &now, 8);
        offset += 16;
    }
    if ((kind & TR_ATTR_VALUE) && value)
        memcpy(record + offset, value, length);
}

// ---------------------------------------------------------------------------
// Application

void activate_wake_list(const uint32_t *list)
{
    if (!list)
        return;
    for (; *list; list++)
        if (*list != wake_skip_value)
            request_activation(*list);
}

void apply_transaction(transaction_t *t)
{
    uint32_t kind = t->flags & TR_ATTR_MASK;
    uint32_t form = t->flags & (TR_NULL | TR_GUARDED);
    bool event;
    // A plain transaction causes an event when the value changes, a guarded one also when the
    // signal is disconnected, and a null one only while the signal is still connected.
    if (form == 0)
        event = memcmp(t->value, t->target, t->length) != 0;
    else if (form == TR_GUARDED)
        event = memcmp(t->value, t->target, t->length) != 0 || !(*t->state & SIG_CONNECTED);
    else
        event = (*t->state & SIG_CONNECTED) != 0;

    // Attributes are updated before the target is written, so the value part records what the
    // signal held before this transaction.
    if (kind)
        update_attributes(kind, t->state, event, t->target, t->length);
    if (event) {
        if (form == 0) {
            memcpy(t->target, t->value, t->length);
        } else if (form == TR_GUARDED) {
            *t->state |= SIG_CONNECTED;
            if (t->state2 != NO_ADDRESS)
                *t->state2 |= SIG_CONNECTED;
            memcpy(t->target, t->value, t->length);
        } else {
            *t->state &= ~SIG_CONNECTED;
            if (t->state2 != NO_ADDRESS)
                *t->state2 &= ~SIG_CONNECTED;
        }
    }
    if (t->state2 != NO_ADDRESS && (kind & (TR_ATTR_FLAGS | TR_ATTR_TIMES)))
        update_attributes(kind & (TR_ATTR_FLAGS | TR_ATTR_TIMES), t->state2, event, nullptr, 0);
    if (event) {
        wake_on_event(t->target);
        if (t->event2 != NO_ADDRESS)
            wake_on_event(t->event2);
        activate_wake_list(t->event_wakes);
    }
    activate_wake_list(t->trans_wakes);

    // A zero period would repeat within one time step for ever: such a
    // transaction is applied once.
    if ((t->flags & TR_PERIODIC) && t->period != 0) {
        // The copy takes every field before the links, its own value bytes (at least 4, filling
        // the inline word) and a time one period later: applied at 10 ns with period 20 ns, it is
        // queued for 30 ns at the head of its bucket, without preemption.
        transaction_t *r = alloc_transaction(t->length);
        memcpy(r, t, offsetof(transaction_t, qprev));
        r->value = r->inline_value;
        memcpy(r->inline_value, t->value, t->length <= 4 ? 4 : t->length);
        r->time = t->time + t->period;
        queue_transaction(r, nullptr);
    }
}

void apply_due_transactions()
{
    // Each transaction stays queued while it is applied and is removed afterwards; a periodic copy
    // lands at a later time, so this pass does not pick it up.
    while (queue_head && queue_head->time == now_time()) {
        transaction_t *t = queue_head;
        apply_transaction(t);
        remove_transaction(t);
    }
}
