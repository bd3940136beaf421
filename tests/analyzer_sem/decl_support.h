// Declarations read straight through the declaration rules, in an open
// scope that sees STANDARD.
#pragma once
#include <string>

#include "lookup.h"
#include "names.h"
#include "scopes.h"
#include "sem_fixture.h"

class DeclTest : public SemTest {
protected:
    void SetUp() override {
        SemTest::SetUp();
        enter();
    }
    void restart(bool vhdl93) {
        start(vhdl93);
        enter();
    }
    // Opens a scope owned by `owner` (a plain region when null).
    void enter(SymObject* owner = nullptr) {
        if (!use_chain) add_use_region(pl<PackagePayload>(std_standard)->region, std_standard);
        open_scope(new_region_list(), owner);
    }
    // Reads the declarations of `text` one after the other. Returns the
    // messages they printed; a fatal error gives "FATAL" after them.
    std::string declare_text(const std::string& text) {
        source(text);
        try {
            while (tok() != TK_EOF) declaration();
        } catch (const SemFatal&) {
            return messages() + "FATAL";
        }
        return messages();
    }
    static int tok() { return current_token().code; }
    void declaration() {
        switch (tok()) {
            case KW_TYPE: type_declaration(follow()); break;
            case KW_SUBTYPE: subtype_declaration(follow()); break;
            case KW_CONSTANT: constant_declaration(follow()); break;
            case KW_SIGNAL: signal_declaration(follow()); break;
            case KW_SHARED:
            case KW_VARIABLE: variable_declaration(follow()); break;
            case KW_FILE: file_declaration(follow()); break;
            case KW_COMPONENT: component_declaration(follow()); break;
            case KW_ALIAS: alias_declaration(follow()); break;
            case KW_FUNCTION:
            case KW_PROCEDURE: subprogram_declaration(follow()); break;
            case KW_ATTRIBUTE: {
                next_token();
                int32_t id = current_token().value;
                next_token();
                attribute_declaration(id, follow());
                break;
            }
            default: next_token(); break;
        }
    }
    static int id(const char* text) { return name_id(text); }
    // The object a name denotes in the open scopes (null when none).
    static SymObject* obj(const char* text) { return lookup_name(name_id(text)); }
    template <class P>
    static P* payload(const char* text) { return pl<P>(obj(text)); }
    static int count(const ListEntry* l) {
        int n = 0;
        for (; l; l = l->next) ++n;
        return n;
    }
    static SymObject* nth(const ListEntry* l, int i) {
        for (; l && i > 0; --i) l = l->next;
        return l ? l->object : nullptr;
    }
};
