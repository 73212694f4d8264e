// I/O channels: where the suite's line-oriented text input comes from and
// where its text output and error output go. ZEFL_IO_Channel is the abstract
// base; the kinds are the console (ZEFL_TTY_Channel, the process's standard
// input, output and error streams), a string buffer (ZEFL_Buffer_Channel),
// the GUI (ZEFL_Gui_Channel, three callbacks) and a file (ZEFL_File_Channel).
//
// Every live channel is registered in one process-wide list, in order of
// creation. Output that names no channel (Write, Error) goes to the
// redirection file when one is set, else to the first registered channel
// that accepts output. A channel may have a chain of child channels (the
// files it includes); reading always takes place in the innermost one.
// Read, the logical-line reader with the input preprocessor (conditionals,
// DEFINE, INCLUDE, @file, EXIT), is implemented in zefl_io_read.cpp.
//
// Channels and their process-wide state are used from one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "zeel_element.h"
#include "zeex_exception.h"
#include "zest_string.h"

// Thrown by value (status 0) when a channel's input is exhausted.
class ZEFL_End_of_file : public ZEEX_Exception {
public:
    ZEFL_End_of_file() : ZEEX_Exception(0) { }
};

// A file that a file channel has opened: its name hash and full name.
class ZEFL_Hash : public ZEEL_Element {
public:
    ZEFL_Hash() = default;
    ZEFL_Hash(unsigned long hash, const ZEST_String& name) : m_hash(static_cast<uint32_t>(hash)), m_name(name) { }
    ZEFL_Hash(const ZEFL_Hash&) = default;
    ZEFL_Hash& operator=(const ZEFL_Hash&) = default;

    // A new record with the same hash and name; the caller owns it.
    ZEEL_Element* Clone() const override;

    unsigned long Hash() const { return m_hash; }
    void Hash(unsigned long hash) { m_hash = static_cast<uint32_t>(hash); }
    const ZEST_String& Filename() const { return m_name; }
    // Stores the name; returns the stored name.
    const ZEST_String& Filename(const ZEST_String& name);

private:
    uint32_t m_hash = 0;
    ZEST_String m_name;
};

// Callbacks of the input preprocessor: whether a name is defined (nonzero:
// defined), and the receiver of each #DEFINE directive.
using zefl_ifdef_cb = long (*)(const ZEST_String& name);
using zefl_define_cb = void (*)(const ZEST_String& name, const ZEST_String& value);
// Callbacks of the GUI channel.
using zefl_write_cb = void (*)(const ZEST_String& text);
using zefl_read_cb = void (*)(const ZEST_String& prompt, ZEST_String& line);
// The check every file inclusion (#INCLUDE, @file) passes before the file is
// opened: it throws to refuse the inclusion.
using zefl_include_check = void (*)(const ZEST_String& name);

class ZEFL_IO_Channel : public ZEEL_Element {
public:
    // Flag bits.
    static constexpr long kVerify = 1;  // echo every line read
    static constexpr long kNesting = 2;  // honour the short include "@file"
    // An EXIT line is an ordinary line, not the end of the input: set on
    // files of statements, where a line may begin with a block's own EXIT
    // statement.
    static constexpr long kNoExit = 4;
    // Deepest chain of included files below the channel Read is called on.
    static constexpr int kMaxIncludeDepth = 16;
    // Installs the process-wide inclusion check (null: none) and returns
    // the previous one. A refused inclusion ends the read: the included
    // channels are deleted and the check's exception goes on.
    static zefl_include_check Include_check(zefl_include_check check);

    // Releases the kind's resources, unlinks the channel from its parent,
    // deletes its child chain and unregisters it. When it was the last
    // registered channel, the redirection file is closed.
    ~ZEFL_IO_Channel() override;

    // ---- Reading (the preprocessor, zefl_io_read.cpp).
    // The next logical line of this channel's chain into line: 1 with a
    // line (trailing white space removed; a line that the raw reader hands
    // out in pieces comes back whole, as one line), 0 at the end of the
    // input (or an EXIT line at the outermost level, unless kNoExit is
    // set). The prompt goes to the raw reader of the innermost channel and
    // to the verify echo. Directives are applied and dropped; see foundation/README.md for the table. Throws
    // ZEEX_Warning 7011 when the user has cancelled (the include chain is
    // deleted first), ZEEX_FileError when a file cannot be opened or read or
    // an include is refused (deeper than kMaxIncludeDepth, or a file already
    // open in the chain; the include chain is deleted first).
    long Read(const ZEST_String& prompt, ZEST_String& line);
    // The trailing white space Read removed from the line it returned last,
    // the line feed that ended it included where the raw reader hands line
    // ends out (a file's, the console's): a quoted text that goes on on the
    // next line keeps what its line held. Empty before the first line.
    const std::string& Line_end() const { return m_line_end; }

    // The innermost channel of this channel's chain (this one when it has
    // no child).
    ZEFL_IO_Channel* Current();
    // Line number and name hash of Current().
    long Line();
    unsigned long Hash();
    // The channel that reads the file this one includes, and the one that
    // includes this one (null when none).
    ZEFL_IO_Channel* Child() const { return m_child; }
    ZEFL_IO_Channel* Parent() const { return m_parent; }
    // Nesting of the failed conditionals of the chain whose outermost
    // channel this is (lines are skipped while it is above 0); 0 again at
    // the end of the chain's input.
    long Conditional_depth() const { return m_cond_depth; }

    void Set_verify() { Set_flag(kVerify); }
    void Set_noverify() { Clear_flag(kVerify); }
    long Verify() const { return Flag_is_set(kVerify); }
    void Set_nesting() { Set_flag(kNesting); }
    void Set_nonesting() { Clear_flag(kNesting); }
    long Allow_nesting() const { return Flag_is_set(kNesting); }
    void Set_noexit() { Set_flag(kNoExit); }
    void Set_exit() { Clear_flag(kNoExit); }
    long Allow_exit() const { return !Flag_is_set(kNoExit); }
    void Set_ifdef(zefl_ifdef_cb callback) { m_ifdef = callback; }
    void Set_define(zefl_define_cb callback) { m_define = callback; }

    // ---- Kind operations (the base does nothing / answers 0).
    // The full name of the file being read (file channels, after the first
    // read); an empty string for other kinds.
    virtual const ZEST_String& Open_file();
    // Nonzero when Write and Error may send text to this channel.
    virtual long Allow_output() const { return 0; }
    // Nonzero for an interactive channel (console and GUI).
    virtual long Is_tty() const { return 0; }
    virtual long Is_file() const { return 0; }
    virtual long Is_buffer() const { return 0; }
    virtual long Is_gui() const { return 0; }
    // Buffer channels: the text to read, from its start.
    virtual void Buffer(const ZEST_String& text);
    // GUI channels: replace the read, write and error callbacks.
    virtual void Set_read(zefl_read_cb callback);
    virtual void Set_write(zefl_write_cb callback);
    virtual void Set_error(zefl_write_cb callback);
    // File channels: the file name as given (may hold ${setting}
    // references), and the spec that fills the parts it lacks.
    virtual void Input_file(const ZEST_String& name);
    virtual void Default_file(const ZEST_String& spec);

    // ---- Output routing. While any channel is registered these two are
    // also where zefl_printf and zefl_print_error send their text.
    // The redirection file when set (the text verbatim), else the first
    // registered channel that accepts output; with neither the text is
    // dropped.
    static void Write(const ZEST_String& text);
    // The redirection file when set, and the first registered channel that
    // accepts output, or the standard error stream when none does.
    static void Error(const ZEST_String& text);
    // Sends later output to the file, opened with mode ("w" or "a",
    // optionally with "b" or "+"). Any redirection in force is cancelled
    // first. A mode that is not an output mode signals 7190 and throws
    // ZEEX_FileError 7190; a failed open signals the message of the error
    // number with the file name and throws ZEEX_FileError with that status.
    // Redirection stays off after a failure.
    static void Redirect(const ZEST_String& file, const char* mode);
    // Closes the redirection file, if any.
    static void Cancel_redirection();
    // Nonzero while output is redirected.
    static long Is_redirected();

    // ---- File-name registry.
    // The first record of a file opened by a file channel whose hash is
    // hash; null when none.
    static ZEFL_Hash* Filename_by_hash(unsigned long hash);
    // Lines between progress messages of Read (the setting
    // work_in_progress_interval times 1000, read when the first channel of
    // the process, or the first after all were destroyed, is created).
    static long Wip_interval();
    // Number of registered channels.
    static long Channel_count();
    // Registered channel i (from 0, in order of creation); null when out of
    // range.
    static ZEFL_IO_Channel* Channel(long i);

protected:
    // Registers the channel and, when parent is given, chains it under
    // parent (a child parent already has is deleted), copying parent's
    // ifdef and define callbacks. The first channel of the process reads the progress
    // interval; the debug letter 'V' sets the verify bit.
    explicit ZEFL_IO_Channel(ZEFL_IO_Channel* parent);
    // A copy of other's settings (flags and callbacks), registered, with no
    // chain links and no line count.
    ZEFL_IO_Channel(const ZEFL_IO_Channel& other);
    // Copies other's flags and callbacks; chain links, line count and
    // registration stay.
    ZEFL_IO_Channel& operator=(const ZEFL_IO_Channel& other);

    // The next raw line (it may keep its line feed) into line, or
    // ZEFL_End_of_file at the end of the input.
    virtual void Read_next(const ZEST_String& prompt, ZEST_String& line);
    // Nonzero when the last Read_next handed out a piece cut from a longer
    // line: the next Read_next hands out more of that same line.
    virtual long Line_continues() const { return 0; }
    virtual void Write_text(const ZEST_String& text);
    virtual void Write_error(const ZEST_String& text);

    // Or the bits into / clear them from the flag word of this channel and
    // every channel below it in the chain.
    void Set_flag(long bits);
    void Clear_flag(long bits);
    long Flag_is_set(long bits) const { return m_flags & bits; }

    // The line number, set by the raw readers of interactive kinds.
    void Line_number(long n) { m_line = static_cast<int32_t>(n); }
    void Name_hash(unsigned long hash) { m_hash = static_cast<uint32_t>(hash); }

private:
    void Register();
    void Delete_children();
    // Includes one more file under the innermost channel c of this chain.
    ZEFL_IO_Channel* Include(ZEFL_IO_Channel* c, const ZEST_String& name, const ZEST_String& spec);
    // End of this chain's input: warns about unbalanced conditionals.
    long End_of_input();

    uint32_t m_hash = 0;
    int32_t m_flags = 0;
    int32_t m_line = 0;
    ZEFL_IO_Channel* m_child = nullptr;
    ZEFL_IO_Channel* m_parent = nullptr;
    zefl_ifdef_cb m_ifdef = nullptr;
    zefl_define_cb m_define = nullptr;
    // Conditionals of this chain: the nesting of failed ones (lines are
    // skipped while above 0), and the open ones that passed.
    int32_t m_cond_depth = 0;
    int32_t m_cond_open = 0;
    std::string m_line_end;
};

// The console: the process's standard input, output and error streams (or
// three streams the caller gives, for instance a pseudo-terminal).
class ZEFL_TTY_Channel : public ZEFL_IO_Channel {
public:
    // Reads standard input, writes standard output and standard error.
    ZEFL_TTY_Channel();
    // Reads in, writes out and err; the streams stay the caller's (they are
    // neither closed nor owned). A null stream stands for the standard one.
    ZEFL_TTY_Channel(FILE* in, FILE* out, FILE* err);
    ZEFL_TTY_Channel(const ZEFL_TTY_Channel& other);
    ZEFL_TTY_Channel& operator=(const ZEFL_TTY_Channel& other);
    ~ZEFL_TTY_Channel() override;

    ZEEL_Element* Clone() const override;
    long Allow_output() const override { return 1; }
    long Is_tty() const override { return 1; }

protected:
    // Line number 0; the prompt is written to the output stream; one line
    // (at most 1023 bytes, the line feed kept). ZEFL_End_of_file at the end
    // of the input; a read failure signals the message of the error number
    // and throws ZEEX_FileError.
    void Read_next(const ZEST_String& prompt, ZEST_String& line) override;
    long Line_continues() const override { return m_position < m_rest.size() ? 1 : 0; }
    // The text verbatim to the output / error stream, flushed.
    void Write_text(const ZEST_String& text) override;
    void Write_error(const ZEST_String& text) override;

private:
    FILE* m_in;
    FILE* m_out;
    FILE* m_err;
    // The rest of a line longer than one piece, and where it continues.
    std::string m_rest;
    std::size_t m_position = 0;
};

// A string buffer read line by line: a line feed, carriage return or form
// feed ends a line (so CR LF yields the line and then an empty line).
class ZEFL_Buffer_Channel : public ZEFL_IO_Channel {
public:
    ZEFL_Buffer_Channel();
    explicit ZEFL_Buffer_Channel(const ZEST_String& text);
    ZEFL_Buffer_Channel(const ZEFL_Buffer_Channel& other);
    ZEFL_Buffer_Channel& operator=(const ZEFL_Buffer_Channel& other);

    ZEEL_Element* Clone() const override;
    long Is_buffer() const override { return 1; }
    // Copies text and reads it from the start again (line numbers from 1
    // again).
    void Buffer(const ZEST_String& text) override;
    // The text and the read position (in bytes).
    const ZEST_String& Text() const { return m_text; }
    long Position() const { return static_cast<long>(m_position); }

protected:
    // The prompt is ignored; the next line without its end character, or
    // ZEFL_End_of_file when the text is exhausted and the line is empty.
    void Read_next(const ZEST_String& prompt, ZEST_String& line) override;

private:
    ZEST_String m_text;
    std::size_t m_position = 0;
};

// The GUI: three callbacks that the GUI installs. Interactive (Is_tty() is
// 1) and accepts output.
class ZEFL_Gui_Channel : public ZEFL_IO_Channel {
public:
    ZEFL_Gui_Channel();
    ZEFL_Gui_Channel(zefl_read_cb read, zefl_write_cb write, zefl_write_cb error);
    ZEFL_Gui_Channel(const ZEFL_Gui_Channel& other);
    ZEFL_Gui_Channel& operator=(const ZEFL_Gui_Channel& other);

    ZEEL_Element* Clone() const override;
    long Allow_output() const override { return 1; }
    long Is_tty() const override { return 1; }
    long Is_gui() const override { return 1; }
    void Set_read(zefl_read_cb callback) override { m_read = callback; }
    void Set_write(zefl_write_cb callback) override { m_write = callback; }
    void Set_error(zefl_write_cb callback) override { m_error = callback; }

protected:
    // Line number 0; the read callback fills the line (without a callback
    // the line stays as it was). The callback may throw ZEFL_End_of_file to
    // end the input.
    void Read_next(const ZEST_String& prompt, ZEST_String& line) override;
    // The text without form feeds and carriage returns, each line feed
    // turned into carriage return + line feed, to the write / error
    // callback (nothing without one).
    void Write_text(const ZEST_String& text) override;
    void Write_error(const ZEST_String& text) override;

private:
    zefl_read_cb m_read = nullptr;
    zefl_write_cb m_write = nullptr;
    zefl_write_cb m_error = nullptr;
};

// A file, opened at the first read and kept open until the channel is
// destroyed.
class ZEFL_File_Channel : public ZEFL_IO_Channel {
public:
    ZEFL_File_Channel();
    // Chained under parent (an included file).
    explicit ZEFL_File_Channel(ZEFL_IO_Channel* parent);
    // Copies the names, not the stream.
    ZEFL_File_Channel(const ZEFL_File_Channel& other);
    ZEFL_File_Channel& operator=(const ZEFL_File_Channel& other);
    ~ZEFL_File_Channel() override;

    ZEEL_Element* Clone() const override;
    long Is_file() const override { return 1; }
    const ZEST_String& Open_file() override { return m_full_name; }
    void Input_file(const ZEST_String& name) override { m_input_name = name; }
    void Default_file(const ZEST_String& spec) override { m_default_spec = spec; }
    const ZEST_String& Input_name() const { return m_input_name; }
    const ZEST_String& Default_spec() const { return m_default_spec; }
    // Nonzero once the file is open.
    long Is_open() const { return m_stream != nullptr ? 1 : 0; }

protected:
    // At the first call: the full name is built from the input name and
    // the default spec (setting references expanded; the file must exist,
    // else 7029 and ZEEX_FileError), its hash recorded, and the file
    // opened; a file that is already open in the chain above is refused
    // (7192, ZEEX_FileError). Then one line of at most 1023 bytes (longer
    // lines come in pieces, never cutting a character), the line feed
    // kept; ZEFL_End_of_file at the end of the file.
    void Read_next(const ZEST_String& prompt, ZEST_String& line) override;
    long Line_continues() const override { return m_position < m_rest.size() ? 1 : 0; }

private:
    void Open();

    ZEST_String m_full_name;
    ZEST_String m_input_name;
    ZEST_String m_default_spec;
    FILE* m_stream = nullptr;
    // Identity of the open file (device and inode), for the include check.
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    // The rest of a line longer than one piece, and where it continues.
    std::string m_rest;
    std::size_t m_position = 0;
};

// The next line of the first registered interactive channel (Read with its
// preprocessing); 0 when no interactive channel is registered or its input
// has ended.
long zefl_get_line(const ZEST_String& prompt, ZEST_String& line);
