// The command-line wrapper: help, refusals as numbered messages, decimal
// numbers, ordered options and sub-commands.
#include "zecl_command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// An empty status stands for a parse that succeeded, so the program goes on; a set one is the exit
// status to end with.
struct Result {
    std::optional<int> status;
    std::string out, err;
};

// A program with every kind of argument: "demo [-v] [--name TEXT] [--count N] [--step T]... FILE [REST...]".
struct Demo {
    bool verbose = false;
    std::string name = "unset", file;
    // Outside the accepted 1..500, so no accepted --count can leave this value behind.
    long count = -1;
    std::vector<std::string> rest, events;
    // Refusals carry the code DEMO-1 and status 3; with no report function given, Parse writes
    // them to the error stream. The line keeps pointers to the members above and callbacks holding
    // this, so a Demo must stay where it was made.
    zecl::CommandLine line{"demo", "Does a demonstration.", {"DEMO-1", 3}};

    Demo()
    {
        // Positionals fill in the order they are added: FILE takes the first free word and REST
        // what is left.
        line.Flag("-v,--verbose", &verbose, "say more")
            .Option("--name", &name, "a name", "NAME")
            .Number("--count", &count, 1, 500, "how many")
            .Each(
                "--step", [this](const std::string& v) { return Event("step " + v); }, "a step")
            .Each(
                "--set", [this](const std::string& v) { return Event("set " + v); }, "a value of the step")
            .Positional("FILE", &file, "the file")
            .Rest("REST", &rest, "more words")
            .Footer("Exit status: 0, or 3 for a wrong call.");
    }
    // Called by Each for one value at a time. An empty answer accepts the value; any other text
    // becomes the refusal's detail.
    std::string Event(const std::string& what)
    {
        if (what == "set bad")
            return "bad is no value";
        // Looking at the front is enough: a set is refused while the list is empty, so the first
        // entry kept is a step. "--set a=1" as the first option finds no events and is refused.
        if (what.starts_with("set") && (events.empty() || !events.front().starts_with("step")))
            return "--set comes after a --step";
        events.push_back(what);
        return {};
    }
    Result Run(std::vector<const char*> args)
    {
        // Parsing starts after argv[0], so without a program name in front the first real argument
        // would be skipped.
        args.insert(args.begin(), "demo");
        std::ostringstream out, err;
        Result r;
        r.status = line.Parse(static_cast<int>(args.size()), args.data(), out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
};

TEST(CommandLine, HelpIsWrittenToTheOutputWithStatusZero)
{
    for (const char* flag : {"--help", "-h"}) {
        // A new Demo for each call, since events and rest would otherwise carry over. Help gives
        // status 0 although the required FILE is missing here.
        Demo d;
        const Result r = d.Run({flag});
        ASSERT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, "");
        for (const char* part : {"Does a demonstration.", "demo", "--verbose", "--count", "FILE", "Exit status"})
            EXPECT_NE(r.out.find(part), std::string::npos) << part << " in\n" << r.out;
    }
}

TEST(CommandLine, ValuesAreBoundAndTheProgramGoesOn)
{
    Demo d;
    // The second --name stands between the positionals without disturbing them: in.txt goes to
    // FILE, a and b to REST. Read as octal, 010 would give 8.
    const Result r = d.Run({"-v", "--name", "first", "--count=010", "in.txt", "--name", "second", "a", "b"});
    ASSERT_FALSE(r.status.has_value()) << r.err;
    EXPECT_TRUE(d.verbose);
    EXPECT_EQ(d.name, "second");  // the last value holds
    EXPECT_EQ(d.count, 10);  // decimal, not octal
    EXPECT_EQ(d.file, "in.txt");
    EXPECT_EQ(d.rest, (std::vector<std::string>{"a", "b"}));
    // "./-name" is how a positional beginning with "-" is given.
    Demo e;
    ASSERT_FALSE(e.Run({"./-odd"}).status.has_value());
    EXPECT_EQ(e.file, "./-odd");
}

TEST(CommandLine, OrderedOptionsSeeTheCommandLineOrder)
{
    Demo d;
    // Each triggers its callback as an occurrence is parsed. Run after parsing, option by option,
    // both steps would come before both sets.
    ASSERT_FALSE(d.Run({"--step", "1", "--set", "a=1", "f", "--step", "2", "--set", "b=2"}).status.has_value());
    EXPECT_EQ(d.events, (std::vector<std::string>{"step 1", "set a=1", "step 2", "set b=2"}));
}

TEST(CommandLine, AWrongCallIsRefusedWithTheNumberedMessage)
{
    // The detail is a part of the message to look for. The twenty-digit count fails on its length,
    // over 18 characters, before any conversion that could overflow. With no arguments there is no
    // wrong word to name, so the missing FILE is reported; with only --bogus, the unknown option
    // replaces that message.
    const struct {
        std::vector<const char*> args;
        std::string detail;
    } cases[] = {
        {{}, "FILE is required"},
        {{"f", "--bogus"}, "--bogus"},
        {{"-x", "f"}, "-x"},
        {{"--name"}, "--name"},
        {{"--name", "", "f"}, "must not be empty"},
        {{""}, "must not be empty"},
        {{"--count", "0x10", "f"}, "no whole decimal number"},
        {{"--count", "-5", "f"}, "-5"},
        {{"--count", "+5", "f"}, "no whole decimal number"},
        {{"--count", "501", "f"}, "not between 1 and 500"},
        {{"--count", "99999999999999999999", "f"}, "no whole decimal number"},
        {{"--set", "a=1", "f"}, "--set comes after a --step"},
        {{"--step", "1", "--set", "bad", "f"}, "bad is no value"},
        {{"-v=yes", "f"}, "not expected"},
        // A word no option takes is named even where an argument is missing too.
        {{"--bogus"}, "not expected: --bogus"},
        {{"-q"}, "not expected: -q"},
        {{"--name", "x", "--nonsense=1"}, "not expected: --nonsense=1"},
    };
    for (const auto& c : cases) {
        Demo d;
        const Result r = d.Run(c.args);
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(" '") + a + "'";
        ASSERT_EQ(r.status, 3) << shown;
        EXPECT_EQ(r.out, "") << shown;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(r.err.rfind("DEMO-1: demo: ", 0), 0u) << shown << ": " << r.err;
        EXPECT_NE(r.err.find(c.detail), std::string::npos) << shown << ": " << r.err;
        EXPECT_NE(r.err.find("demo --help"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, AProgramMayWriteItsOwnRefusal)
{
    std::string detail;
    // With a report function set, Parse passes it the bare detail, without code, program name or
    // usage hint, and still returns the status, here 1.
    zecl::CommandLine line("own", "Own messages.", {"", 1, [&](const std::string& d) { detail = d; }});
    std::string file;
    line.Positional("FILE", &file, "a file");
    std::ostringstream out, err;
    const char* args[] = {"own", "a", "b"};
    EXPECT_EQ(line.Parse(3, args, out, err), 1);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(detail.find("b"), std::string::npos) << detail;
}

TEST(CommandLine, SubCommandsTakeTheirOwnArgumentsAndTheParentsOptions)
{
    std::string schema = "SYSTEM", db, script, user;
    zecl::CommandLine line("adm", "Administers.", {"ADM-1"});
    line.Option("--schema", &schema, "the schema", "NAME").RequireCommand();
    // The reference stays good when the next command is added, because the parent owns each one
    // through its own pointer.
    zecl::CommandLine& run = line.Command("run", "runs a script");
    run.Positional("DB", &db, "database").Positional("SCRIPT", &script, "script");
    zecl::CommandLine& drop = line.Command("drop", "drops a user");
    drop.Positional("DB", &db, "database").Positional("USER", &user, "user");

    auto parse = [&](std::vector<const char*> args, std::string* err = nullptr) {
        args.insert(args.begin(), "adm");
        std::ostringstream o, e;
        const auto status = line.Parse(static_cast<int>(args.size()), args.data(), o, e);
        // Refusals go to the error stream and help to the output, so joining them lets one text
        // serve both checks.
        if (err)
            *err = e.str() + o.str();
        return status;
    };
    // --schema belongs to the parent but is given after run's own words; the fallthrough set in
    // the constructor hands it up.
    ASSERT_FALSE(parse({"run", "x.db", "s.sql", "--schema", "OE"}).has_value());
    EXPECT_TRUE(run.Chosen());
    EXPECT_FALSE(drop.Chosen());
    EXPECT_EQ(schema, "OE");
    EXPECT_EQ(script, "s.sql");

    std::string text;
    EXPECT_EQ(parse({"run", "--help"}, &text), 0);
    EXPECT_NE(text.find("SCRIPT"), std::string::npos) << text;
    for (const auto& wrong :
         std::vector<std::vector<const char*>>{{}, {"walk"}, {"run", "x.db"}, {"drop", "a", "b", "c"}}) {
        EXPECT_EQ(parse(wrong, &text), 2);
        EXPECT_EQ(text.rfind("ADM-1: adm", 0), 0u) << text;
    }
    // A word that names no sub-command is named as such, also after the
    // parent's option and its value; a missing one is said as missing.
    EXPECT_EQ(parse({"walk", "x.db"}, &text), 2);
    EXPECT_NE(text.find("unknown subcommand walk"), std::string::npos) << text;
    // The search for a wrong word must skip OE as the value of --schema; otherwise OE would be
    // named as the unknown subcommand.
    EXPECT_EQ(parse({"--schema", "OE", "walk"}, &text), 2);
    EXPECT_NE(text.find("unknown subcommand walk"), std::string::npos) << text;
    // Here no word is wrong, so the parser's own message about the missing subcommand is kept.
    EXPECT_EQ(parse({"--schema", "OE"}, &text), 2);
    EXPECT_NE(text.find("subcommand is required"), std::string::npos) << text;
}

}  // namespace
