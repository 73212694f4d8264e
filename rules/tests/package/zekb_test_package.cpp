// A package library built only for the rule engine's tests: the entry
// function "testpkg" registers a few external procedures that exercise the
// call protocol (argument counts, reading and writing arguments, results,
// failures). Loaded by the tests with ADD_PACKAGE('testpkg', 'zekbtestpkg').
#include "zekb_engine.h"
#include "zekb_link.h"
#include "zemm_message.h"
#include "zest_string.h"

namespace {

// testpkg::count(...): the number of arguments.
void Count(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(link.Arg_count()));
}

// testpkg::poke(a): a takes 42 (a text takes "poked"); no result.
void Poke(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    ZEKB_Var_c* a = link.Argument(0);
    if (a->Is_string())
        a->Set(ZEST_String("poked"));
    else
        a->Set(42L);
}

// testpkg::range(a [, b [, c]]): the sum of its one to three arguments.
void Range(ZEKB_Link& link)
{
    link.Check_args(1, 3);
    double sum = 0;
    for (long i = 0; i < link.Arg_count(); ++i)
        sum += link.Argument(i)->Float();
    link.Set_return(ZEKB_Engine::Alloc_tmp_float(sum));
}

// testpkg::sixth(...): argument 5, whatever the count.
void Sixth(ZEKB_Link& link)
{
    link.Set_return(link.Argument(5));
}

// testpkg::fail(text): message 7031 with the text, then a run-time error.
void Fail(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    ZEST_String buffer;
    ZEMM_Message* m = ZEMM_Message::NewMessage(7031);
    m->AddArg(link.Argument(0)->String(buffer));
    ZEKB_Engine::Fatal_error(m->Signal());
}

// testpkg::truth(): the predefined true.
void Truth(ZEKB_Link& link)
{
    link.Set_return(ZEKB_Engine::True());
}

// testpkg::run(text): runs rule text through the engine.
void Run(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    ZEST_String buffer;
    ZEKB_Engine::Execute_buffer(link.Argument(0)->String(buffer));
}

}  // namespace

// The entry function, exported under the package's name. It may run more
// than once: Define_linkage ignores names already registered.
extern "C" void testpkg()
{
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::count"), Count);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::poke"), Poke);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::range"), Range);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::sixth"), Sixth);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::fail"), Fail);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::truth"), Truth);
    ZEKB_Engine::Define_linkage(ZEST_String("testpkg::run"), Run);
    ZEKB_Var_c* enabled = ZEKB_Engine::Declare(ZEST_String("testpkg_enabled"), 0L, ZEKB_SCOPE_GLOBAL);
    enabled->Set(enabled->Int() + 1);
}
