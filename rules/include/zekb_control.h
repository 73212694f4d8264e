// The control exceptions of the rule interpreter: BREAK, CONTINUE and RETURN
// of the rule language travel as ZEKBBreak, ZEKBContinue and
// ZEKBFunctionExit. The loops catch the first two, SWITCH catches BREAK and
// the rule call catches RETURN; none of them crosses a rule call. Each carries
// status 0 and signals no message.
#pragma once

#include "zeex_exception.h"

class ZEKBBreak : public ZEEX_Exception {
public:
    ZEKBBreak() : ZEEX_Exception(0) { }
};

class ZEKBContinue : public ZEEX_Exception {
public:
    ZEKBContinue() : ZEEX_Exception(0) { }
};

// RETURN: the returned value lies on top of the operand stack.
class ZEKBFunctionExit : public ZEEX_Exception {
public:
    ZEKBFunctionExit() : ZEEX_Exception(0) { }
};
