// The four front-end engines, their error handling, the interpret callback
// every front end's parser calls, and the entry points that create them
// (Execute_buffer, Execute_file, Execute_tty, Execute_gui).
#include "zekb_frontend.h"

#include "zefl_file.h"
#include "zekb_debug.h"
#include "zekb_grammar_tables.h"
#include "zekb_internal.h"
#include "zekb_msgids.h"
#include "zekb_parser.h"
#include "zemm_message.h"
#include "zepr_tree.h"
#include "zest_string.h"
#include "zeut_settings.h"

namespace {

enum class Mode { tty_execute, gui_execute, tty_debug, gui_debug, buffer, file };

// Terminal and GUI: a failed statement is shown and the next one read.
long Interactive_error(long status, const ZEST_String&)
{
    if (status == ZEUT_MSG_END_OF_INPUT)
        return status;
    ZEMM_Message::DumpMessages();
    return ZEEX_SUCCESS;
}

// File and buffer: a failure ends the run when another handle is alive;
// otherwise the handle that built the state decides whether to show it and
// go on.
long Batch_error(long status, const ZEST_String&)
{
    if (status == ZEUT_MSG_END_OF_INPUT || zekb::g_state.m_engine_running >= 2)
        return status;
    if (zekb::g_state.m_engine && zekb::g_state.m_engine->Dump_messages() != 0) {
        ZEMM_Message::DumpMessages();
        return ZEEX_SUCCESS;
    }
    return status;
}

// Keeps a parser on zekb::g_state.m_parse_list while it runs.
class Listed {
public:
    explicit Listed(ZEPR_Parser& parser) : m_parser(parser)
    {
        zekb::g_state.m_parse_list.Append(&parser, ZELI_REFERENCE);
    }
    ~Listed() { zekb::g_state.m_parse_list.Delete(&m_parser); }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

private:
    ZEPR_Parser& m_parser;
};

void Reset_stepping()
{
    zekb::g_state.m_step_count = 0;
    zekb::g_state.m_step_in_progress = 0;
    zekb::g_state.m_debug_in_progress = 0;
    zekb::g_state.m_step_over = 0;
}

// Whether the debug command loop running now ended with a command that
// resumes the rules (GO, STEP): any other end (an EXIT line, the end of the
// input) leaves the debugger.
bool g_debug_resumed = false;

// Leaves the debugger: no step goes on, neither now nor when the calls in
// progress return (their steps belong to an older epoch).
void Leave_debugger()
{
    Reset_stepping();
    ++zekb::g_state.m_step_epoch;
}

void Clear_marker()
{
    if (ZEKB_Debug* b = zekb::g_state.m_current_buffer) {
        b->Current_line(0);
        b->Display_line_marker();
    }
}

bool Ends_debug_loop(const zepr_tree* statement)
{
    switch (statement->opcode) {
    case ZEKB_OP_GO:
    case ZEKB_OP_STEP_OVER:
    case ZEKB_OP_STEP_INTO:
    case ZEKB_OP_STEP_RETURN:
    case ZEKB_OP_EXIT: return true;
    default: return false;
    }
}

}  // namespace

// Runs one front end's input; derived from the engine for the protected
// lexical conventions.
class ZEKB_Front_runner : public ZEKB_Engine {
public:
    static void Run(Mode mode, const ZEST_String& input)
    {
        long status = ZEEX_SUCCESS;
        zepr_src_enum source = ZEPR_SRC_BUFFER;
        switch (mode) {
        case Mode::tty_execute:
        case Mode::tty_debug: source = ZEPR_SRC_TTY; break;
        case Mode::gui_execute:
        case Mode::gui_debug: source = ZEPR_SRC_GUI; break;
        case Mode::file: source = ZEPR_SRC_FILE; break;
        case Mode::buffer: source = ZEPR_SRC_BUFFER; break;
        }
        const bool debug = mode == Mode::tty_debug || mode == Mode::gui_debug;
        const bool gui = mode == Mode::gui_execute || mode == Mode::gui_debug;
        ZEKB_RuleParser parser(source);
        Setup_grammar(parser);
        parser.Default_file(Default_spec());
        parser.Interp_cb(Interp_callback);
        parser.Data(&parser);
        parser.Error_cb(mode == Mode::file || mode == Mode::buffer ? Batch_error : Interactive_error);
        if (gui) {
            parser.Read_text_cb(zekb::g_state.m_gui_read_cb);
            parser.Write_text_cb(zekb::g_state.m_gui_write_cb);
            parser.Write_error_cb(zekb::g_state.m_gui_error_cb);
        }
        switch (mode) {
        case Mode::tty_execute: Reset_stepping(); break;
        case Mode::gui_execute:
            Reset_stepping();
            parser.Prompt(ZEST_String("kbl> "));
            parser.Continuation_prompt(ZEST_String("kbl> "));
            break;
        case Mode::tty_debug:
        case Mode::gui_debug:
            zekb::g_state.m_cli_debug = 1;
            parser.Set_abbreviations();
            parser.Prompt(ZEST_String("kdebug> "));
            parser.Continuation_prompt(ZEST_String("kdebug> "));
            break;
        case Mode::buffer: parser.Input_buffer(input); break;
        case Mode::file: parser.Input_file(input); break;
        }
        // A debug loop inside another's command (which cannot stop: the
        // debugger is in progress) keeps the outer loop's answer.
        const bool outer_resumed = g_debug_resumed;
        g_debug_resumed = false;
        {
            Listed listed(parser);
            try {
                parser.Parse();
            } catch (const ZEEX_Exception& e) {
                status = e.Status();
                if (mode == Mode::file && status == ZEUT_MSG_END_OF_INPUT)
                    status = ZEEX_SUCCESS;
            } catch (...) {
                if (debug)
                    zekb::g_state.m_cli_debug = 0;
                g_debug_resumed = outer_resumed;
                throw;
            }
            if (debug) {
                zekb::g_state.m_cli_debug = 0;
                if (!g_debug_resumed)
                    Leave_debugger();
            }
        }
        g_debug_resumed = outer_resumed;
        if (status != ZEEX_SUCCESS)
            Fatal_error(status);
    }

private:
    // Where rule files are looked for: the binary library when rules
    // activate binary, else the source library, each with its extension.
    static ZEST_String Default_spec()
    {
        ZEST_String dir;
        ZEST_String extension;
        if (zekb::g_state.m_activate_style == 1) {
            zeut_getpath(ZEST_String("cvnqel_zelib"), dir);
            zeut_getenv(ZEST_String("kb_binary_extension"), extension);
        } else {
            zeut_getpath(ZEST_String("kb_source_library"), dir);
            zeut_getenv(ZEST_String("kb_source_extension"), extension);
        }
        dir += extension;
        return dir;
    }
};

// ---------------------------------------------------------------------------
// The engines

ZEKB_TTY_Engine::ZEKB_TTY_Engine()
{
    if (zekb::g_state.m_engine_running == 1 && !zekb::g_state.m_channel)
        zekb::g_state.m_channel = new ZEFL_TTY_Channel;
}

void ZEKB_TTY_Engine::Execute()
{
    ZEKB_Front_runner::Run(Mode::tty_execute, ZEST_String());
}

void ZEKB_TTY_Engine::Debug()
{
    ZEKB_Front_runner::Run(Mode::tty_debug, ZEST_String());
}

ZEKB_Gui_Engine::ZEKB_Gui_Engine()
{
    if (zekb::g_state.m_engine_running == 1 && !zekb::g_state.m_channel)
        zekb::g_state.m_channel = new ZEFL_Gui_Channel;
}

void ZEKB_Gui_Engine::Read_text_cb(zefl_read_cb callback)
{
    zekb::g_state.m_gui_read_cb = callback;
    if (zekb::g_state.m_channel)
        zekb::g_state.m_channel->Set_read(callback);
}

void ZEKB_Gui_Engine::Write_text_cb(zefl_write_cb callback)
{
    zekb::g_state.m_gui_write_cb = callback;
    if (zekb::g_state.m_channel)
        zekb::g_state.m_channel->Set_write(callback);
}

void ZEKB_Gui_Engine::Write_error_cb(zefl_write_cb callback)
{
    zekb::g_state.m_gui_error_cb = callback;
    if (zekb::g_state.m_channel)
        zekb::g_state.m_channel->Set_error(callback);
}

void ZEKB_Gui_Engine::Execute()
{
    ZEKB_Front_runner::Run(Mode::gui_execute, ZEST_String());
}

void ZEKB_Gui_Engine::Debug()
{
    ZEKB_Front_runner::Run(Mode::gui_debug, ZEST_String());
}

void ZEKB_File_Engine::Execute(const ZEST_String& file)
{
    ZEKB_Front_runner::Run(Mode::file, file);
}

void ZEKB_Buffer_Engine::Execute(const ZEST_String& text)
{
    ZEKB_Front_runner::Run(Mode::buffer, text);
}

// ---------------------------------------------------------------------------
// The interpret callback and the entry points

void ZEKB_Engine::Interp_callback(void*, zepr_tree* statement)
{
    long status = ZEEX_SUCCESS;
    zekb::g_state.m_ctrl_c_pressed = 0;
    if (zekb::g_state.m_cli_debug) {
        try {
            zekb::g_state.m_debug_in_progress = 1;
            Execute_statement(statement);
            zekb::g_state.m_debug_in_progress = 0;
            if (Ends_debug_loop(statement)) {
                status = ZEUT_MSG_END_OF_INPUT;
                g_debug_resumed = true;
            }
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        }
        zekb::g_state.m_debug_in_progress = 0;
        Clear_marker();
    } else {
        zekb::g_state.m_step_count = 0;
        zekb::g_state.m_step_in_progress = 0;
        Clear_marker();
        rule* previous = zekb::g_state.m_rule_in_progress;
        static ZEST_String interactive("interactive");
        rule stand_in;
        stand_in.status = 0;
        stand_in.kind = 0;
        stand_in.name = &interactive;
        stand_in.definition = statement;
        if (!previous)
            zekb::g_state.m_rule_in_progress = &stand_in;
        try {
            Execute_statement(statement);
        } catch (const ZEEX_Exception& e) {
            status = e.Status();
        } catch (...) {
            zekb::g_state.m_rule_in_progress = previous;
            throw;
        }
        zekb::g_state.m_rule_in_progress = previous;
    }
    if (zekb::g_state.m_ctrl_c_pressed)
        status = ZEUT_MSG_CANCELLED;
    if (status == ZEUT_MSG_END_OF_INPUT)
        throw ZEPR_End_of_file();
    if (status != ZEEX_SUCCESS)
        throw ZEEX_Error(status);
}

void ZEKB_Engine::Execute_buffer(const ZEST_String& text)
{
    ZEKB_Buffer_Engine engine;
    engine.Execute(text);
}

void ZEKB_Engine::Execute_file(const ZEST_String& file)
{
    ZEKB_File_Engine engine;
    engine.Execute(file);
}

void ZEKB_Engine::Execute_tty()
{
    ZEKB_TTY_Engine engine;
    engine.Execute();
}

void ZEKB_Engine::Execute_gui()
{
    ZEKB_Gui_Engine engine;
    engine.Execute();
}
