// The rule debugger: source buffers and their breakpoints, the statement
// check the interpreter makes before every statement, single stepping, the
// source trace, entering the front end's debug command loop, and the
// debugger statements (SET BREAK, CANCEL, GOTO, LOAD_BUFFER, UNLOAD_BUFFER,
// GO, STEP, DEBUG, SHOW BUFFERS, SHOW BREAKS). A GUI host follows the
// debugger through the five callbacks of ZEKB_Engine.
#include "zekb_debug.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "zear_array.h"
#include "zefl_channel.h"
#include "zefl_file.h"
#include "zekb_engine.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_msgids.h"
#include "zekb_rules_internal.h"
#include "zemm_message.h"
#include "zepr_tree.h"
#include "zesb_symbol.h"
#include "zest_string.h"
#include "zeut_settings.h"

namespace {

// The argument-stack top the source trace reported last (none at first).
ZEKB_Var_c** g_reported_top = nullptr;
// Kept apart from the pointer so that the first traced statement prints the stack line whatever
// the top is at that moment.
bool g_top_reported = false;

// A lookup that throws counts as 0, and its messages are dropped by the discard scope.
// RethrowCancel sees the exception first, before it is swallowed.
long Setting(const char* name)
{
    long value = 0;
    ZEMM_DiscardScope quietly;
    try {
        zeut_getenv(ZEST_String(name), &value);
    } catch (const ZEEX_Exception& e) {
        quietly.RethrowCancel(e);
        value = 0;
    }
    return value;
}

// Slot 0 holds the "No Active Source" placeholder that Load_buffer puts there, so loaded buffers
// start at index 1 and the loops over them do too.
ZEKB_Debug* Slot(int32_t i)
{
    return static_cast<ZEKB_Debug*>(zekb::g_state.m_debug_buffers->Element(i));
}

// The count includes the placeholder: 1 means that nothing is loaded. Without an array it is 0, so
// loops starting at 1 end before Slot would use the null pointer.
int32_t Buffer_count()
{
    return zekb::g_state.m_debug_buffers ? zekb::g_state.m_debug_buffers->Count() : 0;
}

// The text of a buffer operand: a name with its extension (211), "*" (212),
// a string literal, or any expression's text.
ZEST_String Buffer_text(zepr_tree* node)
{
    if (node->IsLeaf() && node->count == ZEPR_LEAF_STRING)
        return *node->string_value;
    if (node->opcode == ZEKB_OP_CURRENT_BUFFER)
        return ZEST_String("*");
    // The extension is optional: the children "calc" and "rul" give "calc.rul", while "calc" alone
    // stays "calc".
    if (node->opcode == ZEKB_OP_BUFFER_NAME) {
        ZEST_String text = *node->Child(0)->string_value;
        if (node->count > 1) {
            text += ".";
            text += *node->Child(1)->string_value;
        }
        return text;
    }
    // Any other operand is run as an expression. Its value is off the stack once popped, so it
    // must be released here on both ways out, also when the conversion to text throws.
    ZEKB_Engine::Execute(node);
    ZEKB_Var_c* value = ZEKB_Engine::Pop_arg();
    ZEST_String text;
    try {
        value->String(text);
    } catch (...) {
        value->Deallocate_tmp();
        throw;
    }
    value->Deallocate_tmp();
    return text;
}

// A leaf is read straight from the tree; anything else is evaluated like an expression operand in
// Buffer_text, with the same release of the popped value when Int throws.
long Number(zepr_tree* node)
{
    int32_t n = 0;
    if (node->IsLeaf()) {
        ZEPR_TreeOps::Get_leaf(node, &n);
        return n;
    }
    ZEKB_Engine::Execute(node);
    ZEKB_Var_c* value = ZEKB_Engine::Pop_arg();
    long result = 0;
    try {
        result = value->Int();
    } catch (...) {
        value->Deallocate_tmp();
        throw;
    }
    value->Deallocate_tmp();
    return result;
}

// The statement's own node when wrapped (opcode 2).
const zepr_tree* Inner(const zepr_tree* statement)
{
    // Wrappers can be nested, so all of them are peeled. Null gives null, and an empty wrapper is
    // returned as it is.
    while (statement && statement->opcode == ZEKB_OP_STATEMENT && statement->count > 0)
        statement = statement->Child(0);
    return statement;
}

// Looks at the node itself and at what it wraps, since either may be passed. The statement must
// not be null; Debugger tests that before it calls this.
bool Is_resume_command(const zepr_tree* statement)
{
    const zepr_tree* inner = Inner(statement);
    for (const zepr_tree* t : {statement, inner}) {
        switch (t->opcode) {
        case ZEKB_OP_GO:
        case ZEKB_OP_STEP_OVER:
        case ZEKB_OP_STEP_INTO:
        case ZEKB_OP_STEP_RETURN:
        case ZEKB_OP_EXIT: return true;
        default: break;
        }
    }
    return false;
}

// Shows buffer b at line (capped), displaying it first when it is not on
// display.
void Show_at(ZEKB_Debug* b, unsigned long line)
{
    // Display_buffer sends the text and every break to the host again, so it is left out when the
    // buffer is already current. The line is set before the marker is drawn, because the marker
    // callback reports the stored line.
    if (b != zekb::g_state.m_current_buffer)
        b->Display_buffer();
    b->Current_line(line);
    b->Display_line_marker();
}

}  // namespace

// ---------------------------------------------------------------------------
// ZEKB_Debug

long ZEKB_Debug::m_breaks_set = 0;

ZEKB_Debug::ZEKB_Debug()
{
    // Setting gives 0 for a failed lookup, so a missing, zero or negative limit ends in the
    // default and the array has room for at least one break.
    const long max = Setting("kb_maximum_debug_breaks");
    m_max_breaks = max < 1 ? kDefaultMaxBreaks : max;
    m_break_lines = new unsigned long[static_cast<std::size_t>(m_max_breaks)]();
}

// The new array gets the full capacity of the other one, not just its used part, so the copy can
// take breaks up to the same limit.
ZEKB_Debug::ZEKB_Debug(const ZEKB_Debug& other)
    : ZEEL_Element(other), m_name(other.m_name), m_filename(other.m_filename), m_max_breaks(other.m_max_breaks),
      m_break_count(other.m_break_count),
      m_break_lines(new unsigned long[static_cast<std::size_t>(other.m_max_breaks)]()),
      m_current_line(other.m_current_line), m_hash(other.m_hash), m_text(other.m_text), m_line_count(other.m_line_count)
{
    std::copy(other.m_break_lines, other.m_break_lines + other.m_break_count, m_break_lines);
    // m_breaks_set is the total over all live buffers. A copy of a buffer with 3 breaks adds 3,
    // and destroying either one takes 3 off again.
    m_breaks_set += m_break_count;
    if (m_break_count > 0)
        zekb::Raise_debug_watch();
}

ZEKB_Debug& ZEKB_Debug::operator=(const ZEKB_Debug& other)
{
    if (this == &other)
        return *this;
    // The new array is allocated and filled before the old one is deleted, so a failed allocation
    // leaves this buffer's breaks as they were.
    auto* lines = new unsigned long[static_cast<std::size_t>(other.m_max_breaks)]();
    std::copy(other.m_break_lines, other.m_break_lines + other.m_break_count, lines);
    delete[] m_break_lines;
    m_break_lines = lines;
    m_name = other.m_name;
    m_filename = other.m_filename;
    m_max_breaks = other.m_max_breaks;
    // Must run before m_break_count is overwritten, since it adds the difference: going from 2
    // breaks to 5 adds 3 to the total.
    m_breaks_set += other.m_break_count - m_break_count;
    m_break_count = other.m_break_count;
    if (m_break_count > 0)
        zekb::Raise_debug_watch();
    m_current_line = other.m_current_line;
    m_hash = other.m_hash;
    m_text = other.m_text;
    m_line_count = other.m_line_count;
    return *this;
}

ZEKB_Debug::~ZEKB_Debug()
{
    // Takes this buffer's breaks off the shared total; otherwise breaks of a dropped buffer would
    // go on counting as set.
    m_breaks_set -= m_break_count;
    delete[] m_break_lines;
}

const ZEST_String& ZEKB_Debug::Name(const ZEST_String& name)
{
    m_name = name;
    return m_name;
}

// Does not read the file: it empties the text, reserves room and stores the hash that ties
// statements to this buffer. It therefore has to come before the first Add_line.
const ZEST_String& ZEKB_Debug::Filename(const ZEST_String& full_name)
{
    uint64_t size = 0;
    {
        ZEMM_DiscardScope quietly;
        try {
            size = zefl_file_size(full_name);
        } catch (const ZEEX_Exception& e) {
            quietly.RethrowCancel(e);
            size = 0;
        }
    }
    m_text.clear();
    // Load_buffer puts 12 characters around each line (a blank, the bracketed four digits, three
    // blanks, CR and LF), and one line is assumed per 30 bytes. A file of 3000 bytes reserves 3000
    // + 100 * 12 + 20000 = 24200. It is only a reservation; longer text still fits.
    m_text.reserve(static_cast<std::size_t>(size + size / 30 * 12 + 20000));
    // The hash is taken from the full file name, and Check_line_break and Trace_line compare it
    // with a statement's source_hash. Another spelling of the same file's name would generally not
    // match.
    m_hash = full_name.ComputeHash();
    m_filename = full_name;
    return m_filename;
}

// The text must bring its own line end: one call counts as one line, and Buffer_lines later finds
// the lines by their newlines.
void ZEKB_Debug::Add_line(const ZEST_String& text)
{
    m_text.append(text.View());
    ++m_line_count;
}

unsigned long ZEKB_Debug::Current_line(unsigned long n)
{
    // With 40 lines a request for 50 becomes 40. An empty buffer gives 0.
    m_current_line = std::min(n, m_line_count);
    return m_current_line;
}

unsigned long ZEKB_Debug::Break_line(long i) const
{
    // Breaks stand in the order they were set, not by line number. An index out of range gives 0,
    // which SET BREAK accepts as no line.
    return i >= 0 && i < m_break_count ? m_break_lines[i] : 0;
}

long ZEKB_Debug::Is_break(unsigned long line) const
{
    return std::find(m_break_lines, m_break_lines + m_break_count, line) != m_break_lines + m_break_count ? 1 : 0;
}

void ZEKB_Debug::Set_break(unsigned long line)
{
    // Duplicates are turned away before the limit is tested, so setting an existing break again in
    // a full buffer is no error.
    if (Is_break(line))
        return;
    if (m_break_count >= m_max_breaks)
        zekb::Fail(ZEKB_MSG_DEBUG_BREAKS_FULL, m_max_breaks);
    m_break_lines[m_break_count++] = line;
    ++m_breaks_set;
    zekb::Raise_debug_watch();
    // The host is told at once only about the buffer it shows. Breaks of other buffers reach it
    // when Display_buffer sends them.
    if (this == zekb::g_state.m_current_buffer && zekb::g_state.m_set_break_cb)
        zekb::g_state.m_set_break_cb(static_cast<long>(line));
}

void ZEKB_Debug::Cancel_break(unsigned long line)
{
    unsigned long* end = m_break_lines + m_break_count;
    unsigned long* at = std::find(m_break_lines, end, line);
    if (at == end)
        return;
    // Closes the gap and keeps the order: cancelling 20 in 10, 20, 30 leaves 10, 30. A line
    // without a break has returned above, so both counts drop once per break removed.
    std::copy(at + 1, end, at);
    --m_break_count;
    --m_breaks_set;
    if (this == zekb::g_state.m_current_buffer && zekb::g_state.m_can_break_cb)
        zekb::g_state.m_can_break_cb(static_cast<long>(line), 1);
}

void ZEKB_Debug::Display_buffer()
{
    // The buffer becomes current even when no host listens, because SET BREAK, CANCEL and GOTO
    // without a buffer name work on the current one.
    zekb::g_state.m_current_buffer = this;
    if (!zekb::g_state.m_set_buf_cb)
        return;
    // The host gets the buffer first and its breaks afterwards, so that the breaks refer to the
    // text it now shows.
    zekb::g_state.m_set_buf_cb(*this);
    if (zekb::g_state.m_set_break_cb)
        for (long i = 0; i < m_break_count; ++i)
            zekb::g_state.m_set_break_cb(static_cast<long>(m_break_lines[i]));
}

void ZEKB_Debug::Display_line_marker()
{
    if (zekb::g_state.m_set_line_cb)
        zekb::g_state.m_set_line_cb(static_cast<long>(m_current_line));
}

// ---------------------------------------------------------------------------
// The statement check and entering the debugger

void ZEKB_Engine::Set_debug_break()
{
    // Acts only when no step count is pending, so a longer STEP under way is not cut short. The
    // count of 1 makes the next checked statement stop.
    if (zekb::g_state.m_step_count == 0) {
        zekb::g_state.m_step_count = 1;
        zekb::g_state.m_step_in_progress = 1;
        zekb::Raise_debug_watch();
    }
}

void ZEKB_Engine::Check_debug(zepr_tree* statement)
{
    // The break check comes first, and the trace switch is read after it, so a change of the
    // switch while the debugger is stopped counts for this very statement.
    Check_line_break(statement);
    if (!zekb::g_state.m_source_trace)
        return;
    // The stack line is printed only when the top differs from the one last reported; the
    // statement's source line is shown each time.
    if (!g_top_reported || g_reported_top != zekb::g_state.m_arg_stack) {
        g_top_reported = true;
        g_reported_top = zekb::g_state.m_arg_stack;
        zefl_printf(ZEKB_MSG_DEBUG_STACK_TOP,
                    ZEST_Arg(static_cast<long>(zekb::g_state.m_arg_stack - zekb::g_state.m_base_stack), "%d"),
                    ZEST_Arg(static_cast<long>(zekb::g_state.m_fp), "%d"));
    }
    Trace_line(statement);
}

void ZEKB_Engine::Check_line_break(zepr_tree* statement)
{
    // While stepping, breakpoints are not looked at. With a count of 3 the first two statements
    // lower it to 2 and 1 and return, and the third reaches 0 and stops. A count already at 0
    // stops at once.
    if (zekb::g_state.m_step_in_progress) {
        if (zekb::g_state.m_step_count != 0) {
            --zekb::g_state.m_step_count;
            if (zekb::g_state.m_step_count != 0)
                return;
        }
        Debugger(statement);
        return;
    }
    if (!statement)
        return;
    for (int32_t i = 1; i < Buffer_count(); ++i) {
        ZEKB_Debug* b = Slot(i);
        // Both the file and the line have to match, since the same line number occurs in many
        // sources.
        if (b->Hash() == statement->source_hash && b->Is_break(statement->line)) {
            Debugger(statement);
            return;
        }
    }
}

void ZEKB_Engine::Debugger(zepr_tree* statement)
{
    // Statements run while the debugger is active must not enter it again. Commands that resume
    // the run are passed over too, or the debugger would stop at the very statement that lets the
    // program go on.
    if (zekb::g_state.m_debug_in_progress || !statement || Is_resume_command(statement))
        return;
    // The source is brought on display before the command loop starts, so the user sees the line
    // at which the run stopped.
    Trace_line(statement);
    if (zekb::g_state.m_engine)
        zekb::g_state.m_engine->Debug();
}

void ZEKB_Engine::Trace_line(zepr_tree* statement)
{
    if (!statement)
        return;
    for (int32_t i = 1; i < Buffer_count(); ++i) {
        ZEKB_Debug* b = Slot(i);
        // A buffer with fewer lines than the statement's line cannot show it and is passed over;
        // the search then goes on to the file itself.
        if (b->Hash() == statement->source_hash && b->Line_count() >= statement->line) {
            Show_at(b, statement->line);
            return;
        }
    }
    // When no loaded buffer fits, the hash leads back to the file, which is loaded under its bare
    // name and type. Without a known file only a message is printed.
    ZEFL_Hash* file = statement->source_hash ? ZEFL_IO_Channel::Filename_by_hash(statement->source_hash) : nullptr;
    if (file) {
        const ZEST_String full = file->Filename();
        ZEST_String name;
        ZEST_String type;
        zefl_extract_filename(name, full, ZEST_String("NAME"));
        zefl_extract_filename(type, full, ZEST_String("TYPE"));
        name += type;
        ZEKB_Debug* b = Load_buffer(name, full);
        Show_at(b, statement->line);
        return;
    }
    zefl_printf(ZEKB_MSG_DEBUG_NO_SOURCE);
}

// ---------------------------------------------------------------------------
// Buffers

ZEKB_Debug* ZEKB_Engine::Load_buffer(const ZEST_String& name, const ZEST_String& file)
{
    ZEST_String library;
    ZEST_String extension;
    zeut_getpath(ZEST_String("kb_source_library"), library);
    zeut_getenv(ZEST_String("kb_source_extension"), extension);
    // Library and extension form the default specification from which, together with the given
    // file, the full name is built.
    ZEST_String spec = library;
    spec += extension;
    ZEST_String full;
    zefl_construct_filename(full, file, spec, 0);

    // An already loaded buffer of this name is replaced, and its breaks go with it. The test is
    // needed because Drop_buffer fails for a name it does not find.
    if (Find_buffer(name))
        Drop_buffer(name);
    // The placeholder has to be the first element, since every search over the buffers skips index
    // 0.
    if (zekb::g_state.m_debug_buffers->Count() == 0) {
        ZEKB_Debug placeholder;
        placeholder.Name(ZEST_String("No Active Source"));
        zekb::g_state.m_debug_buffers->Insert(placeholder, ZEAR_CLONE);
    }
    ZEKB_Debug fresh;
    // Insert clones, so the file is read into the array's own element; the local object is gone
    // when this method returns.
    auto* b = static_cast<ZEKB_Debug*>(zekb::g_state.m_debug_buffers->Insert(fresh, ZEAR_CLONE));
    b->Filename(full);
    b->Name(name);

    ZEFL_File_Channel channel;
    channel.Input_file(full);
    ZEST_String line;
    ZEST_String entry;
    unsigned long k = 0;
    while (channel.Read(ZEST_String(), line)) {
        ++k;
        // The third line "x = 1" is stored as " [0003]   x = 1\r\n". Blank_line relies on the "]
        // " of this form to find where the source text begins, so the two must change together.
        entry.Format(ZEST_String(" [%1]   %2\r\n"), ZEST_Arg(k, "%04d"), ZEST_Arg(line));
        b->Add_line(entry);
    }
    return b;
}

void ZEKB_Engine::Drop_buffer(const ZEST_String& name)
{
    const bool all = name.View() == "*";
    bool matched = false;
    // The index moves on only past a buffer that stays: after a deletion the next buffer stands at
    // the same index, and the count is read afresh.
    for (int32_t i = 1; i < Buffer_count();) {
        ZEKB_Debug* b = Slot(i);
        if (!all && b->Name().View() != name.View()) {
            ++i;
            continue;
        }
        matched = true;
        // Noted before the deletion, because the buffer b points to is gone afterwards.
        const bool shown = b == zekb::g_state.m_current_buffer;
        zekb::g_state.m_debug_buffers->Delete(i);
        if (shown) {
            // Showing the placeholder clears the host's display but also makes it the current
            // buffer. The pointer is therefore reset, so that a later SET BREAK without a buffer
            // name is refused instead of working on the placeholder.
            Slot(0)->Display_buffer();
            zekb::g_state.m_current_buffer = nullptr;
        }
    }
    // This also holds for "*" when no buffer is loaded.
    if (!matched)
        zekb::Fail(ZEKB_MSG_DEBUG_NO_BUFFER, name);
}

ZEKB_Debug* ZEKB_Engine::Find_buffer(const ZEST_String& name)
{
    for (int32_t i = 1; i < Buffer_count(); ++i)
        if (Slot(i)->Name().View() == name.View())
            return Slot(i);
    return nullptr;
}

void ZEKB_Engine::Show_buffers()
{
    zefl_printf(ZEKB_MSG_DEBUG_BUFFERS_HEADER);
    // More than one, because the placeholder counts as an element.
    if (Buffer_count() > 1) {
        for (int32_t i = 1; i < Buffer_count(); ++i) {
            ZEKB_Debug* b = Slot(i);
            zefl_printf(ZEKB_MSG_DEBUG_BUFFER_LINE, ZEST_Arg(b->Name()), ZEST_Arg(b->Filename()),
                        ZEST_Arg(b->Line_count(), "%lu"));
        }
        if (zekb::g_state.m_current_buffer) {
            zefl_printf(ZEST_String("\n"));
            zefl_printf(ZEKB_MSG_DEBUG_CURRENT_BUFFER, ZEST_Arg(zekb::g_state.m_current_buffer->Name()));
        }
    } else {
        zefl_printf(ZEKB_MSG_DEBUG_NO_BUFFERS);
    }
}

void ZEKB_Engine::Show_breaks()
{
    for (int32_t i = 1; i < Buffer_count(); ++i) {
        ZEKB_Debug* b = Slot(i);
        zefl_printf(ZEKB_MSG_DEBUG_BREAKS_OF, ZEST_Arg(b->Name()));
        for (long k = 0; k < b->Break_count(); ++k)
            zefl_printf(ZEKB_MSG_DEBUG_BREAK_LINE, ZEST_Arg(b->Break_line(k), "%lu"));
    }
    // Also lists the calls that STEP RETURN marked, from the outermost frame inwards; frames
    // without the mark are left out.
    if (zekb::g_state.m_fp >= 0) {
        zefl_printf(ZEKB_MSG_DEBUG_RETURN_HEADER);
        for (long f = 0; f <= zekb::g_state.m_fp; ++f) {
            if (!zekb::g_state.m_call_frames[f].stop_on_return)
                continue;
            ZEST_String name;
            Get_procedure(f, name);
            zefl_printf(ZEKB_MSG_DEBUG_RETURN_RULE, ZEST_Arg(name));
        }
    }
    zefl_printf(ZEKB_MSG_LINE_END);
}

// ---------------------------------------------------------------------------
// The debugger statements

namespace {

// The buffer a SET BREAK, CANCEL or GOTO statement names, and its line.
struct Target {
    ZEST_String name;
    ZEKB_Debug* buffer = nullptr;
    // The line used when a statement names a buffer but no line.
    long line = 1;
};

// A buffer not yet loaded is loaded from the file of its name when may_load
// is set; in restricted mode that is refused (8122 naming the statement), as
// every statement that reads a file is.
Target Resolve(zepr_tree* statement, bool with_buffer, bool may_load, const char* what)
{
    Target t;
    // With a buffer the first operand is its name and the second the line; without one the first
    // operand is the line and the current buffer is meant.
    if (with_buffer) {
        t.name = Buffer_text(statement->Child(0));
        t.buffer = ZEKB_Engine::Find_buffer(t.name);
        if (statement->count > 1)
            t.line = Number(statement->Child(1));
    } else {
        t.name = "current";
        t.buffer = zekb::g_state.m_current_buffer;
        t.line = Number(statement->Child(0));
    }
    // "current" stands for the buffer on display and is not taken for a file name, so with nothing
    // on display the statement ends in the no-buffer failure below.
    if (!t.buffer && may_load && t.name.View() != "current") {
        ZEKB_Engine::Check_restricted(what);
        t.buffer = ZEKB_Engine::Load_buffer(t.name, t.name);
    }
    if (!t.buffer)
        zekb::Fail(ZEKB_MSG_DEBUG_NO_BUFFER, t.name);
    return t;
}

unsigned long As_line(long line)
{
    // A plain conversion would turn -1 into a huge line number. As 0 it is refused by SET BREAK,
    // while GOTO puts the marker at 0.
    return line < 0 ? 0 : static_cast<unsigned long>(line);
}

// The first and last line of a definition's nodes.
void Line_span(const zepr_tree* tree, unsigned long& first, unsigned long& last)
{
    // The tree is walked with a list of pending nodes instead of recursion, so its depth does not
    // load the call stack. The caller passes the largest value as first and 0 as last; if no node
    // has a line, first stays above last.
    std::vector<const zepr_tree*> pending{tree};
    while (!pending.empty()) {
        const zepr_tree* t = pending.back();
        pending.pop_back();
        if (!t)
            continue;
        if (t->line > 0) {
            first = std::min<unsigned long>(first, t->line);
            last = std::max<unsigned long>(last, t->line);
        }
        if (!t->IsLeaf())
            for (unsigned i = 0; i < t->count; ++i)
                pending.push_back(t->Child(i));
    }
}

// Whether the text holds name as a word of its own.
bool Holds_word(std::string_view text, std::string_view name)
{
    auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Searches on after a hit inside a longer word: for "calc" in "recalc calc(x)" the hit at 2
    // follows an "e" and is rejected, while the one at 7 stands between a blank and a parenthesis
    // and counts.
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !is_name_char(text[at - 1])) && (end == text.size() || !is_name_char(text[end])))
            return true;
    }
    return false;
}

// The text of lines first..last of a buffer (" [0001]   text\r\n" each).
std::string_view Buffer_lines(const ZEKB_Debug& buffer, unsigned long first, unsigned long last)
{
    const std::string_view text(buffer.Buffer());
    // Where line n begins (the end of the text after the last line).
    auto line_start = [&](unsigned long n) {
        std::size_t at = 0;
        for (unsigned long k = 1; k < n && at < text.size(); ++k) {
            const std::size_t end = text.find('\n', at);
            at = end == std::string_view::npos ? text.size() : end + 1;
        }
        return at;
    };
    const std::size_t begin = line_start(first);
    return text.substr(begin, line_start(last + 1) - begin);
}

// A break at a line of a buffer and the rule loaded from a binary rule file
// whose source it is: the rule carries its source's lines but not the
// file's hash, so the break never stops it. The rule is the first whose
// lines hold the break's and whose name the buffer shows on them.
struct Binary_rule_search {
    const ZEKB_Debug* buffer;
    unsigned long line;
    const ZEST_String* found = nullptr;
};

void Find_binary_rule(ZESB_Element_c& entry)
{
    auto* search = static_cast<Binary_rule_search*>(entry.Data2());
    const auto* r = static_cast<const rule*>(entry.Data());
    // The traversal visits the remaining rules even after a hit, so this test is what keeps the
    // first match.
    if (search->found || !r || r->external || !r->definition || !zekb::Binary_definition(r->definition))
        return;
    unsigned long first = ~0ul;
    unsigned long last = 0;
    Line_span(r->definition, first, last);
    if (search->line < first || search->line > last)
        return;
    const std::string_view name = entry.Name()->View();
    const std::size_t qualified = name.rfind("::");
    // The source shows a rule's own name, so a qualifier is cut off: "tools::calc" is looked for
    // as "calc".
    const std::string_view own = qualified == std::string_view::npos ? name : name.substr(qualified + 2);
    if (Holds_word(Buffer_lines(*search->buffer, first, last), own))
        search->found = entry.Name();
}

// The lines of a buffer's source at which the rules loaded from it can
// stop (their statements' and loops' lines) and the line spans of those
// rules' definitions.
struct Stop_lines {
    // The hash selects the source. The lines are gathered in the order of the walk and may repeat;
    // Stopping_line sorts them before it searches.
    unsigned long hash;
    std::vector<unsigned long> lines;
    std::vector<std::pair<unsigned long, unsigned long>> spans;
};

void Collect_stop_lines(ZESB_Element_c& entry)
{
    auto* stops = static_cast<Stop_lines*>(entry.Data2());
    const auto* r = static_cast<const rule*>(entry.Data());
    if (!r || r->external || !r->definition)
        return;
    unsigned long first = ~0ul;
    unsigned long last = 0;
    std::vector<const zepr_tree*> pending{r->definition};
    while (!pending.empty()) {
        const zepr_tree* t = pending.back();
        pending.pop_back();
        // Unlike in Line_span, a node without a line or from another source is dropped together
        // with everything below it.
        if (!t || t->source_hash != stops->hash || t->line == 0)
            continue;
        first = std::min<unsigned long>(first, t->line);
        last = std::max<unsigned long>(last, t->line);
        // (The wrapper of a definition's closing brace is never checked.)
        const bool closing =
            t->opcode == ZEKB_OP_STATEMENT && t->count > 0 && t->Child(0)->opcode == ZEKB_OP_END_OF_DEFINITION;
        // WHILE and FOR nodes count besides the statements, because the loops can pass their own
        // node to Check_line_break.
        if ((t->opcode == ZEKB_OP_STATEMENT && !closing) || t->opcode == ZEKB_OP_WHILE || t->opcode == ZEKB_OP_FOR)
            stops->lines.push_back(t->line);
        if (!t->IsLeaf())
            for (unsigned i = 0; i < t->count; ++i)
                pending.push_back(t->Child(i));
    }
    // Holds only if at least one node was counted; otherwise the starting values would make a
    // false span.
    if (first <= last)
        stops->spans.emplace_back(first, last);
}

// Whether line n of a buffer holds nothing but blanks or a comment.
bool Blank_line(const ZEKB_Debug& buffer, unsigned long n)
{
    std::string_view text = Buffer_lines(buffer, n, n);
    // The first "]   " is the one after the line number, since only the bracket and digits stand
    // before it. From " [0007]   // note" the text "// note" remains, which counts as blank.
    const std::size_t mark = text.find("]   ");
    text = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 4);
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return true;
    text = text.substr(begin, text.find_last_not_of(" \t\r\n") + 1 - begin);
    return text.starts_with("//") || (text.starts_with("/*") && text.ends_with("*/"));
}

// The line a break asked for at line stops at: line itself when a
// statement of a rule loaded from the buffer's source begins there, or a
// line outside those rules holds something; else the next line where a
// statement of those rules begins, or where something outside them is
// written (0 when there is none).
unsigned long Stopping_line(const ZEKB_Debug& buffer, unsigned long line)
{
    Stop_lines stops{buffer.Hash(), {}, {}};
    if (zekb::g_state.m_rules)
        zekb::g_state.m_rules->Traverse(Collect_stop_lines, &stops);
    std::sort(stops.lines.begin(), stops.lines.end());
    auto in_rule = [&stops](unsigned long n) {
        return std::any_of(stops.spans.begin(), stops.spans.end(),
                           [n](const auto& span) { return span.first <= n && n <= span.second; });
    };
    for (unsigned long n = line; n <= buffer.Line_count(); ++n) {
        if (in_rule(n) ? std::binary_search(stops.lines.begin(), stops.lines.end(), n) : !Blank_line(buffer, n))
            return n;
    }
    return 0;
}

}  // namespace

// A line outside the buffer is refused (it could never stop); a line where
// no statement begins (a blank or comment line, a rule's heading or braces)
// moves the break to the next line where one does and says so, or is
// refused when none follows; a break in the source of a rule loaded from a
// binary rule file is set but says that the rule does not stop there.
void ZEKB_Engine::Set_break(zepr_tree* statement)
{
    Target t = Resolve(statement, statement->opcode == ZEKB_OP_SET_BREAK_BUFFER_LINE, true, "SET BREAK");
    const unsigned long asked = As_line(t.line);
    // A negative line has become 0 and is refused here too, but the message quotes the number as
    // it was given.
    if (asked < 1 || asked > t.buffer->Line_count())
        zekb::Fail(ZEKB_MSG_DEBUG_LINE_RANGE, t.buffer->Name(), ZEST_Arg(t.buffer->Line_count(), "%lu"), t.line);
    const unsigned long line = Stopping_line(*t.buffer, asked);
    if (line == 0)
        zekb::Fail(ZEKB_MSG_DEBUG_NO_STATEMENT, t.buffer->Name(), ZEST_Arg(asked, "%lu"));
    t.buffer->Set_break(line);
    if (line != asked)
        zefl_printf(ZEKB_MSG_DEBUG_BREAK_MOVED, t.buffer->Name(), ZEST_Arg(asked, "%lu"), ZEST_Arg(line, "%lu"));
    if (!zekb::g_state.m_rules)
        return;
    // The search uses the line the break ended up at, not the one asked for.
    Binary_rule_search search{t.buffer, line};
    zekb::g_state.m_rules->Traverse(Find_binary_rule, &search);
    if (search.found)
        zefl_printf(ZEKB_MSG_DEBUG_BINARY_RULE, ZEST_Arg(*search.found), ZEST_Arg(t.buffer->Name()));
}

void ZEKB_Engine::Cancel_break(zepr_tree* statement)
{
    // Nothing is loaded for a CANCEL, as a buffer not loaded has no breaks. The line is taken as
    // given: a break asked for at 10 and moved to 12 is cancelled with 12.
    Target t = Resolve(statement, statement->opcode == ZEKB_OP_CANCEL_BREAK_BUFFER_LINE, false, "CANCEL");
    t.buffer->Cancel_break(As_line(t.line));
}

void ZEKB_Engine::Goto_line(zepr_tree* statement)
{
    Target t = Resolve(statement, statement->opcode == ZEKB_OP_GOTO_BUFFER, true, "GOTO");
    // Only the marker moves; the rule in progress goes on where it was. The line is capped before
    // the host is told of it.
    t.buffer->Current_line(As_line(t.line));
    t.buffer->Display_buffer();
    t.buffer->Display_line_marker();
}

void ZEKB_Engine::Cancel_all_breaks(zepr_tree* statement)
{
    const ZEST_String name = Buffer_text(statement->Child(0));
    const bool all = name.View() == "*";
    for (int32_t i = 1; i < Buffer_count(); ++i)
        if (all || Slot(i)->Name().View() == name.View())
            Slot(i)->Cancel_all_breaks();
    // Whatever buffer was named, DEBUG statements in the rules are ignored from here on and
    // stepping ends.
    zekb::g_state.m_ignore_inline_debug = 1;
    zekb::g_state.m_step_in_progress = 0;
}

void ZEKB_Engine::Debugger_statement(zepr_tree* statement)
{
    switch (statement->opcode) {
    case ZEKB_OP_DEBUG:
        if (!zekb::g_state.m_ignore_inline_debug)
            Debugger(statement);
        return;
    case ZEKB_OP_GO:
        zekb::g_state.m_step_count = zekb::g_state.m_step_in_progress = zekb::g_state.m_step_over = 0;
        // Give_back_step compares the epoch a call noted with this one. A call that took its step
        // at epoch 4 finds 5 after a GO and does not bring stepping back.
        ++zekb::g_state.m_step_epoch;
        return;
    case ZEKB_OP_STEP_OVER:
        // Take_step reads this at the next call and switches stepping off for the called rule;
        // Give_back_step switches it on again when the call ends.
        zekb::g_state.m_step_over = 1;
        if (zekb::g_state.m_debug_in_progress) {
            const long n = statement->count > 0 ? Number(statement->Child(0)) : 1;
            // Without an operand one statement is stepped, and a negative count becomes 1. A count
            // of 0 also stops at the next statement, since Check_line_break takes 0 as due.
            zekb::g_state.m_step_count = n < 0 ? 1 : n;
            zekb::g_state.m_step_in_progress = 1;
            zekb::Raise_debug_watch();
        }
        return;
    case ZEKB_OP_STEP_INTO:
        // Cleared so that Take_step leaves stepping on and the first statement of a called rule
        // can stop.
        zekb::g_state.m_step_over = 0;
        if (zekb::g_state.m_debug_in_progress) {
            zekb::g_state.m_step_count = 1;
            zekb::g_state.m_step_in_progress = 1;
            zekb::Raise_debug_watch();
        }
        return;
    case ZEKB_OP_STEP_RETURN:
        if (zekb::g_state.m_debug_in_progress) {
            if (zekb::g_state.m_fp >= 0)
                zekb::g_state.m_call_frames[zekb::g_state.m_fp].stop_on_return = 1;
            zekb::g_state.m_step_count = zekb::g_state.m_step_in_progress = zekb::g_state.m_step_over = 0;
        }
        return;
    case ZEKB_OP_SET_BREAK_BUFFER_LINE:
    case ZEKB_OP_SET_BREAK_LINE: Set_break(statement); return;
    case ZEKB_OP_SET_BREAK_INLINE: zekb::g_state.m_ignore_inline_debug = 0; return;
    case ZEKB_OP_CANCEL_BREAKS_INLINE: zekb::g_state.m_ignore_inline_debug = 1; return;
    case ZEKB_OP_CANCEL_BREAKS_ALL: Cancel_all_breaks(statement); return;
    case ZEKB_OP_LOAD_BUFFER: {
        // Refused in restricted mode before the operands are evaluated or a file is read.
        Check_restricted("LOAD_BUFFER");
        const ZEST_String name = Buffer_text(statement->Child(0));
        if (statement->count > 1) {
            Load_buffer(name, Buffer_text(statement->Child(1)));
            return;
        }
        // With a name alone, the buffer gets the source file the statement itself came from; if
        // that file is not known, nothing is loaded.
        if (ZEFL_Hash* file =
                statement->source_hash ? ZEFL_IO_Channel::Filename_by_hash(statement->source_hash) : nullptr)
            Load_buffer(name, file->Filename());
        return;
    }
    case ZEKB_OP_UNLOAD_BUFFER: Drop_buffer(Buffer_text(statement->Child(0))); return;
    case ZEKB_OP_CANCEL_BREAK_BUFFER_LINE:
    case ZEKB_OP_CANCEL_BREAK_LINE: Cancel_break(statement); return;
    case ZEKB_OP_GOTO_BUFFER:
    case ZEKB_OP_GOTO_LINE: Goto_line(statement); return;
    case ZEKB_OP_BUFFER_NAME:
    // Used as an operand, a buffer name yields its text as a temporary string on the stack.
    case ZEKB_OP_CURRENT_BUFFER: Push_arg(Temp_string(Buffer_text(statement))); return;
    default: return;
    }
}
