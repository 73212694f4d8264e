// ZEKB_Engine: the handle through which every caller reaches the rule engine,
// and ZEKBRuntimeError, the exception of every run-time error of the engine.
//
// The engine's whole state (rule table, variable table, call frames, argument
// stack, temporaries caches, predefined variables, packages, debugger state,
// flags) is process-wide and private to the library (its sources'
// zekb_state.h); callers reach it through the functions here. A handle holds
// nothing but its virtual table; the first live handle builds the state and the last
// one releases it, so nested handles (a buffer engine made while a rule runs)
// share it. Handles are made by default construction only and never copied.
//
// The engine runs on its caller's thread and is not locked; the only entry
// from elsewhere is the cancel callback Set_ctrl_c.
#pragma once

#include <cassert>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zeex_exception.h"
#include "zekb_frame.h"
#include "zekb_var.h"
#include "zeli_list.h"
#include "zest_string.h"

class ZEST_String;
class ZEDT_Date;
class ZEAR_Array;
class ZESB_Symbol;
class ZESB_Element_c;
class ZEFL_IO_Channel;
class ZEPR_Parser;
class ZEKB_Cache;
class ZEKB_Debug;
struct ze_rowid_t;
namespace zekb {
struct Interpreter_access;  // the interpreter's own entry to the calls (not exported)
struct Program_access;  // the compact statement form's entry (not exported)
}  // namespace zekb
struct zepr_tree;

// The front end of a handle (Engine_type()).
enum zekb_engine_type_t {
    ZEKB_ENGINE_NONE = 0,
    ZEKB_ENGINE_GUI = 1,
    ZEKB_ENGINE_TTY = 2,
    ZEKB_ENGINE_BUFFER = 3,
    ZEKB_ENGINE_FILE = 4,
};

// A run-time error of the rule engine; its status is the id of the message
// signalled before it was thrown (7031 by default).
class ZEKBRuntimeError : public ZEEX_Exception {
public:
    ZEKBRuntimeError() : ZEEX_Exception(7031) { }
    explicit ZEKBRuntimeError(long status) : ZEEX_Exception(status) { }
};

// Debugger callbacks of a GUI host.
using zekb_set_buf_cb = void (*)(ZEKB_Debug& buffer);
using zekb_set_line_cb = void (*)(long line);
using zekb_set_break_cb = void (*)(long line);
using zekb_can_break_cb = void (*)(long line, long flag);
using zekb_disable_buf_cb = void (*)();
// The entry function of a package library (zekb_package.h).
using zekb_package_entry = void (*)();
// A function of the exit list.
using zekb_exit_fn = void (*)();

class ZEKB_Engine {
public:
    // Most functions of the exit list.
    static constexpr int kMaxExitFunctions = 10;

    // Counts the handle; the first live handle builds the state (settings
    // kb_*, tables, frames, argument stack, caches, predefined variables).
    // A failure (a setting that is no number: 7038) rolls the state back and
    // leaves the count as it was.
    ZEKB_Engine();
    // The last live handle runs the recorded ON EXIT statement (errors
    // ignored), the exit list, and releases the state.
    virtual ~ZEKB_Engine();
    ZEKB_Engine(const ZEKB_Engine&) = delete;
    ZEKB_Engine& operator=(const ZEKB_Engine&) = delete;

    // ---- The front-end slots (the base handle does nothing).
    virtual void Execute(const ZEST_String& text);
    virtual void Execute();
    virtual long Dump_messages() { return 0; }
    virtual long Allow_debug() { return 0; }
    virtual void Debug(const ZEST_String& text);
    virtual void Debug();
    virtual zekb_engine_type_t Engine_type() { return ZEKB_ENGINE_NONE; }

    // ---- Entry points.
    // Loads the rules of kb_rule_bootstrap_file and runs the statement text
    // of kb_rule_bootstrap_command. Holds a handle of its own.
    static void Execute_rules();
    // Runs statement text / a rule source file; usable with or without a
    // live handle. Failures propagate to the caller.
    static void Execute_buffer(const ZEST_String& text);
    static void Execute_file(const ZEST_String& file);
    // Element i (0-9) of "gl_master_id"; the second form stores v first.
    // An index outside 0-9 raises 8042.
    static long Id(long i);
    static long Id(long i, long v);
    // Throws ZEKBRuntimeError with status (the caller signalled first).
    [[noreturn]] static void Fatal_error(long status);
    // Appends f to the exit list unless it is there or the list is full.
    static void Register_at_exit(zekb_exit_fn f);
    // The cancel callback: sets m_ctrl_c_pressed.
    static void Set_ctrl_c();
    // Signals 8024 (system error text, file) and throws it (flag 0) or
    // returns 8024.
    static long Log_file_error(long flag, const ZEST_String& file);
    // The handle that built the state; null once that handle is gone (also
    // when it died before a nested one).
    static ZEKB_Engine* Engine();
    static long Is_running();
    static long Running_count();
    // The predefined variables (null while no state is built).
    static ZEKB_Var_c* True();
    static ZEKB_Var_c* False();
    static ZEKB_Var_c* Error();
    static ZEKB_Var_c* Success();
    static ZEKB_Var_c* No_action();
    static ZEKB_Var_c* End_of_data();
    static ZEKB_Var_c* Not_found();
    // The debugger host's callbacks (null: none).
    static void Set_buf_cb(zekb_set_buf_cb cb);
    static void Set_line_cb(zekb_set_line_cb cb);
    static void Set_break_cb(zekb_set_break_cb cb);
    static void Can_break_cb(zekb_can_break_cb cb);
    static void Disable_buf_cb(zekb_disable_buf_cb cb);
    // The debugger buffer on display (null: none).
    static const ZEKB_Debug* Current_buffer();
    // The number of rules in the rule table (0 without a state).
    static long Rule_count();
    // How rules are activated (kb_activate_style): sets style and returns
    // the previous one.
    static long Activate_style(long style);
    static void Disable_buffer();

    // ---- Declaration interface (package libraries). Each returns the
    // top-level global of that name when one exists (unchanged, whatever its
    // type), else makes it with one element, outside any call frame, and
    // stores the value. Creation errors: 8013, 8014, 8018, 8042.
    static ZEKB_Var_c* Declare(const ZEST_String& name, long value, zekb_scope_t scope);
    static ZEKB_Var_c* Declare(const ZEST_String& name, void* value, zekb_scope_t scope);
    // A row id of sixteen zero bytes.
    static ZEKB_Var_c* Declare(const ZEST_String& name, zekb_scope_t scope);
    static ZEKB_Var_c* Declare(const ZEST_String& name, const ZEST_String& value, zekb_scope_t scope);
    static ZEKB_Var_c* Declare(const ZEST_String& name, char* value, zekb_scope_t scope);
    // The string form with a C string.
    static ZEKB_Var_c* Declare(const char* name, const char* value, zekb_scope_t scope);
    static ZEKB_Var_c* Declare(const ZEST_String& name, int value, zekb_scope_t scope)
    {
        return Declare(name, static_cast<long>(value), scope);
    }

    // A new variable of source's type and shape (fields of a structure
    // recreated) named name under parent, positioned on source's current
    // element (8006 when the new one has fewer elements). With copy_values
    // the values of a scalar source are copied element by element.
    static ZEKB_Var_c* Duplicate_variable(ZEKB_Var_c* source, ZEKB_Var_c* parent, const ZEST_String& name,
                                          zekb_scope_t scope, long elements, long copy_values);
    // Ends every call frame, destroys the aliases, then every top-level
    // variable (all != 0) or every one that is not permanent (all == 0).
    static void Drop_variables(long all);
    static void Drop_var_all(ZESB_Element_c& entry);
    static void Drop_var_nonperm(ZESB_Element_c& entry);
    static void Drop_var_alias(ZESB_Element_c& entry);
    // Ends the domain of the current call frame: bound arguments unbound,
    // argument copies released, locals destroyed, return value released.
    // Nothing when no frame is active.
    static void Dealloc_domain();

    // ---- Variable table and stacks.
    // Push raises 8026 when the argument stack is full (the value, when a
    // temporary, is released first). Pop and Get need a non-empty stack.
    static void Push_arg(ZEKB_Var_c* value);
    static void Put_arg(ZEKB_Var_c* value);
    static ZEKB_Var_c* Pop_arg();
    static ZEKB_Var_c* Get_arg();
    // Number of values on the argument stack.
    static long Arg_count();
    // The variable named name: under parent (its level, then global), or at
    // the current frame's level (the call's bound arguments first) and then
    // the global level; null when none.
    static ZEKB_Var_c* Locate_variable(const ZEST_String& name, ZEKB_Var_c* parent);
    // The same with name.ComputeHash() given by the caller.
    static ZEKB_Var_c* Locate_variable(const ZEST_String& name, ZEKB_Var_c* parent, uint32_t hash);
    // The index of the current frame's argument bound under name, or -1
    // (-1 outside calls). No variable of the frame may take that name.
    static int Argument_bound_as(const ZEST_String& name);
    // The type definition named name: current frame's level, then global.
    static ZEKB_Var_c* Locate_typedef(const ZEST_String& name);
    // Makes a variable of datatype (0-7; any other: null) with count
    // elements; errors as the variable constructor.
    static ZEKB_Var_c* Alloc_var(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, zekb_dt_e datatype,
                                 long count);
    // Status forms: 7083, or the status of the ZEEX_Exception raised inside.
    static long Alloc_variable(ZEKB_Var_c* parent, const ZEST_String& name, zekb_scope_t scope, zekb_dt_e datatype,
                               long count, ZEKB_Var_c** out);
    static long Dealloc_variable(ZEKB_Var_c* variable);
    static long Dealloc_variable(const ZEST_String& name);
    static void Dealloc_var(const ZEST_String& name);
    static void Dealloc_typedef(const ZEST_String& name);
    // Releases the temporaries on the argument stack, ends every call frame
    // and empties the argument stack.
    static void Reset_stack();
    // The printable reference of variable's current element: its name, or
    // message 8059 (name, subscript) for an array.
    static void Reconstruct_variable(ZEKB_Var_c* variable, ZEST_String& out);
    // The full name of the rule of frame fp (empty for a negative index).
    static void Get_procedure(long fp, ZEST_String& out);
    // The name of the rule in progress, for messages: the running rule's
    // full name, else the text of procedure_name.
    static void Running_rule_name(ZEST_String& out);
    // Takes the next call frame for r (8021 when every frame is in use);
    // returns its index.
    static long Push_frame(rule* r);
    // Ends the domain of the current frame and leaves it.
    static void Pop_frame();

    // ---- Temporaries (the caller releases each with Deallocate_tmp).
    static ZEKB_Var_c* Alloc_tmp_int();
    static ZEKB_Var_c* Alloc_tmp_int(long v);
    static ZEKB_Var_c* Alloc_tmp_uint();
    static ZEKB_Var_c* Alloc_tmp_uint(unsigned long v);
    static ZEKB_Var_c* Alloc_tmp_float();
    static ZEKB_Var_c* Alloc_tmp_float(double v);
    static ZEKB_Var_c* Alloc_tmp_string();
    static ZEKB_Var_c* Alloc_tmp_string(const ZEST_String& v);
    static ZEKB_Var_c* Alloc_tmp_date();
    static ZEKB_Var_c* Alloc_tmp_date(const ZEDT_Date& v);
    static ZEKB_Var_c* Alloc_tmp_handle();
    static ZEKB_Var_c* Alloc_tmp_handle(void* v);
    static ZEKB_Var_c* Alloc_tmp_rowid();
    static ZEKB_Var_c* Alloc_tmp_rowid(ze_rowid_t* v);
    static ZEKB_Var_c* Alloc_tmp_var(long v) { return Alloc_tmp_int(v); }
    static ZEKB_Var_c* Alloc_tmp_var(unsigned long v) { return Alloc_tmp_uint(v); }
    static ZEKB_Var_c* Alloc_tmp_var(double v) { return Alloc_tmp_float(v); }
    static ZEKB_Var_c* Alloc_tmp_var(const ZEST_String& v) { return Alloc_tmp_string(v); }
    static ZEKB_Var_c* Alloc_tmp_var(const ZEDT_Date& v) { return Alloc_tmp_date(v); }
    static ZEKB_Var_c* Alloc_tmp_var(void* v) { return Alloc_tmp_handle(v); }
    static ZEKB_Var_c* Alloc_tmp_var(ze_rowid_t* v) { return Alloc_tmp_rowid(v); }
    // A temporary of type t without a value; null for a type outside 0-6.
    static ZEKB_Var_c* Alloc_tmp_var(zekb_dt_e t);
    // A temporary of v's (scalar) type holding a copy of v's value.
    static ZEKB_Var_c* Alloc_tmp_var(ZEKB_Var_c* v);
    // The interpreter's own temporaries: as the Alloc_tmp_* of the same
    // argument, but an int, uint, float or string temporary released when
    // its type's cache is full (or has no slots) is kept as a spare of that
    // cache for the interpreter's next one instead of being destroyed, so
    // that evaluating expressions does not go to the allocator whatever the
    // cache settings are.
    static ZEKB_Var_c* Temp_var(zekb_dt_e t);
    static ZEKB_Var_c* Temp_var(ZEKB_Var_c* v);
    static ZEKB_Var_c* Temp_int(long v);
    static ZEKB_Var_c* Temp_uint(unsigned long v);
    static ZEKB_Var_c* Temp_float(double v);
    static ZEKB_Var_c* Temp_string();
    static ZEKB_Var_c* Temp_string(const ZEST_String& v);

    // ---- Grammar and interpreter.
    // The optimize callback of the rule parsers (does nothing while
    // m_optimize_source is 0): folds constant arithmetic and concatenation,
    // turns assignments of zero into CLEAR, drops PRINT and debugger buffer
    // statements, unwraps statement wrappers and one-statement blocks.
    static zepr_tree* Optimize(zepr_tree* tree);
    // Carries out a statement or expression node.
    static void Execute(zepr_tree* tree);
    // Drops the rules whose names match pattern ("package::name" with "*").
    static void Drop_rules(long all, const ZEST_String& pattern);
    // Loads the rules of file that match pattern.
    static void Load_rules(const ZEST_String& file, const ZEST_String& pattern);

    // ---- Rule loading and restricted mode (zekb_rules.cpp).
    // The interpret callbacks of source loading (data: the pattern) and of
    // COMPILE (data ignored): they take definitions only.
    static void Src_rule_callback(void* data, zepr_tree* tree);
    static void Rule_callback(void* data, zepr_tree* tree);
    // Drops the record of a rule-table entry when it matches the pattern of
    // the Drop_rules in progress (the entry's Data2()).
    static void Drop_rule_cb(ZESB_Element_c& entry);
    // Restricted mode, for scripts that come from outside the installation:
    // while it is on, SHELL, ADD_PACKAGE, SET OUTPUT, EXECUTE_FILE, @file,
    // #INCLUDE, COMPILE, GETENV, GET_STRING, LOAD_BUFFER and the debugger
    // statements that would load a file (GOTO, SET BREAK naming a buffer not
    // loaded) are refused (message 8122). Restricted(on) sets
    // it and returns the previous setting.
    static long Restricted();
    static long Restricted(long on);
    // Signals 8122 naming statement and throws it when restricted mode is
    // on; nothing otherwise.
    static void Check_restricted(const char* statement);
    // The packages a restricted script may still add and enable: each
    // entry names a package and the library it must come from (compared
    // as ADD_PACKAGE finds the library: without regard to case). In
    // restricted mode ADD_PACKAGE of any other package or from any other
    // library, and ENABLE_PACKAGE of a package not listed, are refused with
    // 8122; ENABLE_PACKAGE('*') enables only the listed ones. The setter
    // replaces the list and returns the previous one (empty by default:
    // restricted scripts add no package).
    struct Allowed_package {
        ZEST_String package;
        ZEST_String library;
    };
    static std::vector<Allowed_package> Restricted_packages(std::vector<Allowed_package> allowed);
    static const std::vector<Allowed_package>& Restricted_packages();
    // Whether a restricted script may call the external procedure of that
    // full name ("package::procedure"): its package is added from a listed
    // library. Refused calls fail with 8122 naming the procedure.
    static bool Restricted_call_allowed(const ZEST_String& procedure);
    // A budget for what runs next, for text from outside: at most
    // `statements` blocks, loop rounds, calls and text runs, and at most
    // `milliseconds` of time (checked every 256 of them); then the running
    // statement fails with 8126. Run_budget(0, 0) removes the budget.
    // Restricted mode brings a budget of its own when none is set (the
    // settings kb_restricted_statements and kb_restricted_milliseconds,
    // 10,000,000 and 300,000 by default, 0 for no bound), removed when
    // restricted mode ends; SLEEP sleeps no longer than the time left.
    static void Run_budget(long statements, long milliseconds);

    // ---- Front ends, debugger host interface and console driver.
    // A terminal / GUI front end runs its interactive loop (a handle of its
    // own; the state is built when none lives).
    static void Execute_tty();
    static void Execute_gui();
    // The interpret callback of every front end's parser: runs one parsed
    // statement (data is ignored). Status 7023 (EXIT) throws
    // ZEPR_End_of_file; any other failure throws ZEEX_Error with its status.
    static void Interp_callback(void* data, zepr_tree* statement);
    // Loads file (completed from kb_source_library / kb_source_extension)
    // as buffer name, replacing a buffer of that name; not displayed.
    static ZEKB_Debug* Load_buffer(const ZEST_String& name, const ZEST_String& file);
    // The first loaded buffer named name (exact bytes), or null.
    static ZEKB_Debug* Find_buffer(const ZEST_String& name);
    // For a host: stop at the next statement (when no step count runs).
    static void Set_debug_break();
    // One run of the engine from a command line (options -C text, -K file,
    // -D letters, -I file, -L words to ignore): 0 on success, 1 otherwise;
    // the pending messages are written out.
    long Main(const ZEST_String& command_line);
    long Main(int argc, const char* const* argv);

    // ---- Statement interpreter, calls and packages (public part).
    // Executes an expression node and pops its value; the caller releases
    // it with Deallocate_tmp.
    static ZEKB_Var_c* Evaluate_expression(zepr_tree* node);
    // The truth (Is_true), the Int and the Float of an expression's value;
    // the value is released.
    static long Boolean(zepr_tree* node);
    static long Integer(zepr_tree* node);
    static double Float(zepr_tree* node);
    // Runs one top-level statement. When it fails, the temporaries it left
    // on the operand stack are released and the stack is cut back to its
    // depth at the start before the exception goes on.
    static void Execute_statement(zepr_tree* tree);
    // Registers an external procedure under its full name
    // ("package::procedure"); nothing when that name is already in the rule
    // table. Called by the entry functions of package libraries.
    static void Define_linkage(const ZEST_String& name, zekb_extern_fn function);
    // The name of a status code: 1 "success", 2 "no_action", 4
    // "end_of_data", 8 "error", 16 "not_found"; else its decimal text.
    static ZEST_String Get_error_name(long code);
    // Clears status, last call line and active count of every rule record.
    static void Reset_rules();
    // An alias of variable v whose data is the element at data (an address
    // inside v's block): v as it was positioned before; released with
    // Deallocate_tmp.
    static ZEKB_Var_c* Alias_at(ZEKB_Var_c* v, char* data);
    // Hide_tmp and Restore_tmp of v, inline: the interpreter parks the
    // temporary bit of every operand it holds.
    static void Hide(ZEKB_Var_c* v)
    {
        v->m_flags = static_cast<unsigned char>((v->m_flags & ~ZEKB_F_TEMP) | ZEKB_F_HIDDEN_TMP);
    }
    static void Unhide(ZEKB_Var_c* v)
    {
        v->m_flags = static_cast<unsigned char>((v->m_flags & ~ZEKB_F_HIDDEN_TMP) | ZEKB_F_TEMP);
    }
    // The directory package libraries are loaded from: the setting
    // cvnqel_zelib made absolute, else the directory of this library; ends
    // in "/".
    static ZEST_String Package_directory();

protected:
    // The lexical conventions of the rule language on a new rule parser.
    static void Setup_grammar(ZEPR_Parser& parser);
    // Optimizes each child of node in place; 1 when every child is now a
    // leaf.
    static long Check_nodes(zepr_tree* node);
    // The preprocessor's callbacks: a name is defined when a variable of
    // that name exists; a definition runs "#DEFINE name value".
    static long Ifdef_cb(const ZEST_String& name);
    static void Define_cb(const ZEST_String& name, const ZEST_String& value);

    // ---- Rule loading, names and compilation (zekb_rules.cpp).
    // Enters definition (opcode 6 or 7; ownership passes) as a rule record
    // when its name matches pattern, else releases it. A name already loaded
    // raises 8000; the definition is released on every failure.
    static void Load_rule(zepr_tree* definition, const ZEST_String& pattern);
    // The COMPILE statement: parses source, writes the optimized
    // definitions to the binary rule file binary (completed from cvnqel_zelib
    // and kb_binary_extension) through a temporary file that replaces it
    // only when complete. Refused in restricted mode.
    static void Compile(const ZEST_String& source, const ZEST_String& binary);
    // Splits name at its first "::" (no "::": all of it, and empty).
    static void Parse_rule_name(const ZEST_String& name, ZEST_String& first, ZEST_String& second);
    // 1 when each pattern part is "*" or equal to the name's part.
    static long Match_rule_name(const ZEST_String& name, const ZEST_String& first, const ZEST_String& second);
    // 1 when a record named name exists; then, with allow_existing 0,
    // message 8000 (name) and ZEKBRuntimeError 8000.
    static long Check_rule_name(const ZEST_String& name, long allow_existing);
    static long Is_defined(const ZEST_String&) { return 1; }

    // ---- Binary rule files (zekb_binary.cpp), one file at a time. File
    // errors: 8024; a file that is not a complete binary rule file of
    // version 410: 8031 naming it.
    // Opens name with the C library mode ("rb" reads the whole file).
    static void Open_binary(const ZEST_String& name, const char* mode);
    static void Write_binary_header();
    static void Write_binary(zepr_tree* tree);
    // Writes the directory and completes the header.
    static void Write_library();
    // Checks the header and reads the directory.
    static void Read_binary_header();
    // Reads the tree at the current position into *out; 0 when the
    // position is at the end of the trees.
    static long Read_binary(zepr_tree** out);

    // ---- Load-time dependency analysis (zekb_depend.cpp).
    // n plus the opcode-60 nodes below tree.
    static long Count_depends(zepr_tree* tree, long n);
    // Records the ON statements of record's body and fills its dependency
    // entries from index n; returns the next free index.
    static long Examine_tree(zepr_tree* tree, rule* record, long n);
    // The status bit of an instantiation opcode (62-65), else 0.
    static char Status(long opcode);

    // ---- Text intrinsics (zekb_text.cpp). Each takes its node, evaluates
    // the arguments and pushes its result (statements push nothing).
    static void Get_text(zepr_tree* node);
    static void Substring(zepr_tree* node);
    static void Get_string(zepr_tree* node);
    static void Locate(zepr_tree* node);
    static void Tokenize(zepr_tree* node);
    static void Printf_emul(zepr_tree* node);
    static void Format_date(zepr_tree* node);

    // ---- Other intrinsics (zekb_intrinsics.cpp).
    static void Release(zepr_tree* node);
    static void Sleep(zepr_tree* node);
    static void Bit_operation(zepr_tree* node);
    static void Getenv(zepr_tree* node);
    static void Shell(zepr_tree* node);
    static void Min_max(zepr_tree* node);
    static void Variable_exists(zepr_tree* node);
    static void Procedure_exists(zepr_tree* node);
    static void Cli_verify(long on);

    // ---- Debugger (zekb_debug.cpp). The statement check made before every
    // statement, the check of a line break, entering the debugger and
    // showing a statement's source line.
    static void Check_debug(zepr_tree* statement);
    static void Check_line_break(zepr_tree* statement);
    static void Debugger(zepr_tree* statement);
    static void Enter_debugger(zepr_tree* statement) { Debugger(statement); }
    static void Trace_line(zepr_tree* statement);
    // The debugger statements (opcodes 179-184, 196-198, 203-212).
    static void Debugger_statement(zepr_tree* statement);
    static void Set_break(zepr_tree* statement);
    static void Cancel_break(zepr_tree* statement);
    static void Cancel_all_breaks(zepr_tree* statement);
    static void Goto_line(zepr_tree* statement);
    // Drops the buffers named name ("*": all but the placeholder); 8009
    // when none matches.
    static void Drop_buffer(const ZEST_String& name);
    static void Show_buffers();
    static void Show_breaks();

    // ---- Inference statements (zekb_depends.cpp): DEPENDS ON / INFER RULE
    // or PROCEDURE (opcode 60) and DATA (opcode 61). 8001 for a rule that
    // is not loaded, 8044 for one that is running.
    static void Depends_on_rule(zepr_tree* statement);
    static void Depends_on_data(zepr_tree* statement);
    // The match handling: the statement's handler, else the running rule's;
    // a mismatch without either ends the running rule (End_running_rule).
    static void Outcome(bool match, zepr_tree* on_match, zepr_tree* on_nomatch);
    // Pushes no_action as the running rule's result, sets its status to 2
    // and throws ZEKBFunctionExit.
    [[noreturn]] static void End_running_rule();

    // ---- Diagnostic listings (zekb_dump.cpp), through zefl_printf.
    static void Dump_stack();
    static void Dump_variables();
    static void Dump_variable(ZEKB_Var_c* var, long level);
    static void Dump_procs();
    static void Print_data(ZEKB_Var_c* var, long with_header, long level);
    static void Dump_variable_cb(ZESB_Element_c& entry);
    static void Dump_proc_cb(ZESB_Element_c& entry);
    // PRINT: evaluates, prints with a header, releases, writes the pending
    // messages.
    static void Examine(zepr_tree* expression);
    // The engine's state (header, stack listing and, unless stack_only, the
    // packages, rules and variables) to file; nothing without a state.
    static void Dump(FILE* file, long stack_only);

    // ---- Interpreter, operators, control statements, declarations, calls
    // and packages. Each handler evaluates its operands through Execute and
    // leaves exactly one value on the operand stack for an expression, none
    // for a statement.
    // a % b, a << b, a >> b, POW(a, b): the result is pushed.
    static void Mod(zepr_tree* node);
    static void Shift_left(zepr_tree* node);
    static void Shift_right(zepr_tree* node);
    static void Power(zepr_tree* node);
    // ABS, LOG, LN, EXP, SQRT of one argument: a float is pushed.
    static void Math_operations(zepr_tree* node);
    // a IN (e1, ...): true or false is pushed; stops at the first match.
    static void In_clause(zepr_tree* node);
    // The texts of the children from index first on, joined into a string
    // temporary that is returned (not pushed).
    static ZEKB_Var_c* Concat(zepr_tree* node, long first);
    static void While_loop(zepr_tree* node);
    static void For_loop(zepr_tree* node);
    static void Switch(zepr_tree* node);
    // IS_INT and the other type tests: true when the value's type is type.
    static void Is_statement(zepr_tree* node, zekb_dt_e type);
    // A declaration (opcode 74) under parent with scope: 8019, 8017, 8045,
    // 8034 and the variable constructor's errors.
    static void Declare_variable(zepr_tree* node, ZEKB_Var_c* parent, zekb_scope_t scope);
    // A TYPEDEF (opcode 72): 8017 and the constructor's 8013.
    static void Declare_typedef(zepr_tree* node, ZEKB_Var_c* parent, zekb_scope_t scope);
    // A rule or procedure call (opcodes 6, 7, 98, 218).
    static void Subroutine(zepr_tree* node);
    // The call of r that Subroutine has prepared (node the call, args the
    // count evaluated actual arguments, on the caller's side; step the
    // stepping state before the call): checks that a frame is left, runs
    // the call in a frame of its own and leaves its result as Subroutine
    // does.
    static void Enter_call(zepr_tree* node, rule* r, zekb_frame_arg_s* args, long count, long step);
    // Carries out the nodes Execute leaves to it; returns the node to carry
    // out next when this one only selects it (IF arms, ?:, a declaration's
    // inner node), else null.
    static zepr_tree* Execute_node(zepr_tree* tree);
    static void Call_external(rule* r, zekb_frame_s& frame);
    // Ends the domain of frame f, the current one (what Dealloc_domain does;
    // inline, src/zekb_exec.h): arguments unbound and their copies
    // released, locals destroyed (Drop_locals), the return value released.
    static void End_domain(zekb_frame_s& f);
    static void Unenter_argument(const zekb_frame_arg_s& a);
    static void Drop_locals(zekb_frame_s& f);
    static void Call_rule(rule* r);
    // The rule a call site's callee node named when the rule table was last
    // as it is now (null when unknown), and keeping that answer.
    static rule* Known_callee(const zepr_tree* callee);
    static void Keep_callee(const zepr_tree* callee, rule* record);
    // Evaluates the actual arguments of a call into args (node->count
    // records, cleared, owned by the caller); on failure the copies made
    // are released and the records cleared.
    static void Process_actual_args(zepr_tree* node, zekb_frame_arg_s* args);
    // Binds each argument of the current frame under its dummy name (no
    // table entry: lookups look at the frame's arguments first).
    static void Process_dummy_args(zepr_tree* node);
    // The full rule name a callee node names: a name leaf, a "package::name"
    // node (opcode 5), or the text of the variable after "*" (opcode 223).
    static void Extract_rule_name(ZEST_String& name, zepr_tree* node);
    // Records a package; 8038 when one of that name is recorded.
    static void Setup_package(const ZEST_String& library, const ZEST_String& package, zekb_package_entry entry);
    // ADD_PACKAGE, ENABLE_PACKAGE and DISABLE_PACKAGE.
    static void Package_support(zepr_tree* node);
    // The package listing (messages 8050, 8062 per package, 8061).
    static void Dump_packages();
    // The intrinsic functions and statements that Execute does not carry
    // out itself (text functions, bit operations, MIN/MAX, ...).
    static void Intrinsic(zepr_tree* node);

    // ---- The call trace (SET TRACE).
    static void Trace(rule* record, long entering);

private:
    static void Build_state(ZEKB_Engine* self);
    static void Release_state();
    static void Declare_predefined();

    friend class ZEKB_RuleParser;
    friend struct zekb::Interpreter_access;
    friend struct zekb::Program_access;
};
