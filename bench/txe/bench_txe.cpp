// Figures of the text engine on a 100,000-line buffer: reading, typing and
// committing on scattered lines, deleting lines and characters, searching.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "txe.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Prints one row with the label, the op count, the total milliseconds and the mean per op in
// microseconds (ms * 1000 / ops); for example 2000 ops in 50 ms print 25.00 us/op.
void figure(const char* what, int ops, double ms)
{
    printf("   %-44s %8d ops %10.1f ms %10.2f us/op\n", what, ops, ms, ms * 1000.0 / ops);
}

} // namespace

int main()
{
    const int lines = 100000;
    // mkstemp rewrites the trailing X's in place, so afterwards `path` names the created file that
    // buf_create reads and unlink removes at the end.
    char path[] = "/tmp/bench_txe_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        perror("mkstemp");
        return 1;
    }
    std::string text;
    for (int i = 0; i < lines; i++)
        text += "    signal s" + std::to_string(i) + " : std_logic := '0'; -- line " + std::to_string(i) + "\n";
    // A short write counts as failure too, so the buffer is never timed on a partial file.
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        perror("write");
        return 1;
    }
    close(fd);

    auto t = Clock::now();
    TextBuffer* b = buf_create(nullptr, path);
    figure("read 100,000 lines", 1, ms_since(t));

    const int edits = 2000;
    // A fixed seed makes every run pick the same lines, so figures from different runs are
    // comparable.
    srand(1);
    t = Clock::now();
    for (int i = 0; i < edits; i++) {
        buf_move_to(b, 5, 1 + rand() % b->line_count);
        buf_insert(b, "abc", 3);
    }
    // The commit runs once after the whole loop, so its cost is spread over all 2000 edits in the
    // figure.
    buf_commit_line(b);
    figure("insert 3 chars at a random line + commit", edits, ms_since(t));

    t = Clock::now();
    buf_move_to(b, 1, 1);
    for (int i = 0; i < 50000; i++)
        buf_insert(b, "x", 1);
    buf_commit_line(b);
    figure("type on one line (no commit between)", 50000, ms_since(t));

    t = Clock::now();
    for (int i = 0; i < edits; i++) {
        // line_count is read again on each round; the later line-deletion loop relies on this
        // because it shrinks the buffer.
        buf_move_to(b, 10, 1 + rand() % b->line_count);
        buf_delete_back(b, 2);
    }
    buf_commit_line(b);
    figure("delete 2 chars at a random line + commit", edits, ms_since(t));

    t = Clock::now();
    for (int i = 0; i < edits; i++) {
        buf_move_to(b, 1, 1 + rand() % b->line_count);
        buf_delete_line(b);
    }
    figure("delete a random line", edits, ms_since(t));

    const int searches = 20;
    t = Clock::now();
    // `found` sums the results of both search loops, so only hits from either search can raise it.
    int found = 0;
    for (int i = 0; i < searches; i++) {
        buf_move_to(b, 1, 1);
        found += buf_search_forward(b, "no such text", false);
    }
    figure("search whole buffer, not found", searches, ms_since(t));

    t = Clock::now();
    for (int i = 0; i < searches; i++) {
        buf_move_to(b, 1, b->line_count);
        found += buf_search_backward(b, "s7 :", false);
    }
    figure("search backward to line ~8", searches, ms_since(t));

    t = Clock::now();
    int replaced = 0;
    buf_move_to(b, 1, 1);
    while (replaced < 5000 && buf_replace_next(b, "std_logic", "bit"))
        replaced++;
    figure("replace next", replaced, ms_since(t));

    t = Clock::now();
    int r = buf_write_file(b);
    figure("write the buffer", 1, ms_since(t));
    buf_free(b);
    unlink(path);
    // Printed when the summed hits differ from `searches`.
    if (found != searches)
        printf("   (backward search found %d of %d)\n", found, searches);
    // The exit status is 0 only when buf_write_file returns 1.
    return r == 1 ? 0 : 1;
}
