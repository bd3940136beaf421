// Design files and design units: entity declarations with their interface
// lists, declarative items and entity statements, architecture bodies with
// the binding of their instances, and configuration declarations with their
// block and component configurations.
#include <cstring>
#include <initializer_list>
#include <string>

#include "codestream.h"
#include "context.h"
#include "diag.h"
#include "exprval.h"
#include "lookup.h"
#include "names.h"
#include "objfile.h"
#include "parse.h"
#include "pools.h"
#include "scanner.h"
#include "sem.h"
#include "unitcommon.h"

// The entity or architecture whose body is being parsed, or null between units; add_context_use
// and add_unit_dependency record dependencies in this unit's context list.
SymObject* current_unit = nullptr;
// The name constant of the unit's entity. An architecture takes it from its entity's payload,
// creating it there if needed.
SymObject* unit_name_constant = nullptr;

namespace {

void add_named(TokenSet* s, NamedSet which) { set_union(named_set(which), s, s); }

// Generic and port clauses.
void entity_header(SymObject* entity, const TokenSet* follow) {
    // The work set adds `;` and `port` so that a faulty generic clause recovers at the port
    // clause; the port clause itself recovers on the caller's follow set.
    WorkSet w(follow, {TK_SEMICOLON, KW_PORT});
    auto* p = pl<EntityPayload>(entity);
    if (tok() == KW_GENERIC) p->generics = generic_clause(w.s);
    if (tok() == KW_PORT) p->ports = port_clause(follow);
}

// `group` ... `;` is not supported: reported and passed over.
void skip_group() {
    // Tokens are consumed up to and including the next `;`. At end of file the loop stops without
    // consuming anything.
    report_error_msg(Msg::C0227_DEPRECATED_FEATURE_UNSUPPORTED_GROUP);
    while (tok() != TK_EOF && tok() != TK_SEMICOLON) next_token();
    if (tok() == TK_SEMICOLON) next_token();
}

// A subprogram declaration or body of a declarative part.
void subprogram_item(Msg duplicate, const TokenSet* follow) {
    WorkSet w(follow, {TK_SEMICOLON, KW_IS, KW_BEGIN, KW_END});
    RegionList* region = new_region_list();
    SymObject* sub = subprogram_specification(w.s, region);
    auto* p = pl<SubprogramPayload>(sub);
    // A `;` right after the specification makes this a declaration. If the subprogram already
    // holds a region from an earlier declaration, the given duplicate message is reported. The new
    // region replaces the old one either way.
    if (tok() == TK_SEMICOLON) {
        if (p && p->region) report_error_msg(duplicate);
        if (p) p->region = region;
        expect(TK_SEMICOLON, follow);
        return;
    }
    // For a body, the region is stored and opened as the scope, so the parameters declared in it
    // are visible inside the body.
    if (p) p->region = region;
    open_scope(region, sub);
    subprogram_body(1, sub, follow);
    close_scope();
}

// The items entity and block declarative parts share; false when the
// token starts none of them.
bool common_declarative_item(Msg duplicate, const TokenSet* follow) {
    switch (tok()) {
        case KW_PROCEDURE: case KW_FUNCTION: subprogram_item(duplicate, follow); return true;
        case KW_PURE: case KW_IMPURE:
            // `pure`, `impure` and `shared` are accepted only in VHDL-93 mode; otherwise false is
            // returned and the caller's loop stops on that token.
            if (!actx().vhdl93) return false;
            subprogram_item(duplicate, follow);
            return true;
        case KW_TYPE: type_declaration(follow); return true;
        case KW_SUBTYPE: subtype_declaration(follow); return true;
        case KW_CONSTANT: constant_declaration(follow); return true;
        case KW_SHARED:
            if (!actx().vhdl93) return false;
            variable_declaration(follow);
            return true;
        case KW_SIGNAL: signal_declaration(follow); return true;
        case KW_FILE: file_declaration(follow); return true;
        case KW_ALIAS: alias_declaration(follow); return true;
        case KW_ATTRIBUTE: {
            // After `attribute` and its identifier, a `:` makes this a declaration (`attribute n :
            // type`). Anything else is taken as a specification (`attribute n of ...`). A missing
            // identifier becomes KIND_NONE so that parsing can go on.
            WorkSet w(follow, {TK_COLON, KW_OF});
            next_token();
            int32_t name = expect_identifier(w.s);
            if (name < 0) name = KIND_NONE;
            if (tok() == TK_COLON) attribute_declaration(name, follow);
            else attribute_specification(name, follow);
            return true;
        }
        case KW_DISCONNECT: disconnection_specification(follow); return true;
        case KW_USE: declarative_use_clause(follow); return true;
        case KW_GROUP: skip_group(); return true;
        default: return false;
    }
}

int entity_declarative_item(const TokenSet* follow) {
    // Entity items differ from block items only in the duplicate-subprogram message and in having
    // no component or configuration specification.
    return common_declarative_item(Msg::C0059_DUPLICATE_DECLARATION_OF_SUBPROGRAM, follow) ? 1 : 0;
}

void entity_declarative_part(const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::EntityDeclItem);
    // The break stops the loop on a token that is in the start set but that no item accepts, which
    // would otherwise repeat forever without consuming input.
    while (set_test(named_set(NamedSet::EntityDeclItem), tok()))
        if (!entity_declarative_item(w.s)) break;
}

void architecture_declarative_part(const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::BlockDeclItem);
    while (set_test(named_set(NamedSet::BlockDeclItem), tok()))
        if (!block_declarative_item(w.s)) break;
}

// Entity statements: passive processes, concurrent assertions and
// concurrent procedure calls.
void entity_statement(const TokenSet* follow) {
    // A process is allowed only if it is passive. When process_statement returns 0, the
    // non-passive error is reported; -1 stands for "no label".
    if (tok() == KW_PROCESS) {
        if (!process_statement(-1, follow)) report_error_msg(Msg::C0060_NON_PASSIVE_PROCESS_DECLARATION_IN_ENTITY);
        return;
    }
    if (tok() == TK_NAME) {
        // `label : process` is recognised with two tokens of lookahead. The label's value is read
        // before the name and the colon are consumed. Any other statement goes to
        // concurrent_statement.
        lookahead(2);
        if (lookahead_token(1).code == TK_COLON && lookahead_token(2).code == KW_PROCESS) {
            int32_t label = current_token().value;
            next_token();
            next_token();
            if (!process_statement(label, follow))
                report_error_msg(Msg::C0060_NON_PASSIVE_PROCESS_DECLARATION_IN_ENTITY);
            return;
        }
    }
    concurrent_statement(follow);
}

void entity_statement_part(const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::EntityStatementStart);
    // Entity statements are parsed through the concurrent statement rules, which may change
    // arch_no_drivers. Restoring the saved value keeps the entity statements from altering it.
    int saved = arch_no_drivers;
    while (set_test(named_set(NamedSet::EntityStatementStart), tok())) entity_statement(w.s);
    arch_no_drivers = saved;
}

void architecture_statement_part(const TokenSet* follow) {
    WorkSet w(follow, {});
    add_named(w.s, NamedSet::ConcurrentStart);
    while (set_test(named_set(NamedSet::ConcurrentStart), tok())) concurrent_statement(w.s);
}

void entity_declaration(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON, KW_GENERIC, KW_PORT});
    expect(KW_ENTITY, w.s);
    int32_t name = expect_identifier(w.s);
    // A missing identifier yields a negative value; KIND_NONE stands in so that the entity is
    // still declared and its body parsed.
    if (name < 0) name = KIND_NONE;
    current_unit_name = name;
    unit_name_constant = make_name_constant(name);
    progress(std::string("Compiling entity ") + constant_text(unit_name_constant));
    // The payload records the region, the context clause, the library list as it stands now, and
    // the name constant. architecture_body reopens the region and reapplies the context and
    // libraries when it binds to this entity.
    SymObject* e = declare(name, KIND_ENTITY);
    current_unit = e;
    auto* p = pl<EntityPayload>(e);
    p->region = new_region_list();
    p->context = ctx;
    p->libraries = library_list();
    p->name_constant = unit_name_constant;
    open_scope(p->region, e);
    expect(KW_IS, w.s);
    entity_header(e, w.s);
    // The entity section of the code stream starts with SECT_ENTITY and the entity operand, and it
    // is closed by the -1 written after the nesting stream.
    write_int(SECT_ENTITY);
    write_operand(e);
    // Use visibility is saved before the declarative part and restored after the unit ends, so use
    // clauses inside the entity do not carry over into the next unit.
    save_use_visibility();
    select_code_stream();
    entity_declarative_part(w.s);
    declarative_part_done();
    open_nesting_stream();
    if (tok() == KW_BEGIN) {
        next_token();
        entity_statement_part(w.s);
    }
    close_nesting_stream(p->region);
    write_int(-1);
    unit_end(KW_ENTITY, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_NAME_2, follow);
    restore_use_visibility();
    current_unit = nullptr;
    close_scope();
}

// The entity an architecture or configuration names.
SymObject* entity_name(const TokenSet* follow, int32_t* read) {
    *read = current_token().code == TK_NAME ? current_token().value : -1;
    if (*read < 0) {
        expect(TK_NAME, follow);
        return nullptr;
    }
    next_token();
    // The lookup runs with preferred_kind set to entity and then restores the previous preference.
    int32_t saved = preferred_kind;
    preferred_kind = KIND_ENTITY;
    SymObject* o = lookup_name(*read);
    preferred_kind = saved;
    // When the visible object is not an entity, the working library is searched. A unit loaded
    // from there replaces o only if it is an entity or if nothing was visible, so a visible
    // non-entity is kept for the caller's "expecting an entity" error.
    if (!o || o->kind != KIND_ENTITY) {
        if (SymObject* loaded = find_library_unit(*read)) {
            if (loaded->kind == KIND_ENTITY || !o) o = loaded;
        }
    }
    return o;
}

void architecture_body(ContextEntry* ctx, const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, KW_IS, KW_BEGIN, KW_END, TK_SEMICOLON});
    // Both flags start at 1 for each architecture. After the statement part, their values are
    // stored in the payload as no_instances and structural.
    arch_no_instances = 1;
    arch_no_drivers = 1;
    expect(KW_ARCHITECTURE, w.s);
    int32_t name = expect_identifier(w.s);
    if (name < 0) name = KIND_NONE;
    SymObject* a = declare_unchecked(name, KIND_ARCHITECTURE);
    current_unit = a;
    auto* p = pl<ArchitecturePayload>(a);
    p->context = ctx;
    p->region = new_region_list();
    expect(KW_OF, w.s);
    int32_t read = -1;
    SymObject* ent = entity_name(w.s, &read);
    // When binding fails, dummy_entity stands in so the rest of the body still parses. An
    // undefined-entity error is reported only if a name was actually read.
    if (!ent) {
        if (read >= 0) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(read), "entity").c_str());
        ent = dummy_entity;
    } else if (ent->kind != KIND_ENTITY) {
        report_error_msg(Msg::C0061_EXPECTING_AN_ENTITY_NAME);
        ent = dummy_entity;
    } else if (ent->name == name) {
        report_error_msg(Msg::C0039_ERROR_DUPLICATE_DEFINITION_ARCHITECTURE_NAME_MUST);
    }
    auto* ep = pl<EntityPayload>(ent);
    current_unit_name = ent->name;
    // Entities loaded from a library may lack a name constant; it is created on first use and
    // shared by all architectures of that entity.
    if (!ep->name_constant) ep->name_constant = make_name_constant(ent->name);
    unit_name_constant = ep->name_constant;
    progress(std::string("Compiling architecture ") + name_of(name) + " of entity " + constant_text(ep->name_constant));
    p->entity = ent;
    // The entity's region is opened first, and its use items and libraries are applied, before the
    // architecture's region is nested inside. That way ports, generics and entity declarations are
    // visible in the architecture.
    if (!ep->region) ep->region = new_region_list();
    open_scope(ep->region, ent);
    apply_use_items(ep->context);
    append_library(ep->libraries);
    ep->latest_architecture = a;
    open_scope(p->region, a);
    expect(KW_IS, w.s);
    write_int(SECT_ARCHITECTURE);
    write_operand(a);
    save_use_visibility();
    select_code_stream();
    architecture_declarative_part(w.s);
    declarative_part_done();
    expect(KW_BEGIN, w.s);
    const AnalyzerContext& c = actx();
    // In vendor-compatibility mode, two entity/architecture name pairs taken from the context get
    // their port initialisation noted. It is cleared after the statement part in every
    // compatibility-mode compile.
    if (c.vendor_compat && ((ent->name == c.id_toc && name == c.id_toc_v) || (ent->name == c.id_roc && name == c.id_roc_v)))
        note_port_initialization(ep->ports);
    open_nesting_stream();
    architecture_statement_part(w.s);
    if (c.vendor_compat) clear_port_initialization();
    // static_design is 1 only when no errors have occurred so far, every generic has a default,
    // and check_unbound_instances succeeds.
    int static_design = c.error_count == 0 && all_generics_have_defaults(ep->generics) ? 1 : 0;
    if (!check_unbound_instances(p->region)) static_design = 0;
    p->static_design = static_design;
    close_nesting_stream(p->region);
    write_int(-1);
    unit_end(KW_ARCHITECTURE, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_DESIGN, follow);
    p->no_instances = arch_no_instances;
    p->structural = arch_no_drivers;
    // An architecture is marked hidden when arch_no_instances has been cleared during its parse.
    if (!p->no_instances) a->flags |= FLAG_HIDDEN;
    restore_use_visibility();
    current_unit = nullptr;
    // The two closes match the entity scope and the architecture scope, which were opened in that
    // order.
    close_scope();
    close_scope();
}

ConfigTreeNode* new_tree_node() {
    return static_cast<ConfigTreeNode*>(node_alloc(sizeof(ConfigTreeNode)));
}

// Declared ahead because configuration_item and block_configuration call each other through
// component_configuration.
ConfigTreeNode* configuration_item(const TokenSet* follow);

} // namespace

// An index of a generate statement's block specification: a discrete range
// or one static expression.
RangeRec* index_specification(const TokenSet* follow) {
    WorkSet w(follow, {KW_TO, KW_DOWNTO, TK_RPAREN});
    // A token that cannot start an expression yields null, so the block specification has no index
    // range.
    if (!set_test(named_set(NamedSet::ExpressionStart), tok())) return nullptr;
    SymObject* type = nullptr;
    ExprNode* e = expression(&type, w.s);
    if (tok() == KW_TO || tok() == KW_DOWNTO) {
        RangeRec* r = explicit_range(e, type, follow);
        // A range with non-static bounds is reported and turned into the integer range 0 to 0, so
        // that later code still sees a complete range.
        if (r && r->range_kind == RANGE_EXPR) {
            report_error_msg(Msg::C0062_AN_INDEX_SPECIFICATION_MUST_HAVE_A);
            r->range_kind = RANGE_INTEGER;
            r->left_int = r->right_int = 0;
            r->left_real = r->right_real = 0.0;
        }
        return r;
    }
    RangeRec* r = new_range_rec();
    r->type = type;
    // A single static expression becomes a range whose left and right bounds are equal, stored
    // both as a real and as an int32. For example, a static 3 gives left = right = 3 and 3.0. A
    // non-static expression is reported and leaves the bounds as new_range_rec made them.
    if (is_locally_static(e)) {
        double v = static_value(e);
        r->left_real = r->right_real = v;
        r->left_int = r->right_int = double_to_int32(v).value;
    } else {
        report_error_msg(Msg::C0063_EXPRESSION_MUST_BE_STATIC);
    }
    r->range_kind = value_kind_of_type(type);
    check_follow(follow);
    return r;
}

// The architecture, block or generate statement a block configuration
// names, with its index range; `entity` selects among architectures.
SymObject* block_specification(RangeRec** index_range, SymObject* entity, const TokenSet* follow) {
    WorkSet w(follow, {TK_LPAREN, TK_RPAREN});
    *index_range = nullptr;
    // Without a name token, expect reports the error and the result is null; a following `(` is
    // still parsed.
    int32_t name = current_token().code == TK_NAME ? current_token().value : -1;
    SymObject* obj = nullptr;
    if (name < 0) {
        expect(TK_NAME, w.s);
    } else {
        next_token();
        obj = lookup_name(name);
        // When an entity is given, an architecture name is resolved among that entity's
        // architectures. This also applies to a name that is not visible but that the working
        // library holds. A name that still resolves to nothing is reported as an undefined block.
        if (obj && obj->kind == KIND_ARCHITECTURE && entity) obj = find_architecture(entity, name);
        else if (!obj && entity && find_library_unit(name)) obj = find_architecture(entity, name);
        if (!obj) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(name), "block").c_str());
    }
    if (tok() == TK_LPAREN) {
        next_token();
        *index_range = index_specification(w.s);
        expect(TK_RPAREN, follow);
    }
    return obj;
}

ConfigTreeNode* block_configuration(const TokenSet* follow, SymObject* entity) {
    WorkSet w(follow, {KW_USE, KW_FOR, KW_END, TK_SEMICOLON});
    // Use visibility is saved around the whole configuration, and saved again inside it for an
    // architecture's context items. The two restores undo these in reverse order.
    save_use_visibility();
    if (tok() == KW_FOR) next_token();
    ConfigTreeNode* node = new_tree_node();
    node->object = block_specification(&node->index_range, entity, w.s);
    SymObject* obj = node->object;
    int kind = obj ? obj->kind : KIND_UNDEFINED;
    // An architecture reopens its entity's region and then its own region, and reapplies both
    // context clauses. A block or generate statement reopens only its own region.
    if (kind == KIND_ARCHITECTURE) {
        auto* ap = pl<ArchitecturePayload>(obj);
        SymObject* ent = ap->entity;
        auto* ep = pl<EntityPayload>(ent);
        open_scope(ep ? ep->region : nullptr, ent);
        open_scope(ap->region, obj);
        save_use_visibility();
        if (ep) apply_use_items(ep->context);
        apply_use_items(ap->context);
    } else if (kind == KIND_BLOCK) {
        open_scope(pl<BlockPayload>(obj)->region, obj);
    } else if (kind == KIND_GENERATE) {
        // The blocks and instances of a generate statement are configured
        // inside it.
        open_scope(pl<RegionPayload>(obj)->region, obj);
    }
    // The node's own region is nested innermost. It holds the configuration's use clauses, and the
    // nested items are resolved inside it.
    node->region = new_region_list();
    open_scope(node->region, obj);
    while (tok() == KW_USE) use_clause(w.s);
    // Each child is pushed at the front, so first_child lists items in reverse source order. For
    // example, `for a ... for b ...` gives first_child = b, whose next_sibling is a.
    while (tok() == KW_FOR) {
        ConfigTreeNode* child = configuration_item(w.s);
        child->next_sibling = node->first_child;
        node->first_child = child;
    }
    // Scopes close in the reverse order of opening: the node region, then the architecture region
    // and the entity region, or the block or generate region.
    close_scope();
    if (kind == KIND_ARCHITECTURE) {
        restore_use_visibility();
        close_scope();
        close_scope();
    } else if (kind == KIND_BLOCK || kind == KIND_GENERATE) {
        close_scope();
    }
    {
        WorkSet e(follow, {KW_FOR, TK_SEMICOLON});
        expect(KW_END, e.s);
        expect(KW_FOR, e.s);
        expect(TK_SEMICOLON, follow);
    }
    restore_use_visibility();
    return node;
}

ConfigTreeNode* component_configuration(const TokenSet* follow) {
    WorkSet w(follow, {KW_USE, KW_GENERIC, KW_PORT, KW_FOR, KW_END, TK_SEMICOLON});
    ConfigTreeNode* node = new_tree_node();
    SymObject* spec = component_specification(w.s);
    node->object = spec;
    auto* sp = pl<ConfigSpecPayload>(spec);
    node->region = new_region_list();
    open_scope(node->region, spec);
    BindingRec* binding = nullptr;
    // In VHDL-93 mode, a binding indication may begin with `use`, `generic` or `port`, and the
    // keyword is left for binding_indication. Otherwise only `use` starts one, and it is consumed
    // here.
    bool has_binding = actx().vhdl93 ? (tok() == KW_USE || tok() == KW_GENERIC || tok() == KW_PORT) : tok() == KW_USE;
    if (has_binding) {
        if (!actx().vhdl93) next_token();
        // The component's generics and ports are visible to the maps.
        SymObject* comp = sp->component;
        // The component's region is open only while the binding indication is parsed.
        open_scope(pl<ComponentPayload>(comp)->region, comp);
        binding = binding_indication(comp, w.s, 0);
        close_scope();
        expect(TK_SEMICOLON, w.s);
    }
    sp->binding = binding;
    if (tok() == KW_FOR) {
        // The binding that the nested block configuration must agree with:
        // this one when it names an entity aspect, else a configuration
        // specification of the component in the enclosing scopes.
        BindingRec* b = binding && binding->entity ? binding : nullptr;
        if (!b && sp->component) {
            SymObject* other = find_config_spec_in_scopes(-1, sp->component->name);
            BindingRec* ob = other ? pl<ConfigSpecPayload>(other)->binding : nullptr;
            if (ob && ob->entity) b = ob;
        }
        SymObject* entity = nullptr;
        bool compare = false;
        // Only an entity aspect names an architecture to compare against. A configuration aspect
        // supplies only its root architecture's entity, so the nested block configuration can find
        // its architecture by name.
        if (b && b->entity->kind == KIND_ENTITY) {
            entity = b->entity;
            compare = true;
        } else if (b && b->entity->kind == KIND_CONFIGURATION) {
            // A configuration stands for the entity of its root architecture;
            // it names no architecture to compare with.
            ConfigTreeNode* root = pl<ConfigurationPayload>(b->entity)->configuration_tree;
            SymObject* arch = root ? root->object : nullptr;
            if (arch && arch->kind == KIND_ARCHITECTURE) entity = pl<ArchitecturePayload>(arch)->entity;
        }
        ConfigTreeNode* child = block_configuration(w.s, entity);
        node->first_child = child;
        // With a binding in force, the nested block configuration must name an architecture. For
        // an entity aspect that names an architecture, the names and the origin files must both
        // match.
        if (b) {
            SymObject* got = child->object;
            if (!got || got->kind != KIND_ARCHITECTURE) {
                report_error_msg(Msg::C0173_BLOCK_CONFIGURATION_MUST_CONFIGURE_AN_ARCHITECTURE);
            } else if (compare && b->architecture &&
                       (got->name != b->architecture->name || got->origin_file != b->architecture->origin_file)) {
                report_error_msg(Msg::C0174_ARCHITECTURE_OF_BLOCK_CONFIGURATION_MUST_BE);
            }
        }
    }
    {
        WorkSet e(follow, {KW_FOR, TK_SEMICOLON});
        expect(KW_END, e.s);
        expect(KW_FOR, e.s);
        expect(TK_SEMICOLON, follow);
    }
    // Closes the node region that was opened right after the component specification.
    close_scope();
    return node;
}

namespace {

// Dispatch rule: a visible name that is not a component or an instance starts a block
// configuration, and so does an unknown name followed by neither `:` nor `,`. Everything else,
// including `all` and `others`, goes to component_configuration.
ConfigTreeNode* configuration_item(const TokenSet* follow) {
    WorkSet w(follow, {});
    expect(KW_FOR, w.s);
    if (tok() == TK_NAME) {
        SymObject* o = lookup_name(current_token().value);
        if (o && o->kind != KIND_COMPONENT && o->kind != KIND_INSTANCE) return block_configuration(follow, nullptr);
        // An unknown name that no `:` or `,` follows is a block
        // specification (reported as an undefined block).
        lookahead(1);
        int next = lookahead_token(1).code;
        if (!o && next != TK_COLON && next != TK_COMMA) return block_configuration(follow, nullptr);
    }
    return component_configuration(follow);
}

void configuration_declaration(const TokenSet* follow) {
    WorkSet w(follow, {KW_OF, KW_IS, KW_FOR, KW_END, TK_SEMICOLON});
    expect(KW_CONFIGURATION, w.s);
    int32_t name = expect_identifier(w.s);
    // A missing identifier becomes KIND_NONE so that the configuration is still declared.
    if (name < 0) name = KIND_NONE;
    SymObject* cfg = declare(name, KIND_CONFIGURATION);
    current_unit_name = name;
    progress(std::string("Compiling configuration ") + name_of(name));
    expect(KW_OF, w.s);
    int32_t read = -1;
    SymObject* ent = entity_name(w.s, &read);
    // Parsing continues after a bad entity name. The root block configuration gets no entity
    // either way and resolves the architecture name through the visible names.
    if (!ent) {
        if (read >= 0) report_error_msg(msg_format(Msg::C0044_IS_AN_UNDEFINED, name_of(read), "entity").c_str());
    } else if (ent->kind != KIND_ENTITY) {
        report_error_msg(Msg::C0061_EXPECTING_AN_ENTITY_NAME);
    }
    expect(KW_IS, w.s);
    save_use_visibility();
    auto* p = pl<ConfigurationPayload>(cfg);
    p->region = new_region_list();
    open_scope(p->region, cfg);
    // Only use clauses, attribute specifications and groups may precede the root block
    // configuration; groups are reported and skipped.
    while (tok() == KW_USE || tok() == KW_ATTRIBUTE || tok() == KW_GROUP) {
        if (tok() == KW_USE) use_clause(w.s);
        else if (tok() == KW_ATTRIBUTE) configuration_attribute_specification(w.s);
        else skip_group();
    }
    p->configuration_tree = block_configuration(w.s, nullptr);
    unit_end(KW_CONFIGURATION, name, Msg::C0056_SIMPLE_NAME_MUST_BE_THE_CONFIGURATION, follow);
    restore_use_visibility();
    close_scope();
}

void library_unit(ContextEntry* ctx, const TokenSet* follow) {
    switch (tok()) {
        case KW_PACKAGE:
            next_token();
            if (tok() == KW_BODY) package_body(ctx, follow);
            else package_declaration(ctx, follow);
            break;
        case KW_ENTITY: entity_declaration(ctx, follow); break;
        case KW_CONFIGURATION: configuration_declaration(follow); break;
        case KW_ARCHITECTURE: architecture_body(ctx, follow); break;
        default: break;
    }
    // Scopes are cleared after every unit, including when the token starts no library unit, so
    // each unit begins with an empty scope stack.
    clear_scopes();
}

bool starts_design_unit(int code) {
    switch (code) {
        case KW_LIBRARY: case KW_USE: case KW_ARCHITECTURE: case KW_ENTITY: case KW_CONFIGURATION: case KW_PACKAGE: return true;
        default: return false;
    }
}

} // namespace

ListEntry* generic_list(const TokenSet* follow) {
    // Every entry is checked. A non-generic entry sets bad, and the message is reported once after
    // the loop.
    ListEntry* list = interface_list(KIND_GENERIC_VALUE, follow);
    bool bad = false;
    for (ListEntry* e = list; e; e = e->next) {
        SymObject* g = e->object;
        if (!g || g->kind != KIND_GENERIC_VALUE) {
            bad = true;
            continue;
        }
        auto* v = pl<ValueRec>(g);
        SymObject* declared = v->type;
        ExprNode* dflt = v->expr;
        // A static default replaces the payload with a copy of its static value. The copy keeps
        // the default expression and takes the declared type. For an unconstrained declared type,
        // the generic is flagged, and when the value's type is an array subtype with a base array,
        // that base array becomes the type.
        if (dflt && is_static(dflt)) {
            if (ValueRec* sv = static_constant(dflt)) {
                auto* copy = static_cast<ValueRec*>(node_alloc(sizeof(ValueRec)));
                *copy = *sv;
                copy->expr = dflt;
                SymObject* value_type = copy->type;
                copy->type = declared;
                g->payload = copy;
                v = copy;
                if (is_unconstrained(declared)) {
                    g->flags |= FLAG_UNCONSTRAINED_GENERIC;
                    if (value_type && value_type->kind == KIND_ARRAY_SUBTYPE && pl<ArrayPayload>(value_type)->base_array)
                        v->type = pl<ArrayPayload>(value_type)->base_array;
                }
                continue;
            }
        }
        // Generics without a static default keep their payload with int_value 1 and real_value
        // 1.0.
        v->int_value = 1;
        v->real_value = 1.0;
    }
    if (bad) report_error_msg(Msg::C0057_A_GENERIC_INTERFACE_LIST_MAY_ONLY);
    return list;
}

ListEntry* port_list(const TokenSet* follow) {
    ListEntry* list = interface_list(KIND_SIGNAL, follow);
    for (ListEntry* e = list; e; e = e->next) {
        // The first entry that is not a signal is reported, and checking stops there, so the
        // message appears at most once.
        if (!e->object || e->object->kind != KIND_SIGNAL) {
            report_error_msg(Msg::C0058_A_PORT_INTERFACE_LIST_MAY_CONTAIN);
            break;
        }
    }
    return list;
}

namespace {

// keyword `(` list `)` `;`
ListEntry* interface_clause(int keyword, ListEntry* (*list_rule)(const TokenSet*), const TokenSet* follow) {
    WorkSet w(follow, {TK_RPAREN, TK_SEMICOLON});
    expect(keyword, w.s);
    expect(TK_LPAREN, w.s);
    ListEntry* list = list_rule(w.s);
    expect(TK_RPAREN, w.s);
    expect(TK_SEMICOLON, follow);
    return list;
}

} // namespace

ListEntry* generic_clause(const TokenSet* follow) { return interface_clause(KW_GENERIC, generic_list, follow); }

ListEntry* port_clause(const TokenSet* follow) { return interface_clause(KW_PORT, port_list, follow); }

int block_declarative_item(const TokenSet* follow) {
    // Block items are the common items with their own duplicate message, plus component
    // declarations and configuration specifications.
    if (common_declarative_item(Msg::C0059_DUPLICATE_SUBPROGRAM_DECLARATION, follow)) return 1;
    switch (tok()) {
        case KW_COMPONENT: component_declaration(follow); return 1;
        case KW_FOR: configuration_specification(follow); return 1;
        default: return 0;
    }
}

void note_port_initialization(ListEntry* ports) {
    // The warning is issued on every call. Each port whose mode is not `in` overwrites the pending
    // pair, so the last such port in the list is the one that remains.
    report_warning(Msg::C0012_NON_STANDARD_PORT_MAP_INITIALIZATION_DETECTED);
    pending_port_init = nullptr;
    pending_port_init_value = nullptr;
    for (ListEntry* e = ports; e; e = e->next) {
        SymObject* port = e->object;
        if (!port || (port->flags & FLAG_MODE_MASK) == MODE_IN) continue;
        pending_port_init = port;
        pending_port_init_value = port->kind == KIND_SIGNAL ? pl<SignalPayload>(port)->initial_value : nullptr;
    }
    // Without a default there is nothing to drive.
    if (!pending_port_init_value) pending_port_init = nullptr;
}

void clear_port_initialization() {
    pending_port_init = nullptr;
    pending_port_init_value = nullptr;
}

int design_unit(const TokenSet* follow) {
    WorkSet w(follow, {KW_ARCHITECTURE, KW_ENTITY, KW_CONFIGURATION, KW_PACKAGE});
    // pending_context collects entries that add_context_use creates while no library unit is
    // current, during context clause loading. They are appended to this unit's context and then
    // cleared.
    pending_context = nullptr;
    ContextEntry* ctx = context_items(w.s);
    append_context(&ctx, pending_context);
    pending_context = nullptr;
    current_reading_file = 0;
    library_unit(ctx, follow);
    return 1;
}

int design_file(const TokenSet* follow) {
    WorkSet w(follow, {KW_LIBRARY, KW_USE, KW_ARCHITECTURE, KW_ENTITY, KW_CONFIGURATION, KW_PACKAGE});
    // The loop runs at least once, so the first unit is parsed even when its first token starts no
    // design unit.
    do {
        design_unit(w.s);
    } while (starts_design_unit(tok()));
    // A warning is issued once the scanner's line count exceeds 65535.
    if (actx().token_line > 65535) report_warning(Msg::C0149_SOURCE_LEVEL_DEBUGGING_LIMITED_TO_FILES);
    check_follow(follow);
    return 1;
}
