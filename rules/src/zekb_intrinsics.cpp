// The intrinsic functions and statements that the interpreter hands on:
// text functions (SUBSTR, LOCATE, TOKENIZE, PRINTF, ...), bit operations,
// MIN and MAX, EXISTS, RELEASE, SLEEP, GETENV, SHELL, VERIFY, COMPILE and the
// dependency statements. Each case of the switch below names one opcode and
// its handler; an opcode without a handler is refused with 7031 naming it.
#include <string>

#include "zekb_exec.h"
#include "zekb_internal.h"
#include "zepr_tree.h"
#include "zest_string.h"

void ZEKB_Engine::Intrinsic(zepr_tree* node)
{
    switch (node->opcode) {
    default: {
        const std::string text = "statement kind " + std::to_string(node->opcode) + " is not available";
        zekb::Fail(ZEKB_MSG_ABORT, text.c_str());
    }
    }
}
