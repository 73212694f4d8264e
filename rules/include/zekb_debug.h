// ZEKB_Debug: one source buffer of the rule debugger, a numbered copy of a
// rule source file with its list of breakpoint lines and the line marker a
// host shows. The engine's state keeps the buffers (slot 0 is the "No Active
// Source" placeholder) and the buffer on display
// (ZEKB_Engine::Current_buffer); the debugger operations themselves are members of
// ZEKB_Engine (zekb_engine.h).
#pragma once

#include <string>

#include "zeel_element.h"
#include "zest_string.h"

class ZEKB_Debug : public ZEEL_Element {
public:
    // Default capacity of the breakpoint list (setting
    // kb_maximum_debug_breaks below 1 or unset).
    static constexpr long kDefaultMaxBreaks = 10;

    // Empty name, file name and text; capacity from kb_maximum_debug_breaks.
    ZEKB_Debug();
    ZEKB_Debug(const ZEKB_Debug& other);
    ZEKB_Debug& operator=(const ZEKB_Debug& other);
    ~ZEKB_Debug() override;
    ZEEL_Element* Clone() const override { return new ZEKB_Debug(*this); }

    const ZEST_String& Name() const { return m_name; }
    const ZEST_String& Name(const ZEST_String& name);
    const ZEST_String& Filename() const { return m_filename; }
    // Prepares the buffer for the file full_name: the text is emptied and
    // storage reserved for size + size / 30 * 12 + 20000 characters (size
    // from zefl_file_size; an unreadable file counts 0); the hash becomes
    // the full name's ComputeHash. Returns the stored name.
    const ZEST_String& Filename(const ZEST_String& full_name);
    const char* Buffer() const { return m_text.c_str(); }
    // Storage reserved for the text, in characters.
    std::size_t Reserved() const { return m_text.capacity(); }
    // Appends text unchanged and counts one more line.
    void Add_line(const ZEST_String& text);
    unsigned long Hash() const { return m_hash; }
    unsigned long Hash(unsigned long hash) { return m_hash = hash; }
    unsigned long Line_count() const { return m_line_count; }
    unsigned long Current_line() const { return m_current_line; }
    // Stores the smaller of n and the line count; returns it.
    unsigned long Current_line(unsigned long n);
    long Break_count() const { return m_break_count; }
    long Max_breaks() const { return m_max_breaks; }
    // Breakpoint i in setting order; 0 for an index outside the list.
    unsigned long Break_line(long i) const;
    long Is_break(unsigned long line) const;
    // Adds line (nothing when present; 8028 and ZEKBRuntimeError when the
    // list is full); the host is told when this buffer is on display.
    void Set_break(unsigned long line);
    // Removes line (nothing when absent); the host is told when this buffer
    // is on display.
    void Cancel_break(unsigned long line);
    // Empties the list; the host is not told.
    void Cancel_all_breaks()
    {
        m_breaks_set -= m_break_count;
        m_break_count = 0;
    }
    // The breakpoints of every buffer that exists: while there are none
    // (and nobody steps or traces), the check before each statement is
    // skipped.
    static long Breaks_set() { return m_breaks_set; }
    // Becomes the buffer on display; the host is shown it and its breaks.
    void Display_buffer();
    // The host's line-marker callback, when installed.
    void Display_line_marker();

private:
    static long m_breaks_set;
    ZEST_String m_name;
    ZEST_String m_filename;
    long m_max_breaks = kDefaultMaxBreaks;
    long m_break_count = 0;
    unsigned long* m_break_lines = nullptr;
    unsigned long m_current_line = 0;
    unsigned long m_hash = 0;
    std::string m_text;
    unsigned long m_line_count = 0;
};
