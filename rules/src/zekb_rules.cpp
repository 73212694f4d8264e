// The rule table: rule names and their "package::name" patterns, loading
// definitions from rule source or from the binary rule file, dropping
// records, the COMPILE statement, and the engine's restricted mode.
//
// A rule record owns its definition tree and its dependency entries. A
// record dropped while one of its calls is still running (DEACTIVATE or DROP
// RULES inside a rule) leaves the table at once but is kept, with the tree
// the running call walks, until no rule runs any more; it is freed then, at
// the next load or drop, or when the engine state is released.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "zefl_channel.h"
#include "zefl_file.h"
#include "zekb_depend.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_parser.h"
#include "zekb_program.h"
#include "zekb_rules_internal.h"
#include "zeme_pages.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"

// The engine's protected operations, for the helpers below.
class ZEKB_Engine_access : public ZEKB_Engine {
public:
    static void Open(const ZEST_String& name)
    {
        Open_binary(name, "rb");
        Read_binary_header();
    }
    static void Split(const ZEST_String& name, ZEST_String& first, ZEST_String& second)
    {
        Parse_rule_name(name, first, second);
    }
    static void Name(ZEST_String& out, zepr_tree* node) { Extract_rule_name(out, node); }
    static void Load(zepr_tree* definition, const ZEST_String& pattern) { Load_rule(definition, pattern); }
};

namespace {

// Whether the rule name n matches the pattern split into first and second
// (each part "*" or equal).
bool Name_matches(std::string_view n, const ZEST_String& first, const ZEST_String& second)
{
    const std::size_t at = n.find("::");
    const std::string_view n1 = at == std::string_view::npos ? n : n.substr(0, at);
    const std::string_view n2 = at == std::string_view::npos ? std::string_view() : n.substr(at + 2);
    const bool first_ok = first.View() == "*" || first.View() == n1;
    const bool second_ok = second.View() == "*" || second.View() == n2;
    return first_ok && second_ok;
}

// A record taken out of the table while a call of it was running.
struct Dropped {
    rule* record;
    ZEST_String* name;  // the record's own copy of its name
};

std::vector<Dropped> g_dropped;

// ---- The rule records and dependency entries of a binary load come from
// one region sized from the definitions read (a record and room for the
// dependency entries their trees can hold each), on huge pages or with its
// pages made at once (zeme_map_block): a large knowledge base then takes no
// page fault per record as it loads. A region goes with the last piece it gave; what does not fit is
// allocated on its own.
struct Record_region {
    unsigned char* start = nullptr;
    std::size_t bytes = 0;
    std::size_t used = 0;
    long live = 0;  // pieces given and not yet freed
};

std::vector<Record_region*> g_regions;  // the regions alive
Record_region* g_filling = nullptr;  // the region of the load in progress

constexpr std::size_t kPiece = 8;
static_assert(alignof(rule) <= kPiece && alignof(zekb_depends_s) <= kPiece);

constexpr std::size_t Piece_bytes(std::size_t n)
{
    return (n + kPiece - 1) & ~(kPiece - 1);
}

void Free_region(Record_region* region)
{
    for (auto i = g_regions.begin(); i != g_regions.end(); ++i)
        if (*i == region) {
            g_regions.erase(i);
            break;
        }
    zeme_unmap_block(region->start, region->bytes);
    delete region;
}

// A region of bytes for the load in progress (g_filling).
void Open_region(std::size_t bytes)
{
    auto region = std::make_unique<Record_region>();
    g_regions.reserve(g_regions.size() + 1);
    region->start = static_cast<unsigned char*>(zeme_map_block(bytes));
    region->bytes = bytes;
    g_regions.push_back(region.get());
    g_filling = region.release();
}

// Ends the load's region: it goes now unless it gave something.
void Close_region()
{
    Record_region* region = g_filling;
    g_filling = nullptr;
    if (region && region->live == 0)
        Free_region(region);
}

// Room for bytes from the load's region; null when there is no region or no
// room left in it.
void* Region_piece(std::size_t bytes)
{
    bytes = Piece_bytes(bytes);
    if (!g_filling || g_filling->bytes - g_filling->used < bytes)
        return nullptr;
    void* p = g_filling->start + g_filling->used;
    g_filling->used += bytes;
    ++g_filling->live;
    return p;
}

// The region p lies in, or null.
Record_region* Region_of(const void* p)
{
    const auto* c = static_cast<const unsigned char*>(p);
    for (Record_region* region : g_regions)
        if (c >= region->start && c < region->start + region->bytes)
            return region;
    return nullptr;
}

// Gives a piece back to its region.
void Free_piece(Record_region* region)
{
    if (--region->live == 0 && region != g_filling)
        Free_region(region);
}

rule* New_record()
{
    if (void* p = Region_piece(sizeof(rule)))
        return ::new (p) rule();
    return new rule();
}

void Delete_record(rule* r)
{
    if (Record_region* region = Region_of(r)) {
        r->~rule();
        Free_piece(region);
        return;
    }
    delete r;
}

struct Record_deleter {
    void operator()(rule* r) const { Delete_record(r); }
};

void Free_record(rule* r)
{
    if (r == zekb::g_state.m_rule_in_progress)
        zekb::g_state.m_rule_in_progress = nullptr;
    zekb::Free_depends(r->depends);
    zekb::Release_program(r);
    zekb::Release_definition(r->definition);
    Delete_record(r);
}

// Frees the dropped records once no rule runs (or always, with force).
void Free_dropped(bool force)
{
    if (g_dropped.empty() || (!force && zekb::g_state.m_fp >= 0))
        return;
    zekb::Settle_procedure_name();
    std::vector<Dropped> dropped;
    dropped.swap(g_dropped);
    for (const Dropped& d : dropped) {
        Free_record(d.record);
        delete d.name;
    }
}

struct Drop_request {
    ZEST_String first;
    ZEST_String second;
    long all;
};

// The completed name of a rule file: the directory of the setting
// directory_setting and the extension of extension_setting fill what file
// lacks.
ZEST_String Rule_file(const ZEST_String& file, const char* directory_setting, const char* extension_setting)
{
    ZEST_String directory;
    ZEST_String extension;
    zeut_getpath(ZEST_String(directory_setting), directory);
    zeut_getenv(ZEST_String(extension_setting), extension);
    ZEST_String spec(directory);
    spec += extension;
    ZEST_String name;
    zefl_construct_filename(name, file, spec, 1);
    return name;
}

// Releases the trees it holds unless they are taken.
class Tree_list {
public:
    // Room for count trees.
    explicit Tree_list(std::size_t count) { m_trees.reserve(count); }
    ~Tree_list()
    {
        for (std::size_t i = m_taken; i < m_trees.size(); ++i)
            zekb::Release_definition(m_trees[i]);
    }
    Tree_list(const Tree_list&) = delete;
    Tree_list& operator=(const Tree_list&) = delete;
    void Add(zepr_tree* tree)
    {
        try {
            m_trees.push_back(tree);
        } catch (...) {
            zekb::Release_definition(tree);
            throw;
        }
    }
    std::size_t Size() const { return m_trees.size(); }
    const zepr_tree* At(std::size_t i) const { return m_trees[i]; }
    // The next tree; from now on its new owner releases it.
    zepr_tree* Take() { return m_trees[m_taken++]; }

private:
    std::vector<zepr_tree*> m_trees;
    std::size_t m_taken = 0;
};

// Nonzero when tree is a definition as the engine builds one: RULE or
// PROCEDURE over its name, argument list, body and closing brace.
bool Is_definition(const zepr_tree* tree)
{
    if (tree->IsLeaf() || (tree->opcode != ZEKB_OP_RULE && tree->opcode != ZEKB_OP_PROCEDURE) || tree->count != 4)
        return false;
    const zepr_tree* end = tree->Child(3);
    return tree->Child(0)->opcode == ZEKB_OP_QUALIFIED_NAME && tree->Child(1)->opcode == ZEKB_OP_PARAMETERS &&
        tree->Child(2)->opcode == ZEKB_OP_STATEMENT_LIST &&
        (end->opcode == ZEKB_OP_STATEMENT || end->opcode == ZEKB_OP_END_OF_DEFINITION);
}

// The room a definition read from a binary file needs for its dependency
// entries: one for each node that can make one, as the reader counted them.
std::size_t Depends_room(const zepr_tree* definition)
{
    const long marks = zekb::Binary_counted_marks(definition);
    return marks > 0 ? Piece_bytes(static_cast<std::size_t>(marks) * sizeof(zekb_depends_s)) : 0;
}

void Load_binary(const ZEST_String& file, const ZEST_String& pattern)
{
    const ZEST_String name = Rule_file(file, "cvnqel_zelib", "kb_binary_extension");
    struct Done {
        ~Done()
        {
            zekb::Binary_unprepare();
            zekb::Binary_done();
        }
    } done;
    ZEKB_Engine_access::Open(name);
    ZEST_String first;
    ZEST_String second;
    ZEKB_Engine_access::Split(pattern, first, second);
    // Every tree is read and checked before the first is loaded, so that a
    // corrupt file loads nothing.
    std::vector<long> matching;
    const long entries = zekb::Binary_directory_size();
    matching.reserve(static_cast<std::size_t>(entries));
    for (long i = 0; i < entries; ++i)
        if (Name_matches(zekb::Binary_entry_name(i), first, second))
            matching.push_back(i);
    zekb::Binary_prepare(matching);
    Tree_list trees(matching.size());
    for (long i : matching) {
        const std::string_view entry = zekb::Binary_entry_name(i);
        zepr_tree* tree = zekb::Binary_read_entry(i);
        trees.Add(tree);
        if (!Is_definition(tree))
            zekb::Binary_corrupt();
        ZEST_String defined;
        ZEKB_Engine_access::Name(defined, tree->Child(0));
        if (defined.View() != entry)
            zekb::Binary_corrupt();
    }
    zekb::Binary_unprepare();
    zekb::Binary_done();
    const std::size_t count = trees.Size();
    if (count == 0)
        return;
    // One region for the records and the dependency entries of the
    // definitions read.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        bytes += Piece_bytes(sizeof(rule)) + Depends_room(trees.At(i));
    struct Filling {
        ~Filling() { Close_region(); }
    } filling;
    Open_region(bytes);
    zekb::g_state.m_rules->Reserve(static_cast<int32_t>(std::min<std::size_t>(count, INT32_MAX)));
    for (std::size_t i = 0; i < count; ++i)
        ZEKB_Engine_access::Load(trees.Take(), pattern);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dependency entries

zekb_depends_s* zekb::New_depends(std::size_t count)
{
    if (void* p = Region_piece(count * sizeof(zekb_depends_s))) {
        auto* entries = static_cast<zekb_depends_s*>(p);
        for (std::size_t i = 0; i < count; ++i)
            ::new (entries + i) zekb_depends_s();
        return entries;
    }
    return new zekb_depends_s[count]();
}

void zekb::Free_depends(zekb_depends_s* entries)
{
    if (!entries)
        return;
    if (Record_region* region = Region_of(entries)) {
        Free_piece(region);
        return;
    }
    delete[] entries;
}

long zekb::Record_regions()
{
    return static_cast<long>(g_regions.size());
}

// ---------------------------------------------------------------------------
// Names

void ZEKB_Engine::Parse_rule_name(const ZEST_String& name, ZEST_String& first, ZEST_String& second)
{
    const long at = name.FindAtByte("::");
    if (at < 0) {
        first = name;
        second = "";
        return;
    }
    first = name.LeftBytes(static_cast<int>(at));
    second = name.MidBytes(static_cast<int>(at + 2));
}

long ZEKB_Engine::Match_rule_name(const ZEST_String& name, const ZEST_String& first, const ZEST_String& second)
{
    return Name_matches(name.View(), first, second) ? 1 : 0;
}

long ZEKB_Engine::Check_rule_name(const ZEST_String& name, long allow_existing)
{
    if (!zekb::g_state.m_rules->Find(0, 0, name))
        return 0;
    if (!allow_existing)
        zekb::Fail(ZEKB_MSG_DUPLICATE_RULE, name);
    return 1;
}

// ---------------------------------------------------------------------------
// Loading

void ZEKB_Engine::Load_rule(zepr_tree* definition, const ZEST_String& pattern)
{
    try {
        if (!definition || definition->IsLeaf() || definition->count == 0)
            return zekb::Release_definition(definition);
        ZEST_String name;
        Extract_rule_name(name, definition->Child(0));
        // A load hands every definition the same pattern: it is split once
        // for the run of definitions that share it.
        thread_local struct {
            ZEST_String pattern, first, second;
            bool made = false;
        } split;
        if (!split.made || split.pattern.View() != pattern.View()) {
            split.made = false;
            Parse_rule_name(pattern, split.first, split.second);
            split.pattern = pattern;
            split.made = true;
        }
        if (!Match_rule_name(name, split.first, split.second))
            return zekb::Release_definition(definition);
        Free_dropped(false);
        Check_rule_name(name, 0);

        zepr_tree* body = nullptr;
        long arguments = 0;
        for (unsigned i = 0; i < definition->count; ++i) {
            zepr_tree* child = definition->Child(i);
            if (child->opcode == ZEKB_OP_STATEMENT_LIST)
                body = child;
            else if (child->opcode == ZEKB_OP_PARAMETERS)
                arguments = child->count;
        }
        std::unique_ptr<rule, Record_deleter> record(New_record());
        struct Entries {
            rule* r;
            ~Entries()
            {
                if (r)
                    zekb::Free_depends(r->depends);
            }
        } entries{record.get()};
        zekb::Analyse_body(body, record.get(), zekb::Binary_marks(definition));
        record->status = 2;
        record->argument_count = static_cast<int16_t>(arguments);
        record->kind = static_cast<uint8_t>(definition->opcode);
        record->external = 0;
        record->restricted = zekb::g_state.m_restricted ? 1 : 0;
        record->definition = definition;
        record->name = zekb::g_state.m_rules->Insert(0, 0, name, record.get());
        ++zekb::g_state.m_rules_epoch;
        entries.r = nullptr;
        record.release();
    } catch (...) {
        zekb::Release_definition(definition);
        throw;
    }
}

namespace {

// A statement of a file loaded or compiled as rules that would read another
// file (#INCLUDE, @file, EXECUTE_FILE): loading takes only the definitions,
// so the file is not read. One line says so, naming the file, the line and
// what it includes.
void Note_unread_include(const zepr_tree* tree)
{
    const zepr_tree* inner = tree;
    while (inner->opcode == ZEKB_OP_STATEMENT && inner->count > 0)
        inner = inner->Child(0);
    if (inner->opcode != ZEKB_OP_EXECUTE_FILE || inner->count == 0)
        return;
    const zepr_tree* named = inner->Child(0);
    if (!named->IsLeaf() || named->count != ZEPR_LEAF_STRING)
        return;
    const ZEFL_Hash* file = ZEFL_IO_Channel::Filename_by_hash(tree->source_hash);
    zeut_wip_message(ZEKB_MSG_INCLUDE_NOT_READ, ZEST_Arg(file ? file->Filename() : ZEST_String("?")),
                     ZEST_Arg(static_cast<unsigned long>(tree->line), "%lu"), ZEST_Arg(*named->string_value));
}

}  // namespace

void ZEKB_Engine::Src_rule_callback(void* data, zepr_tree* tree)
{
    if (tree && tree->opcode != ZEKB_OP_DEFINITION)
        Note_unread_include(tree);
    if (!tree || tree->opcode != ZEKB_OP_DEFINITION || tree->count == 0)
        return;
    zepr_tree* definition = tree->Child(0);
    // The rule table takes the definition; the statement gives it up first,
    // so that its release leaves the definition alone whatever happens.
    tree->count = 0;
    tree->Child(0) = nullptr;
    Load_rule(definition, *static_cast<const ZEST_String*>(data));
}

void ZEKB_Engine::Load_rules(const ZEST_String& file, const ZEST_String& pattern)
{
    Check_restricted("ACTIVATE");
    ZEKB_Engine handle;
    if (zekb::g_state.m_activate_style == 1) {
        Load_binary(file, pattern);
        return;
    }
    const ZEST_String name = Rule_file(file, "kb_source_library", "kb_source_extension");
    zeut_wip_message(ZEKB_MSG_LOADING, ZEST_Arg(pattern), ZEST_Arg(name));
    ZEKB_RuleParser parser(ZEPR_SRC_FILE);
    Setup_grammar(parser);
    parser.Input_file(name);
    parser.Interp_cb(Src_rule_callback);
    parser.Data(const_cast<ZEST_String*>(&pattern));
    parser.Parse();
}

// ---------------------------------------------------------------------------
// Dropping

void ZEKB_Engine::Drop_rule_cb(ZESB_Element_c& entry)
{
    const auto* request = static_cast<const Drop_request*>(entry.Data2());
    auto* r = static_cast<rule*>(entry.Data());
    if (request->all) {
        // Every rule goes: Drop_rules empties the table in one sweep after
        // the walk, so no entry is taken out one by one.
        Free_record(r);
        return;
    }
    if (!Match_rule_name(*entry.Name(), request->first, request->second))
        return;
    const ZEST_String name(*entry.Name());
    if (r->active_calls > 0) {
        // A call of it is running: keep it, with its own name, until no rule
        // runs.
        auto* own = new ZEST_String(name);
        try {
            g_dropped.push_back(Dropped{r, own});
        } catch (...) {
            delete own;
            throw;
        }
        r->name = own;
        zekb::g_state.m_rules->Delete(entry.Key1(), entry.Key2(), name);
        ++zekb::g_state.m_rules_epoch;
        return;
    }
    zekb::g_state.m_rules->Delete(entry.Key1(), entry.Key2(), name);
    ++zekb::g_state.m_rules_epoch;
    Free_record(r);
}

void ZEKB_Engine::Drop_rules(long all, const ZEST_String& pattern)
{
    if (!zekb::g_state.m_rules)
        return;
    zekb::Settle_procedure_name();
    Drop_request request;
    request.all = all;
    Parse_rule_name(pattern, request.first, request.second);
    zekb::g_state.m_rules->Traverse(Drop_rule_cb, &request);
    if (all) {
        zekb::g_state.m_rules->Purge();
        ++zekb::g_state.m_rules_epoch;
    }
    Free_dropped(all != 0);
}

// ---------------------------------------------------------------------------
// COMPILE

void ZEKB_Engine::Rule_callback(void*, zepr_tree* tree)
{
    if (tree && tree->opcode != ZEKB_OP_DEFINITION)
        Note_unread_include(tree);
    if (!tree || tree->opcode != ZEKB_OP_DEFINITION || tree->count == 0)
        return;
    zepr_tree* definition = tree->Child(0);
    ZEST_String name;
    if (!definition->IsLeaf() && definition->count > 0)
        Extract_rule_name(name, definition->Child(0));
    zekb::Binary_note_entry(name);
    Write_binary(definition);
}

namespace {

// The temporary file that becomes the binary rule file: made beside it
// (same file system, so the final rename is atomic) with a name nobody can
// have prepared, and removed unless it was renamed.
class Temporary_binary {
public:
    explicit Temporary_binary(const ZEST_String& target)
    {
        std::string name(target.Text());
        name += ".XXXXXX";
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        const int fd = mkstemp(buffer.data());
        if (fd < 0)
            ZEKB_Engine::Log_file_error(0, target);
        m_name = buffer.data();
        // The permissions an ordinary new file gets.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        m_stream = fdopen(fd, "wb");
        if (!m_stream) {
            const int saved = errno;
            close(fd);
            unlink(m_name.Text());
            errno = saved;
            ZEKB_Engine::Log_file_error(0, target);
        }
    }
    ~Temporary_binary()
    {
        if (m_stream)
            std::fclose(m_stream);
        else
            zekb::Binary_close(true);
        if (!m_renamed)
            unlink(m_name.Text());
    }
    Temporary_binary(const Temporary_binary&) = delete;
    Temporary_binary& operator=(const Temporary_binary&) = delete;

    // Hands the stream to the binary file in progress.
    FILE* Stream()
    {
        FILE* s = m_stream;
        m_stream = nullptr;
        return s;
    }
    const ZEST_String& Name() const { return m_name; }
    void Renamed() { m_renamed = true; }

private:
    ZEST_String m_name;
    FILE* m_stream = nullptr;
    bool m_renamed = false;
};

}  // namespace

void ZEKB_Engine::Compile(const ZEST_String& source, const ZEST_String& binary)
{
    Check_restricted("COMPILE");
    const ZEST_String target = Rule_file(binary, "cvnqel_zelib", "kb_binary_extension");
    struct Optimizing {
        long saved = zekb::g_state.m_optimize_source;
        Optimizing() { zekb::g_state.m_optimize_source = saved + 1; }
        ~Optimizing() { zekb::g_state.m_optimize_source = saved; }
    } optimizing;
    Temporary_binary temporary(target);
    zekb::Binary_attach(temporary.Stream(), target);
    zekb::g_statements_left_out = 0;
    long status = ZEEX_SUCCESS;
    try {
        Write_binary_header();
        ZEKB_RuleParser parser(ZEPR_SRC_FILE);
        Setup_grammar(parser);
        parser.Input_file(source);
        parser.Interp_cb(Rule_callback);
        parser.Define_cb(Define_cb);
        parser.Parse();
        Write_library();
        zekb::Binary_close(false);
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
        zekb::Binary_close(true);
    }
    if (status != ZEEX_SUCCESS)
        Fatal_error(status);
    if (std::rename(temporary.Name().Text(), target.Text()) != 0)
        Log_file_error(0, target);
    temporary.Renamed();
    // The count only once the file is there; and what the optimizer left
    // out, so that nobody expects the output of those statements from it.
    zeut_wip_message(ZEKB_MSG_COMPILED, ZEST_Arg(zekb::Binary_entries()));
    if (zekb::g_statements_left_out > 0)
        zeut_wip_message(ZEKB_MSG_LEFT_OUT, ZEST_Arg(zekb::g_statements_left_out));
}

long zekb::g_statements_left_out = 0;

// ---------------------------------------------------------------------------
// Restricted mode

namespace {

// The preprocessor's inclusion check while restricted mode is on: #INCLUDE
// (honoured with the debug flag 'I') and @file read other files.
void Refuse_include(const ZEST_String&)
{
    ZEKB_Engine::Check_restricted("#INCLUDE");
}

}  // namespace

bool zekb::g_exit_restricted = false;

long ZEKB_Engine::Restricted(long on)
{
    const long previous = zekb::g_state.m_restricted;
    zekb::g_state.m_restricted = on ? 1 : 0;
    if (zekb::g_state.m_restricted != previous)
        zekb::Restricted_budget(zekb::g_state.m_restricted != 0);
    ZEFL_IO_Channel::Include_check(zekb::g_state.m_restricted ? Refuse_include : nullptr);
    return previous;
}

void ZEKB_Engine::Check_restricted(const char* statement)
{
    if (zekb::g_state.m_restricted)
        zekb::Fail(ZEKB_MSG_RESTRICTED, statement);
}
