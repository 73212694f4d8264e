// ZEKB_Link: the call record the engine hands to an external procedure of a
// package library. A package library's entry function registers its
// procedures with ZEKB_Engine::Define_linkage under "package::procedure";
// the engine then calls a procedure with a link that names it, counts and
// holds its bound arguments, and receives its result.
//
// A procedure checks its arguments with Check_args, reads them (and, for
// arguments passed by reference, writes them) through Argument and the
// variable interface of zekb_var.h, and hands its result over with
// Set_return: a temporary (ZEKB_Engine::Alloc_tmp_*), a predefined variable
// (ZEKB_Engine::True(), Success(), ...) or a variable. It reports a failure
// by signalling a numbered message and calling ZEKB_Engine::Fatal_error.
#pragma once

#include "zekb_frame.h"

class ZEST_String;
class ZEKB_Var_c;

class ZEKB_Link {
public:
    // No name, no arguments, the result no_action.
    ZEKB_Link();
    ~ZEKB_Link() = default;
    ZEKB_Link(const ZEKB_Link&) = default;
    // Copies the four fields.
    ZEKB_Link& operator=(const ZEKB_Link&) = default;

    void Set_name(ZEST_String* name) { m_name = name; }
    void Set_count(long count) { m_count = count; }
    void Set_arguments(zekb_frame_arg_s* arguments) { m_arguments = arguments; }
    // Stores the result; null stores no_action.
    void Set_return(ZEKB_Var_c* value);

    // The called full name ("package::procedure"); empty when none is set.
    const ZEST_String& Name() const;
    long Arg_count() const { return m_count; }
    ZEKB_Var_c* Return() const { return m_return; }
    // The variable bound to argument i (0 <= i < Arg_count()), positioned
    // as the caller left it. Outside: message 8023 (name, 0, count - 1)
    // and ZEKBRuntimeError 8023.
    ZEKB_Var_c* Argument(long i) const;
    // Nothing when minimum <= Arg_count() <= maximum. Else message 8025
    // (name, minimum) when both limits are equal, 8047 (name, minimum,
    // maximum) otherwise, and ZEKBRuntimeError with that id.
    void Check_args(long minimum, long maximum) const;

private:
    ZEST_String* m_name = nullptr;
    long m_count = 0;
    zekb_frame_arg_s* m_arguments = nullptr;
    ZEKB_Var_c* m_return = nullptr;
};
