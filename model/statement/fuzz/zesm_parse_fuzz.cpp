// Fuzz target of the statement parser and formatter: the first byte picks
// the goal and the margins, the rest is the statement text. A text that
// parses is formatted and parsed again. Every input must end or fail with a
// numbered message: never crash, hang, overflow the stack or leak.
// ZESM_FUZZ_CHECK asks more of the formatter: "parse" aborts when the
// formatted text does not parse again, "tree" also when it gives another
// tree; its test (ZesmParseFuzz) runs with "parse". Built
// with clang's libFuzzer when clang is installed (model/CMakeLists.txt),
// the parser, the formatter and the grammar tables compiled into it with
// clang's instrumentation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zepr_tree.h"
#include "zesm_sql.h"
#include "zest_string.h"

namespace {

const char* const kGoals[] = {"goal", "kwf_goal", "view_goal", "view_stored_text_goal", "check_goal", "kwf_req_goal"};
const long kMargins[][2] = {{0, 76}, {8, 76}, {0, 0}, {0, 20}};

// What ZESM_FUZZ_CHECK asks: 0 nothing, 1 the formatted text parses, 2 and
// gives the same tree.
int g_check = 0;

// Two trees are the same: opcodes, counts and leaf values.
bool Same(const zepr_tree* a, const zepr_tree* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->IsLeaf() != b->IsLeaf() || a->count != b->count)
        return false;
    if (a->IsLeaf()) {
        switch (a->count) {
        case ZEPR_LEAF_INT: return a->int_value == b->int_value;
        case ZEPR_LEAF_FLOAT: return a->float_value == b->float_value;
        default: return a->string_value->View() == b->string_value->View();
        }
    }
    if (a->opcode != b->opcode)
        return false;
    for (unsigned i = 0; i < a->count; ++i)
        if (!Same(a->Child(i), b->Child(i)))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Messages go nowhere; nothing is read from a terminal.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin))
        std::abort();
    const char* check = std::getenv("ZESM_FUZZ_CHECK");
    g_check = check == nullptr ? 0 : std::string_view(check) == "tree" ? 2 : std::string_view(check) == "parse" ? 1 : 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* goal = kGoals[data[0] % (sizeof kGoals / sizeof kGoals[0])];
    const long* margin = kMargins[(data[0] >> 4) % (sizeof kMargins / sizeof kMargins[0])];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A text holds no zero byte: the statement stops there, as it does for
    // every caller.
    ZESM_Sql sql;
    sql.Statement(ZEST_String(text.substr(0, text.find('\0'))));
    try {
        sql.Parse(ZEST_String(goal));
    } catch (const ZEEX_Exception&) {
        ZEMM_Message::Purge();
        return 0;
    }
    if (sql.Tree() == nullptr)
        return 0;
    zepr_tree* first = nullptr;
    ZEPR_TreeOps::Copy_tree(&first, sql.Tree());
    sql.Format(margin[0], margin[1], 0);
    const std::string formatted(sql.Statement().View());
    bool parsed = true;
    try {
        sql.Parse(ZEST_String(goal));
    } catch (const ZEEX_Exception&) {
        parsed = false;
    }
    if (!parsed && g_check >= 1) {
        std::fprintf(stderr, "the formatted text does not parse from %s:\n%s\n", goal, formatted.c_str());
        std::abort();
    }
    if (parsed && g_check >= 2 && !Same(first, sql.Tree())) {
        std::fprintf(stderr, "the formatted text gives another tree from %s:\n%s\n", goal, formatted.c_str());
        std::abort();
    }
    ZEPR_TreeOps::Release_tree(first);
    ZEMM_Message::Purge();
    return 0;
}
