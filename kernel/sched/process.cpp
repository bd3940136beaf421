// Processes: sensitivity entries, the timed-wait list, activations and the
// wait routines that generated code calls; saving a stack that waits inside
// a procedure; callback processes.
#include "ksched.h"

#include <cstdlib>
#include <cstring>

#include "loader.h"

extern "C" {
// The process whose code is running. The wait routines and save_process_stack act on it, and null
// means no process is running; process_end_wait sets it to null itself.
process_t *current_process = nullptr;
// Upper end of the stack area of the running process; save_process_stack copies from its start
// word up to this address.
uint32_t process_base = 0;
uint32_t saved_stack_mark = 0;
uint32_t saved_frame_length = 0;
uint32_t context_word = 0;
uint32_t running_entry = 0;
uint32_t frame_mark = 0;
uint32_t register_save_area[6];
}

// Context word for processes with no context of their own; callback processes and process entries
// without a context offset point at it.
uint32_t empty_context = 0;

// current_list runs now and next_delta_list holds activations requested for the next delta.
// woken_list and woken_special_list hold event and timeout wake-ups, split by PR_SPECIAL.
activation_t *current_list = nullptr, *next_delta_list = nullptr, *woken_list = nullptr,
             *woken_special_list = nullptr;
// Head of the timed-wait list, which is kept in ascending wake_time order and linked through tnext
// and tprev.
process_t *timed_wait_head = nullptr;

// ---------------------------------------------------------------------------
// Pools (blocks of 100)

struct sensitivity_t {
    uint8_t *address;
    process_t *process;
    sensitivity_t *next;          // next entry of the same process; pool link
    // Doubly linked chain of the address's hash bucket, so drop_entries can unlink an entry
    // without searching its bucket.
    sensitivity_t *bprev, *bnext;
};

// Must stay a power of two, because sens_bucket masks with SENS_BUCKETS - 1.
constexpr uint32_t SENS_BUCKETS = 0x4000;
static sensitivity_t *sens_hash[SENS_BUCKETS];

static process_t *process_pool = nullptr;
static sensitivity_t *sens_pool = nullptr;
static activation_t *activation_pool = nullptr;

// Pops a free record off a singly linked pool whose link field is passed as a member pointer. An
// empty pool first gets a zeroed block of 100 records threaded onto it, so the last record of the
// block is handed out first.
template <class T, class Link>
static T *pool_take(T *&pool, Link link)
{
    if (!pool) {
        auto *block = (T *)sim_malloc(100 * sizeof(T));
        memset(block, 0, 100 * sizeof(T));
        for (int i = 0; i < 100; i++) {
            block[i].*link = pool;
            pool = &block[i];
        }
    }
    T *r = pool;
    pool = r->*link;
    return r;
}

activation_t *alloc_activation() { return pool_take(activation_pool, &activation_t::next); }

// The next field doubles as the pool link, so the activation must already be off every list.
void free_activation(activation_t *a)
{
    a->next = activation_pool;
    activation_pool = a;
}

// Frees each activation of the list and leaves the caller's list pointer null.
void free_activation_list(activation_t *&list)
{
    while (list) {
        activation_t *next = list->next;
        free_activation(list);
        list = next;
    }
}

process_t *new_process(uint32_t context)
{
    // The pool links through tnext, the same field the timed-wait list uses. A pooled record
    // therefore sits on no timed list.
    process_t *p = pool_take(process_pool, &process_t::tnext);
    // A record taken again may still own the stack copy of its last user.
    if (p->saved_length > 4)
        free(p->saved_copy);
    // Clears flags, links, entries, the sensitivity list and the saved-stack fields. wake_time is
    // then set to never, so the fresh process counts as untimed.
    memset(p, 0, sizeof *p);
    p->wake_time = SIM_TIME_NEVER;
    p->context = context;
    return p;
}

// Touches neither the entries nor the timed links; callers call drop_entries and remove_timed
// first.
static void release_process(process_t *p)
{
    p->tnext = process_pool;
    process_pool = p;
}

// ---------------------------------------------------------------------------
// Sensitivity entries

static sensitivity_t **sens_bucket(const uint8_t *address)
{
    // Drops the low three address bits, so addresses in the same 8-byte unit share a bucket:
    // 0x1000 and 0x1004 both give 0x1000 >> 3 = 0x200, which is bucket 0x200.
    return &sens_hash[((uintptr_t)address >> 3) & (SENS_BUCKETS - 1)];
}

// Unlinks every entry of p from its bucket chain and returns it to the entry pool. p->sensitivity
// is left as it is.
static void drop_entries(process_t *p)
{
    for (sensitivity_t *e = p->entries; e;) {
        sensitivity_t *next = e->next;
        // An entry with no bprev heads its bucket, so the bucket word itself must skip it.
        if (e->bprev)
            e->bprev->bnext = e->bnext;
        else
            *sens_bucket(e->address) = e->bnext;
        if (e->bnext)
            e->bnext->bprev = e->bprev;
        // next was read before this line, because the field is reused as the pool link.
        e->next = sens_pool;
        sens_pool = e;
        e = next;
    }
    p->entries = nullptr;
}

// Gives p one entry per address of the zero-terminated list. A null list, or one whose first word
// is 0, leaves p with no entries, so only a timeout can wake it. p->sensitivity keeps the list
// pointer so wait routines can skip the rebuild when the same list comes again.
static void rebuild_entries(process_t *p, uint32_t *list)
{
    drop_entries(p);
    p->sensitivity = list;
    sensitivity_t **tail = &p->entries;
    for (uint32_t *a = list; a && *a; a++) {
        sensitivity_t *e = pool_take(sens_pool, &sensitivity_t::next);
        e->address = (uint8_t *)(uintptr_t)*a;
        e->process = p;
        e->next = nullptr;
        *tail = e;
        // Keeps p's own chain in list order.
        tail = &e->next;
        sensitivity_t **b = sens_bucket(e->address);
        e->bprev = nullptr;
        // New entries go to the head of the bucket chain.
        e->bnext = *b;
        if (*b)
            (*b)->bprev = e;
        *b = e;
    }
}

// ---------------------------------------------------------------------------
// Timed-wait list

static void insert_timed(process_t *p)
{
    // Stops at the first entry that is not strictly earlier. A process with the same wake time
    // therefore goes behind those already waiting, and equal times wake in arrival order.
    process_t *prev = nullptr, *x = timed_wait_head;
    while (x && x->wake_time < p->wake_time) {
        prev = x;
        x = x->tnext;
    }
    p->tprev = prev;
    p->tnext = x;
    if (x)
        x->tprev = p;
    if (prev)
        prev->tnext = p;
    else
        timed_wait_head = p;
}

// Requires p to be on the list; it clears the links and PR_TIMED.
static void remove_timed(process_t *p)
{
    if (p->tprev)
        p->tprev->tnext = p->tnext;
    else
        timed_wait_head = p->tnext;
    if (p->tnext)
        p->tnext->tprev = p->tprev;
    p->tprev = p->tnext = nullptr;
    p->flags &= ~PR_TIMED;
}

sim_time_t earliest_wake_time()
{
    // The head holds the smallest time, including stale times before previous_time.
    return timed_wait_head ? timed_wait_head->wake_time : SIM_TIME_NEVER;
}

sim_time_t next_live_wake_time()
{
    // Skips times before previous_time, which wake_timed_out never wakes. With previous_time 10
    // and entries at 5 and 20, the result is 20.
    for (process_t *p = timed_wait_head; p; p = p->tnext)
        if (p->wake_time >= previous_time)
            return p->wake_time;
    return SIM_TIME_NEVER;
}

// Always takes p off the timed list first. A timeout, relative to now, puts p back at now +
// *timeout; a null timeout leaves p untimed with its old wake_time.
static void set_timeout(process_t *p, const sim_time_t *timeout)
{
    if (p->flags & PR_TIMED)
        remove_timed(p);
    if (timeout) {
        sim_time_t now = now_time();
        sim_time_t t = now + *timeout;
        // A sum smaller than now means the timeout runs past the range of time. The process then
        // sits on the timed list at SIM_TIME_NEVER.
        p->wake_time = t < now ? SIM_TIME_NEVER : t;
        p->flags |= PR_TIMED;
        insert_timed(p);
    }
}

// ---------------------------------------------------------------------------
// Wait routines

void process_wait(uint32_t resume, int32_t timed)
{
    // resume is the code address to continue at. When timed is set, the record's wake_time is used
    // as it stands, not added to now.
    process_t *p = current_process;
    p->resume = resume;
    if (p->flags & PR_TIMED)
        remove_timed(p);
    if (timed) {
        p->flags |= PR_TIMED;
        insert_timed(p);
    }
    p->flags |= PR_WAITING;
}

void process_wait_on(uint32_t resume, uint32_t *sensitivity, const sim_time_t *timeout)
{
    process_t *p = current_process;
    p->resume = resume;
    // Compares list pointers only, so waiting again on a list at the same address costs no
    // rebuild.
    if (sensitivity != p->sensitivity)
        rebuild_entries(p, sensitivity);
    set_timeout(p, timeout);
    p->flags |= PR_WAITING;
}

void process_end_wait()
{
    process_t *p = current_process;
    // Unlike process_wait_on, this also rebuilds when p has no entries, and the list comes from
    // the header's assign_event_wakes.
    uint32_t *list = kernel_header->assign_event_wakes;
    if (list != p->sensitivity || !p->entries)
        rebuild_entries(p, list);
    // The stored wake_time is read as a delay here: a stored 5 becomes now + 5.
    if (p->wake_time == SIM_TIME_NEVER) {
        set_timeout(p, nullptr);
    } else {
        sim_time_t relative = p->wake_time;
        set_timeout(p, &relative);
    }
    p->flags |= PR_WAITING;
    current_process = nullptr;
}

// Copies the stack of a process that waits inside a procedure. The covered
// area runs from frame_mark + offset + 4 up to the process base; its first
// word holds the frame pointer saved in the marked frame. Frame pointers in
// the copy become distances from the start of the covered area.
__attribute__((no_sanitize("address"))) void save_process_stack(uint32_t offset)
{
    process_t *p = current_process;
    uint32_t start = frame_mark + offset + 4;
    uint32_t size = process_base - start;
    uint32_t *copy;
    // A 4-byte area fits in the inline word, so any heap copy is freed. An area no larger than the
    // last copy reuses that buffer, and a larger one gets a new allocation.
    if (size == 4) {
        if (p->saved_length > 4)
            free(p->saved_copy);
        copy = &p->saved_inline;
    } else if (size <= p->saved_length) {
        copy = (uint32_t *)p->saved_copy;
    } else {
        if (p->saved_length > 4)
            free(p->saved_copy);
        copy = (uint32_t *)sim_malloc(size);
    }
    p->saved_copy = (uint8_t *)copy;
    // A reused buffer may be larger than size; the next larger area compares against this shorter
    // length and reallocates.
    p->saved_length = size;

    volatile uint32_t *stack = (volatile uint32_t *)(uintptr_t)start;
    copy[0] = *(volatile uint32_t *)(uintptr_t)frame_mark;
    // Copies words 1 to size/4 - 1 from the stack; word 0 was taken from frame_mark instead.
    for (uint32_t i = 1; i < size / 4; i++)
        copy[i] = stack[i];
    // Frame chain to offsets; a chain leaving the covered area ends the walk.
    uint32_t index = 0;
    // Each saved frame pointer is turned into its distance from start, and the walk jumps to the
    // word it pointed at. With start 0x1000 and base 0x1040, copy[0] = 0x1010 becomes 0x10 and the
    // walk goes to index 4. If copy[4] = 0x1040, it becomes 0x40 and the walk stops.
    for (;;) {
        uint32_t fp = copy[index];
        copy[index] = fp - start;
        // The word is converted before this test, so the word that ends the walk is converted too.
        if (fp == process_base || fp < start || fp > process_base || (fp - start) % 4)
            break;
        index = (fp - start) / 4;
    }
}

// ---------------------------------------------------------------------------
// Activations

struct set_entry_t {
    uint32_t resume;
    uint32_t kind;
    set_entry_t *next;
};
constexpr uint32_t SET_BUCKETS = 0x2000;
constexpr uint32_t SET_CHUNK = 5000;
// Entries are handed out in order from chunks of 5000 and never freed one by one;
// reset_activation_set keeps one chunk and frees the others.
struct set_chunk_t {
    set_entry_t entries[SET_CHUNK];
    uint32_t used;
    set_chunk_t *next;
};
static set_entry_t *set_hash[SET_BUCKETS];
// Buckets filled since the last reset, so the reset clears only those instead of all 0x2000.
static uint32_t set_used_buckets[SET_BUCKETS];
static uint32_t set_used_count = 0;
static set_chunk_t *set_chunks = nullptr;

// Queues a process-less activation at resume on next_delta_list unless that address is already in
// the set. For example, resume 0x4008 hashes to (0x4008 >> 2) & 0x1FFF = 0x1002.
void request_activation(uint32_t resume)
{
    uint32_t b = (resume >> 2) & (SET_BUCKETS - 1);
    for (set_entry_t *e = set_hash[b]; e; e = e->next)
        if (e->resume == resume && e->kind == WAKE_EVENT)
            return;
    // Only the first entry of a bucket records it, so each bucket appears once in
    // set_used_buckets.
    if (!set_hash[b])
        set_used_buckets[set_used_count++] = b;
    // Needs a chunk, which reset_activation_set provides.
    if (set_chunks->used == SET_CHUNK) {
        auto *c = (set_chunk_t *)sim_malloc(sizeof(set_chunk_t));
        c->used = 0;
        c->next = set_chunks;
        set_chunks = c;
    }
    set_entry_t *e = &set_chunks->entries[set_chunks->used++];
    e->resume = resume;
    e->kind = WAKE_EVENT;
    e->next = set_hash[b];
    set_hash[b] = e;

    activation_t *a = alloc_activation();
    a->release = 0;
    a->resume = resume;
    a->kind = WAKE_EVENT;
    a->process = nullptr;
    // Pushed at the head, so requested activations run in reverse order of request.
    a->next = next_delta_list;
    next_delta_list = a;
}

// Forgets next_delta_list without freeing its activations. Callers either moved them to
// current_list (start_next_delta) or freed them (reset_processes).
void reset_activation_set()
{
    for (uint32_t i = 0; i < set_used_count; i++)
        set_hash[set_used_buckets[i]] = nullptr;
    set_used_count = 0;
    if (!set_chunks) {
        set_chunks = (set_chunk_t *)sim_malloc(sizeof(set_chunk_t));
        set_chunks->next = nullptr;
    }
    while (set_chunks->next) {
        set_chunk_t *next = set_chunks->next;
        free(set_chunks);
        set_chunks = next;
    }
    set_chunks->used = 0;
    next_delta_list = nullptr;
}

// ---------------------------------------------------------------------------
// Wake-ups

static void wake(process_t *p, uint32_t kind)
{
    activation_t *a = alloc_activation();
    // The activation copies the release flag and keeps the record pointer even when the record
    // goes back to the pool below.
    a->release = p->flags & PR_RELEASE;
    a->resume = p->resume;
    a->kind = kind;
    a->process = p;
    // PR_SPECIAL processes go to a separate list that update_step runs only when nothing else is
    // runnable.
    activation_t *&list = (p->flags & PR_SPECIAL) ? woken_special_list : woken_list;
    a->next = list;
    list = a;
    if (p->flags & PR_TIMED)
        remove_timed(p);
    // Clearing PR_WAITING stops wake_on_event from matching p again until it waits again, so p
    // wakes at most once per wait.
    p->flags &= ~PR_WAITING;
    if (p->flags & PR_RELEASE) {
        drop_entries(p);
        release_process(p);
    }
}

void wake_on_event(const uint8_t *address)
{
    // Compares full addresses, since other addresses share the bucket. next is read first because
    // wake may return entries to the pool.
    for (sensitivity_t *e = *sens_bucket(address); e;) {
        sensitivity_t *next = e->bnext;
        if (e->address == address && (e->process->flags & PR_WAITING))
            wake(e->process, WAKE_EVENT);
        e = next;
    }
}

void wake_timed_out()
{
    sim_time_t now = now_time();
    // Walks the sorted list only up to now. Stale entries before previous_time are passed over and
    // stay on the list.
    for (process_t *p = timed_wait_head; p && p->wake_time <= now;) {
        process_t *next = p->tnext;
        if (p->wake_time >= previous_time)
            wake(p, WAKE_TIMEOUT);
        p = next;
    }
}

void reset_processes()
{
    free_activation_list(current_list);
    free_activation_list(next_delta_list);
    free_activation_list(woken_list);
    free_activation_list(woken_special_list);
    while (timed_wait_head) {
        process_t *p = timed_wait_head;
        remove_timed(p);
        drop_entries(p);
        release_process(p);
    }
    // Each pass releases the process owning the bucket's head, and drop_entries removes at least
    // that head entry, so the loop ends.
    for (uint32_t b = 0; b < SENS_BUCKETS; b++)
        while (sens_hash[b]) {
            process_t *p = sens_hash[b]->process;
            drop_entries(p);
            release_process(p);
        }
    while (set_chunks) {
        set_chunk_t *next = set_chunks->next;
        free(set_chunks);
        set_chunks = next;
    }
    // Clears every bucket, not only those listed in set_used_buckets, before reset_activation_set
    // builds one empty chunk.
    memset(set_hash, 0, sizeof set_hash);
    set_used_count = 0;
    reset_activation_set();
    current_process = nullptr;
}

// ---------------------------------------------------------------------------
// Callback processes

static const uint8_t callback_template[24] = {
    0xB8, 0x11, 0x11, 0x11, 0x11,   // mov eax, argument
    0x50,                           // push eax
    0xE8, 0x11, 0x11, 0x11, 0x11,   // call callback
    0x83, 0xC4, 0x04,               // add esp, 4
    0x50,                           // push eax
    0xE8, 0x11, 0x11, 0x11, 0x11,   // call callback_epilogue
    0x83, 0xC4, 0x04,               // add esp, 4
    0xC3                            // ret
};

// Builds a special process that resumes in a small thunk, which calls callback(argument) and
// passes the result to callback_epilogue. It waits on signal alone, or on nothing when signal is
// null. A timeout is taken relative to now.
process_t *create_callback_process(int32_t (*callback)(void *), void *argument,
                                   const sim_time_t *timeout, uint8_t *signal)
{
    process_t *p = new_process((uint32_t)(uintptr_t)&empty_context);
    p->flags = PR_SPECIAL;
    // The thunk runs as code: it lives in executable memory.
    uint8_t *thunk = (uint8_t *)exec_alloc(sizeof callback_template);
    memcpy(thunk, callback_template, sizeof callback_template);
    uint32_t base = (uint32_t)(uintptr_t)thunk;
    uint32_t arg = (uint32_t)(uintptr_t)argument;
    // A call displacement counts from the byte after its 4-byte field, which is base + 11 for the
    // first call and base + 20 for the second.
    uint32_t call1 = (uint32_t)(uintptr_t)callback - (base + 11);
    uint32_t call2 = (uint32_t)(uintptr_t)&callback_epilogue - (base + 20);
    memcpy(thunk + 1, &arg, 4);
    memcpy(thunk + 7, &call1, 4);
    memcpy(thunk + 16, &call2, 4);
    p->resume = base;

    // A zero-terminated list holding the signal address, or only the terminator.
    // free_callback_process frees it.
    uint32_t *list = (uint32_t *)sim_malloc(signal ? 8 : 4);
    list[0] = signal ? (uint32_t)(uintptr_t)signal : 0;
    if (signal)
        list[1] = 0;
    rebuild_entries(p, list);
    p->wake_time = timeout ? *timeout : SIM_TIME_NEVER;
    if (p->wake_time == SIM_TIME_NEVER) {
        p->flags |= PR_WAITING;
    } else {
        sim_time_t relative = p->wake_time;
        set_timeout(p, &relative);
    }
    return p;
}

// A nonzero callback result leaves the process waiting again on its entries. The header's wake
// lists and running_entry are cleared for the next process.
void callback_epilogue(int32_t result)
{
    process_t *p = current_process;
    if (p) {
        p->flags &= ~PR_TIMED;
        if (result)
            p->flags |= PR_WAITING;
    }
    kernel_header->assign_event_wakes = nullptr;
    kernel_header->assign_trans_wakes = nullptr;
    running_entry = 0;
}

// Drops the activations of p still queued (a run stopped before they ran).
static void drop_activations_of(activation_t *&list, process_t *p)
{
    // Walks the link pointers, so removing the head needs no special case.
    for (activation_t **a = &list; *a;) {
        if ((*a)->process == p) {
            activation_t *dead = *a;
            *a = dead->next;
            free_activation(dead);
        } else {
            a = &(*a)->next;
        }
    }
}

// Removes every trace of p: its queued activations, its timed link, its entries, its thunk, its
// list and its record. next_delta_list is not searched, since it holds only process-less
// activations; p must not be used afterwards.
void free_callback_process(process_t *p)
{
    drop_activations_of(current_list, p);
    drop_activations_of(woken_list, p);
    drop_activations_of(woken_special_list, p);
    if (p->flags & PR_TIMED)
        remove_timed(p);
    drop_entries(p);
    exec_free((void *)(uintptr_t)p->resume, sizeof callback_template);
    free(p->sensitivity);
    p->sensitivity = nullptr;
    release_process(p);
}

void mark_speed_process()
{
    // Wake-ups of this process then go to woken_special_list.
    if (current_process)
        current_process->flags |= PR_SPECIAL;
}
