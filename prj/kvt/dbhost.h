// The one door from the design-data code to windows: project-tree items,
// view refresh, target list, message boxes, the internal-error report, and
// the few services of the IDE that the database asks for.  The IDE installs
// its own host; the scanner keeps the null host (the defaults below).
#pragma once

struct tobj;
struct tfile;
struct tproject;

class DesignHost {
public:
    virtual ~DesignHost() {}

    // Unknown variant tag in the data layer.  Null host: prints
    // "Fatal error in incremental parser" and exits with status 1.
    virtual void internal_error(const char* text);
    // An information box ("Message").  Null host: nothing.
    virtual void show_message(const char* text) {}
    // The system trouble dialog with a code.  Null host: nothing.
    virtual void system_trouble(int code) {}

    // Makes a tree item (text, icon index, flags, shown item) and links it as
    // the first child of parent_tree.  Returns it, or null when none is made.
    virtual void* tree_add_first_child(void* parent_tree, const char* text, int icon, int flags, tobj* item) { return nullptr; }
    // Replaces the text of a tree item.
    virtual void tree_set_text(void* tree_item, const char* text) {}
    // Unlinks tree_item from parent_tree's children and frees it with its subtree.
    virtual void tree_remove_child(void* parent_tree, void* tree_item) {}
    // Builds the tree items of a file item just linked into the project's file
    // list and links them after its predecessor's (project_tree: the project item).
    virtual void file_tree_add(void* project_tree, tobj* file_item) {}
    // Removes the file tree item after predecessor's (the first one without).
    virtual void file_tree_remove(void* project_tree, tobj* predecessor) {}
    // Repaints the project tree; rebuilds the target list.
    virtual void refresh_view() {}
    virtual void update_targets() {}

    // The open project's record (the scanner's design root), or null.
    virtual tproject* current_project() { return project_; }
    void set_current_project(tproject* p) { project_ = p; }
    // Whether the document bound to a file has unsaved changes.
    virtual bool buffer_modified(void* buffer) { return false; }
    // Line n of a file as the editor holds it, newly allocated (malloc), or
    // null to read the file from disk.
    virtual char* source_line(const char* file, int line) { return nullptr; }
    // The tools directory, or null.
    virtual const char* tools_dir() { return nullptr; }
    // Scans a source into its design information; null when it yields none.
    virtual tfile* scan_source(const char* path) { return nullptr; }

private:
    tproject* project_ = nullptr;
};

// The installed host (never null: a null host until one is set).
DesignHost* design_host();
// Installs a host; null restores the null host.  Returns the previous one.
DesignHost* set_design_host(DesignHost* host);
