// X-resource settings files: lines "section.entry: value".
//
// A file is read once into memory, read and changed there, and written back
// whole (temporary file in the same directory, then rename), so a crash
// leaves either the old or the new file. Lines that are not settings
// (comments, blank lines) are kept as they were.
#pragma once
#include <string>
#include <vector>

class XResFile {
public:
    // Reads path; a missing or unreadable file gives an empty database.
    explicit XResFile(std::string path);

    const std::string& path() const { return path_; }

    // Looks up "section.entry"; when missing, tries again with the case of
    // the entry's first letter flipped. True and *value set when found.
    bool get(const std::string& section, const std::string& entry, std::string* value) const;
    // Sets "section.entry" (replacing an existing line, else appending).
    void set(const std::string& section, const std::string& entry, const std::string& value);

    // Writes the whole database to path_. False (errno set) on failure;
    // the old file is then left unchanged.
    bool save() const;

    // The whole text as it would be written.
    std::string text() const;

private:
    struct Line {
        std::string key;    // empty for a line that is not a setting
        std::string value;  // the value, or the raw line when key is empty
    };
    const Line* find(const std::string& key) const;

    std::string path_;
    std::vector<Line> lines_;
};

// Program-wide resource files, opened by name and written back together at
// program end.
//  xres_open(path): the database of path, read on first use.
//  xres_write_all(): saves every database opened so far (returns false when
//                    one could not be written).
XResFile& xres_open(const std::string& path);
bool xres_write_all();
// "$HOME/name" (or "./name" without HOME).
std::string xres_home_file(const std::string& name);
