// Library index update after a successful compile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "diag.h"
#include "libindex.h"
#include "names.h"
#include "objfile.h"
#include "pools.h"

namespace {

// True only when all n bytes went out, so a chain of calls joined with && stops at the first short
// write.
bool put_bytes(std::FILE* out, const void* b, size_t n) { return std::fwrite(b, 1, n, out) == n; }

// Path of the temporary index while update_library_index writes it; cleared on both exits.
std::string g_index_temp;

} // namespace

// Lower-cases only the part after the last '/' and keeps the directory as given. For example,
// "Lib/WORK.LIB" becomes "Lib/work.lib". A null gives an empty name.
std::string index_file_name(const char* index_file) {
    std::string name = index_file ? index_file : "";
    size_t slash = name.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    for (size_t i = start; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

// The count goes out as four little-endian bytes, then the entries from the list head, so newest
// first. Returns false at the first failed write.
bool write_library_index(std::FILE* out) {
    int32_t count = library_index_count();
    unsigned char b[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                          static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    if (!put_bytes(out, b, 4)) return false;
    for (LibIndexEntry* e = library_index_head(); e; e = e->next) {
        const char sep1 = '\xA8', sep2 = '\xA9';
        bool ok = put_bytes(out, e->object_path, std::strlen(e->object_path)) && put_bytes(out, &sep1, 1) &&
                  put_bytes(out, e->unit_name, std::strlen(e->unit_name)) && put_bytes(out, &sep2, 1) &&
                  put_bytes(out, &e->kind, 1);
        // The blank and entity follow whenever entity_name is non-null, so an empty entity still
        // writes the blank.
        if (ok && e->entity_name) ok = put_bytes(out, " ", 1) && put_bytes(out, e->entity_name, std::strlen(e->entity_name));
        if (!ok || !put_bytes(out, "\r\n", 2)) return false;
    }
    return true;
}

// Loads the index, drops every entry of this object file, adds one entry per named entity,
// architecture, configuration and package in `units` except STANDARD and TEXTIO, and writes the
// result. The list is freed on both exits, and a failed write is fatal.
void update_library_index(const char* index_file, const char* object_path, RegionList* units) {
    std::string name = index_file_name(index_file);
    free_library_index();
    // Read under the name that is written; an index left under another
    // spelling of the name by an older compile is taken over.
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (!in && name != index_file) in = std::fopen(index_file, "rb");
    if (in) {
        read_library_index(in);
        std::fclose(in);
        drop_index_entries_of_object(object_path);
    }
    // This compile's units, in declaration-list order, each to the front.
    std::vector<SymObject*> list;
    // Collected first and then added in order; because add_index_entry puts each at the front, the
    // last unit ends up first.
    for (RegionEntry* e = units ? units->first : nullptr; e; e = e->next) list.push_back(e->object);
    for (SymObject* o : list) {
        if (!o || o->name == KIND_NONE || o->name == N_STANDARD || o->name == N_TEXTIO) continue;
        char kind;
        const char* entity = nullptr;
        switch (o->kind) {
            case KIND_ENTITY: kind = 'E'; break;
            case KIND_ARCHITECTURE: {
                kind = 'A';
                SymObject* ent = pl<ArchitecturePayload>(o)->entity;
                entity = ent ? name_of(ent->name) : "";
                break;
            }
            case KIND_CONFIGURATION: kind = 'C'; break;
            case KIND_PACKAGE: kind = 'P'; break;
            default: continue;
        }
        add_index_entry(new_index_entry(kind, object_path, name_of(o->name), entity));
    }
    // Written beside the index and renamed into place.
    g_index_temp = name + ".XXXXXX";
    // mkstemp creates the file readable by its owner only. The umask is read by setting and
    // restoring it, so the index gets 0666 minus the umask like a normally created file.
    int fd = mkstemp(g_index_temp.data());
    std::FILE* out = nullptr;
    if (fd >= 0) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        out = fdopen(fd, "wb");
        if (!out) close(fd);
    }
    bool ok = out && write_library_index(out);
    if (out && std::fclose(out) != 0) ok = false;
    // rename replaces the old index in one step, so the index is never seen half written.
    if (ok) ok = std::rename(g_index_temp.c_str(), name.c_str()) == 0;
    if (!ok) {
        // The temporary is removed only when mkstemp created it.
        if (fd >= 0) std::remove(g_index_temp.c_str());
        g_index_temp.clear();
        free_library_index();
        fatal_error("writing library file");
    }
    g_index_temp.clear();
    free_library_index();
}
