// The front-end engines: the ZEKB_Engine handles through which rule text
// reaches the interpreter. ZEKB_TTY_Engine reads statements from the
// console, ZEKB_Gui_Engine from a GUI host through three callbacks,
// ZEKB_File_Engine from a file and ZEKB_Buffer_Engine from a string. Each
// parses its input with the rule grammar and runs every statement as soon as
// it is read (ZEKB_Engine::Interp_callback). The terminal and GUI engines go
// on after a failed statement (its messages are written out) and have the
// debug command loop of the debugger ("kdebug> "); a file or buffer run ends
// at its first failure when another handle is alive.
#pragma once

#include "zefl_channel.h"
#include "zekb_engine.h"

class ZEKB_TTY_Engine : public ZEKB_Engine {
public:
    // When this is the only live handle, the engine state gets a console
    // channel (m_channel) for its output.
    ZEKB_TTY_Engine();
    ~ZEKB_TTY_Engine() override = default;

    // Reads and runs statements at the prompt "kbl> " until the input ends
    // or EXIT; a failed statement's messages are written and reading goes
    // on. A cancel or another failure that ends the loop is thrown on as
    // ZEKBRuntimeError.
    void Execute() override;
    using ZEKB_Engine::Execute;
    // The debug command loop at "kdebug> " (keywords may be shortened);
    // GO, STEP or EXIT ends it.
    void Debug() override;
    using ZEKB_Engine::Debug;
    long Dump_messages() override { return 1; }
    long Allow_debug() override { return 1; }
    zekb_engine_type_t Engine_type() override { return ZEKB_ENGINE_TTY; }
};

class ZEKB_Gui_Engine : public ZEKB_Engine {
public:
    // When this is the only live handle, the engine state gets a GUI
    // channel without callbacks.
    ZEKB_Gui_Engine();
    ~ZEKB_Gui_Engine() override = default;

    // The host's callbacks: the line reader (it may throw ZEFL_End_of_file
    // to end the input), the output and the error output. Stored for every
    // GUI front end and given to the state's channel when it exists.
    static void Read_text_cb(zefl_read_cb callback);
    static void Write_text_cb(zefl_write_cb callback);
    static void Write_error_cb(zefl_write_cb callback);

    // As the terminal engine, reading through the read callback.
    void Execute() override;
    using ZEKB_Engine::Execute;
    void Debug() override;
    using ZEKB_Engine::Debug;
    long Dump_messages() override { return 1; }
    long Allow_debug() override { return 1; }
    zekb_engine_type_t Engine_type() override { return ZEKB_ENGINE_GUI; }
};

class ZEKB_File_Engine : public ZEKB_Engine {
public:
    ZEKB_File_Engine() = default;
    ~ZEKB_File_Engine() override = default;
    // Runs the rule file (completed from kb_source_library and
    // kb_source_extension, or the binary library when rules activate
    // binary). EXIT ends the file without an error.
    void Execute(const ZEST_String& file) override;
    using ZEKB_Engine::Execute;
    zekb_engine_type_t Engine_type() override { return ZEKB_ENGINE_FILE; }
};

class ZEKB_Buffer_Engine : public ZEKB_Engine {
public:
    ZEKB_Buffer_Engine() = default;
    ~ZEKB_Buffer_Engine() override = default;
    // Runs the statement text.
    void Execute(const ZEST_String& text) override;
    using ZEKB_Engine::Execute;
    zekb_engine_type_t Engine_type() override { return ZEKB_ENGINE_BUFFER; }
};
