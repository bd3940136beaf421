// File search along VHDLPATH and the install directory.
#include "filesearch.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Candidate paths in search order; the first flag says the candidate is
// always opened for reading.
struct candidate {
    std::string path;
    // True only for the three install-directory candidates; search_fopen then opens them with "r"
    // whatever mode the caller asked for, while search_readable probes every candidate for reading
    // anyway.
    bool read_only;
};

// Puts one '/' between dir and name unless dir already ends with one, so "lib/" and "lib" both
// give "lib/name"; an empty dir gives "/name".
static std::string join(const std::string &dir, const char *name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

static std::vector<candidate> candidates(const char *name, const char *var,
                                         const char *install_dir)
{
    std::vector<candidate> out;
    // The bare name comes first and is opened with the caller's mode.
    out.push_back({name, false});
    const char *value = var ? getenv(var) : nullptr;
    if (value) {
        const char *p = value;
        for (;;) {
            // Splits the variable on ';': "a;b/" yields "a/name" then "b/name", and a trailing ';'
            // yields an empty entry, hence "/name".
            const char *end = strchr(p, ';');
            std::string entry = end ? std::string(p, end - p) : std::string(p);
            out.push_back({join(entry, name), false});
            if (!end)
                break;
            p = end + 1;
        }
    }
    if (install_dir) {
        std::string dir = install_dir;
        // The install candidates always add a plain "/" rather than using join.
        out.push_back({dir + "/" + name, true});
        out.push_back({dir + "/lib/" + name, true});
        out.push_back({dir + "/help/" + name, true});
    }
    return out;
}

FILE *search_fopen(const char *name, const char *mode, const char *var,
                   const char *install_dir)
{
    if (!name)
        return nullptr;
    // The candidate list, and the environment lookup, are rebuilt on every call.
    for (const candidate &c : candidates(name, var, install_dir)) {
        if (FILE *f = fopen(c.path.c_str(), c.read_only ? "r" : mode))
            return f;
    }
    return nullptr;
}

static bool readable(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return false;
    fclose(f);
    return true;
}

char *search_readable(const char *name, const char *var, const char *install_dir)
{
    if (!name)
        return nullptr;
    for (const candidate &c : candidates(name, var, install_dir)) {
        if (readable(c.path))
            return strdup(c.path.c_str());
    }
    return nullptr;
}

char *find_install_data_file(const char *name, const char *install_dir,
                             const char *tools_dir)
{
    if (!name)
        return nullptr;
    // Unlike candidates, the install directory is tried before the bare name, and there is neither
    // an environment variable nor a help directory.
    std::vector<std::string> places;
    if (install_dir) {
        places.push_back(join(install_dir, name));
        places.push_back(join(join(install_dir, "lib"), name));
    }
    places.push_back(name);
    if (tools_dir) {
        places.push_back(join(tools_dir, name));
        places.push_back(join(join(tools_dir, "lib"), name));
    }
    for (const std::string &p : places) {
        if (readable(p))
            return strdup(p.c_str());
    }
    return nullptr;
}
