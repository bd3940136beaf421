/*
 * Installs kernel host callbacks that append fatal errors, messages and written lines to the most
 * recently built SchedHost through a file-static pointer; destruction uninstalls them.
 */
#include "sched_host.h"

#include "host.h"

static SchedHost *active = nullptr;

SchedHost::SchedHost()
{
    active = this;
    kernel_host_t h{};
    h.fatal_error = [](const char *text) { active->fatal.push_back(text); };
    h.message = [](const char *text) {
        active->messages.push_back(text);
        return 0;
    };
    h.write_line = [](const char *text) { active->lines.push_back(text); };
    kernel_set_host(&h);
}

SchedHost::~SchedHost()
{
    kernel_set_host(nullptr);
    active = nullptr;
}
