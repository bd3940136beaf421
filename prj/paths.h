// Path and text helpers of the project code: directory and base parts,
// extensions (looked for in the last path component only), joining, drive
// prefixes, "../" prefixes, the '+' mark of dependency names, ';'-separated
// search paths, and the small text class String.  New texts are heap texts
// owned by the caller (release with free); the to_/drop_/mark_ variants
// replace the caller's text and release the old one.
#pragma once
#include <iosfwd>

char* dir_part(const char* path);
void to_dir_part(char** path);
int dir_length(const char* path);
const char* base_part(const char* path);
char* base_dup(const char* path);
void to_base_part(char** path);
char* join_path(const char* name, const char* directory);
void to_joined_path(char** name, const char* directory);
char* without_extension(const char* text);
void drop_extension(char** text);
char* with_ext(const char* text, const char* ext);
void to_with_ext(char** text, const char* ext);
char* add_default_extension(const char* name, const char* ext);
void to_default_extension(char** name, const char* ext);
bool lacks_extension(const char* text);
int ext_cmp(const char* name, const char* ext);
char* without_drive(const char* path);
void drop_drive(char** path);
const char* skip_parent_prefixes(const char* path);
bool has_slash(const char* text);
int slash_index(const char* text, int start, bool backward);
int index_after_char(const char* text, char c);
int count_char(const char* text, char c);
char* substring(const char* text, int start, int end);
void to_substring(char** text, int start, int end);
char* append_plus(char* text);
void mark_plus(char** text);
bool ends_with_plus(const char* text);
char* text_with_room(const char* text, int n);
void grow_text(char** text, int n);
// New search path with the directory added, or null when an entry of the
// path already equals it.  A final character that is neither letter nor
// digit is cut from the directory text itself.
char* add_search_dir(const char* path, char* directory);
char** to_search_path(char** path, char* directory);

class String {
public:
    String();
    String(const char* text);
    String(const String& other);
    ~String();
    String operator=(const String& other);
    String operator=(const char* text);
    const char* c_str() const { return text; }
    int Capacity() const { return capacity; }
    int Find(const char* pattern) const;
    int Find(const String& pattern) const { return Find(pattern.text); }
    friend String operator+(const String& a, const String& b);
    friend String operator+(const String& a, const char* b);
    friend String operator+(const char* a, const String& b);
    friend String operator-(const String& a, const char* pattern);
    friend String operator-(const String& a, const String& pattern) { return a - pattern.text; }
    friend std::ostream& operator<<(std::ostream& os, const String& s);
    friend std::istream& operator>>(std::istream& is, String& s);

private:
    void assign(const char* t);
    char* text;
    int capacity;
};
