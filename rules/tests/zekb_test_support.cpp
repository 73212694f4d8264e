// Helpers of the rule engine's tests.
#include "zekb_msgids.h"
#include "zekb_state.h"
#include "zekb_test_support.h"

#include <cstdio>
#include <cstdlib>

namespace zekb_test {

// Remembers the old value before changing anything. m_had keeps a variable that was unset apart
// from one that was set to an empty text, so the destructor can restore either state.
Setting::Setting(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        m_had = true;
        // Copied into a string at once, because the buffer getenv returns may change with the
        // setenv or unsetenv below.
        m_old = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

Setting::~Setting()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

void EngineTest::SetUp()
{
    // Clears messages left from before the test, so that TearDown counts only those of this test.
    ZEMM_Message::Purge();
    m_engine = new ZEKB_Engine;
}

void EngineTest::TearDown()
{
    // Deleted before the checks, so they also cover what the engine's destructor does.
    delete m_engine;
    EXPECT_EQ(ZEKB_Engine::Running_count(), 0);
    EXPECT_EQ(ZEMM_Message::Count(), 0) << "pending: "
                                        << (ZEMM_Message::Count() ? ZEMM_Message::Pending(0)->Message().Text() : "");
    // Runs even when the check above failed, which keeps one test's messages from failing the
    // next.
    ZEMM_Message::Purge();
}

long Status_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ZEEX_Exception& e) {
        return e.Status();
    }
    return 0;
}

void Expect_error(const std::function<void()>& f, long id, std::initializer_list<const char*> args)
{
    long status = 0;
    bool runtime = false;
    try {
        f();
    } catch (const ZEKBRuntimeError& e) {
        // Records that the narrower type was raised. Another ZEEX_Exception still gives its status
        // for the failure text but leaves this false.
        runtime = true;
        status = e.Status();
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    EXPECT_TRUE(runtime) << "expected ZEKBRuntimeError " << id << ", got status " << status;
    EXPECT_EQ(status, id);
    const long count = ZEMM_Message::Count();
    // ASSERT returns from this helper only, not from the calling test. Nothing is pending at that
    // point, so the skipped purge does not matter.
    ASSERT_GT(count, 0) << "no message pending for " << id;
    ZEMM_Message* m = ZEMM_Message::Pending(count - 1);
    // The note naming the rule a failure arose in follows the failure's own
    // message: the failure's is the one checked.
    if (m->Id() == ZEKB_MSG_FAILURE_IN_RULE && id != ZEKB_MSG_FAILURE_IN_RULE && count > 1)
        m = ZEMM_Message::Pending(count - 2);
    EXPECT_EQ(m->Id(), id);
    EXPECT_EQ(m->ArgCount(), static_cast<int>(args.size())) << m->Message().Text();
    int i = 0;
    for (const char* a : args) {
        EXPECT_STREQ(m->Arg(i).Text(), a) << "argument " << i + 1 << " of " << id;
        ++i;
    }
    ZEMM_Message::Purge();
}

std::string Shape(const zepr_tree* tree)
{
    // A missing child or statement prints as "null", so callers may pass an absent tree.
    if (!tree)
        return "null";
    // Has to come before the child loop: in a leaf, count holds the kind of value and not a number
    // of children. The statement x = 1 comes out as 100(89('x'),1).
    if (tree->IsLeaf()) {
        char buffer[64];
        switch (tree->count) {
        case ZEPR_LEAF_INT: return std::to_string(tree->int_value);
        case ZEPR_LEAF_FLOAT: std::snprintf(buffer, sizeof(buffer), "%gf", tree->float_value); return buffer;
        case ZEPR_LEAF_STRING: return "'" + std::string(tree->string_value->Text()) + "'";
        default: return "?";
        }
    }
    std::string s = std::to_string(tree->opcode) + "(";
    for (unsigned i = 0; i < tree->count; ++i) {
        if (i)
            s += ",";
        s += Shape(tree->Child(i));
    }
    return s + ")";
}

namespace {

// Turns each tree into text during the callback, so no pointer to the tree is kept after the
// parser moves on.
void Collect(void* data, zepr_tree* tree)
{
    static_cast<std::vector<std::string>*>(data)->push_back(Shape(tree));
}

}  // namespace

std::vector<std::string> Shapes(const char* text, bool optimize)
{
    std::vector<std::string> shapes;
    // The optimize setting is global, so it is put back both on the normal way out and when
    // parsing raises; the bare throw keeps the exception's own type.
    const long saved = zekb::g_state.m_optimize_source;
    zekb::g_state.m_optimize_source = optimize ? 1 : 0;
    try {
        ZEKB_RuleParser parser(ZEPR_SRC_BUFFER);
        Engine_access::Setup_grammar(parser);
        parser.Input_buffer(ZEST_String(text));
        parser.Interp_cb(Collect);
        // Hands the vector to Collect, which receives it as its data argument.
        parser.Data(&shapes);
        parser.Parse();
    } catch (...) {
        zekb::g_state.m_optimize_source = saved;
        throw;
    }
    zekb::g_state.m_optimize_source = saved;
    return shapes;
}

void Run(const char* text)
{
    ZEKB_Engine::Execute_buffer(ZEST_String(text));
}

ZEKB_Var_c* Global(const char* name, zekb_dt_e t, long n)
{
    return ZEKB_Engine::Alloc_var(nullptr, ZEST_String(name), ZEKB_SCOPE_GLOBAL, t, n);
}

}  // namespace zekb_test
