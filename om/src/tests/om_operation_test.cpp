// Formal and actual parameters, the parameter map's validation, parallel
// operations and the built-in operations, statements and their wrapper,
// parallel procedures.
#include "om_test_env.h"

#include "om_builtin.h"
#include "om_operation.h"
#include "om_parameter.h"
#include "om_script.h"
#include "om_string.h"

namespace {

// Checks the operation model twice over, through its objects and through the rows they leave in
// the database. The fixture registers the parameter and operation classes before it connects. A
// typical test then stores a BuiltInOperation, adds formals to it, fills a statement by formal
// name and asks it for Tcl. Problems surface in two ways, as entries in an ObjectMessageList or as
// a raised message caught by ExpectMessage, and the tests pin down which one applies. Generators
// outlive the fixture in a registry keyed by id, so the fixture records the ids it registers and
// clears them afterwards.
class Operations : public OmTest {
protected:
    void SetUp() override
    {
        OmTest::SetUp();
        registerParameterClasses();
        registerOperationClasses();
        Connect();
    }
    void TearDown() override
    {
        // An empty generator takes the place of the registered one, so the id counts as having
        // none in the next test. The lambdas go before the base class tears its environment down.
        for (long id : generatorIds)
            registerOperationGenerator(id, {});
        OmTest::TearDown();
    }
    // Returns the count as text, as Rows does, so expectations compare with "3" and not 3.
    std::string Count(const std::string& table, const std::string& where = "")
    {
        return Rows("select count(*) from " + table + (where.empty() ? "" : " where " + where));
    }
    // A generator for `id` that writes "run" and every value of the
    // operation's parameters as list elements.
    void Generator(long id, const std::string& tail = "\n")
    {
        // Noted before registering, so TearDown can clear the id. A repeated id is merely cleared
        // twice.
        generatorIds.push_back(id);
        // The lambda copies tail because it runs long after this call has returned.
        registerOperationGenerator(id,
                                   [tail](const ParallelStatement&, const ParallelOperation& op,
                                          const ActualParameterMap& map, ObjectMessageList&) {
                                       std::string text = "run";
                                       FormalParameterList formals;
                                       op.formalParameters(formals);
                                       // The outer loop follows the operation's formals, so values
                                       // come out in formal order whatever order they were added
                                       // in, and several values of one formal stand together. The
                                       // result of contains is dereferenced directly, so the map
                                       // must have an entry for each formal of op.
                                       for (const FormalParameter& f : formals)
                                           for (const ActualParameter& a : *map.contains(f))
                                               text += " " + tclListElement(StringParameter(a).value());
                                       return text + tail;
                                   });
    }
    // A statement of `op` with string values given for the named formals.
    ParallelStatement Statement(const ParallelOperation& op, std::vector<std::pair<std::string, std::string>> values)
    {
        // Giving a name twice adds two values for the same formal, and a name op does not have
        // raises 87. The parameters are stored as they are added, so tests can count their rows
        // right after this returns.
        ParallelStatement s(0);
        s.setOperation(op);
        for (const auto& [name, value] : values) {
            StringParameter p(0);
            p.setFormalParameter(op.formalParameter(name));
            p.setValue(value);
            s.addActualParameter(p);
        }
        return s;
    }
    std::vector<long> generatorIds;
};

// ------------------------------------------------------------ parameters

TEST_F(Operations, StringValuesMustMatchAnAllowedValueExactly)
{
    StringFormalParameter open(0, "mode", "d", 1, 1, 0);
    // No value is ever added to this formal, and without a list of allowed values it takes any
    // text, even an empty one.
    StringFormalParameter any(0, "free", "d", 1, 0, 0);
    BuiltInOperation op("op", "d", 50);
    op.addFormalParameter(open);
    op.addFormalParameter(any);
    // The formal already belongs to op here. Four calls leave three values, in the order they were
    // first added.
    open.addValue("OPEN");
    open.addValue("MOUNT");
    open.addValue("OPEN");  // no second copy
    open.addValue("open");  // differs in case: a value of its own
    StringList values;
    open.values(values);
    EXPECT_EQ(values, (StringList{"OPEN", "MOUNT", "open"}));
    EXPECT_EQ(Count("KTOMString_s"), "3");  // rows and links written at once
    EXPECT_EQ(Count("KTOwnerLinks", "Association_ID_ = 14"), "3");

    struct Case {
        FormalParameter formal;
        std::string value;
        int valid;
    };
    // Neither case nor blanks are adjusted before comparing: "Mount" and "MOUNT " both miss
    // "MOUNT", while "open" passes only because it was added separately. The empty text fails for
    // a formal that has a list.
    for (const Case& c : std::vector<Case>{{open, "OPEN", 1},
                                           {open, "open", 1},
                                           {open, "Mount", 0},
                                           {open, "MOUNT ", 0},
                                           {open, "", 0},
                                           {any, "", 1},
                                           {any, "x y {z", 1}}) {
        StringParameter p(0);
        p.setFormalParameter(c.formal);
        p.setValue(c.value);
        ObjectMessageList messages;
        EXPECT_EQ(p.validate(messages), c.valid) << "'" << c.value << "'";
        // ASSERT stops the test on a wrong count, because messages[0] is read next.
        ASSERT_EQ(messages.size(), c.valid ? 0u : 1u);
        if (!c.valid) {
            EXPECT_EQ(messages[0].message().id(), 100);
            EXPECT_EQ(messages[0].object(), p);
        }
    }
}

// The verdict comes from the type number in the ObjectID. The test stores no object with sequence
// number 4, so the referenced object need not exist.
TEST_F(Operations, ObjectValuesAcceptTheClassAndItsSubclassesOnly)
{
    struct Case {
        long accepted;
        ObjectID object;
        int valid;
    };
    for (const Case& c : std::vector<Case>{{20, ObjectID(21, 4), 1},  // a repeated schedule is a schedule
                                           {20, ObjectID(23, 4), 1},
                                           {21, ObjectID(21, 4), 1},
                                           {21, ObjectID(20, 4), 0},  // the parent class
                                           {21, ObjectID(23, 4), 0},  // a sibling
                                           {18, ObjectID(11, 4), 0}}) {
        ObjectFormalParameter formal(0, "object", "d", c.accepted, 1, 1, 0);
        ObjectParameter p(0);
        p.setFormalParameter(formal);
        ObjectIDList target;
        target.append(c.object);
        // The object list is set straight on the rep, which is why the handle's rep has to be cast
        // to the object parameter's own class first.
        static_cast<ObjectParameterRep*>(p.rep())->object_.set(target);
        ObjectMessageList messages;
        EXPECT_EQ(p.validate(messages), c.valid) << c.accepted << " " << c.object.objectType_;
        ASSERT_EQ(messages.size(), c.valid ? 0u : 1u);
        if (!c.valid) {
            EXPECT_EQ(messages[0].message().id(), 99);
        }
    }
    // A parameter holding no object at all is not a validation failure to be listed: validate
    // raises 87. Asking a parameter for a formal it was never given raises 87 as well.
    ObjectFormalParameter schedules(0, "o", "d", 20, 1, 1, 0);
    ObjectParameter empty(0);
    empty.setFormalParameter(schedules);
    ObjectMessageList messages;
    ExpectMessage(87, [&] { empty.validate(messages); });
    ExpectMessage(87, [&] { StringParameter(0).formalParameter(); });
}

TEST_F(Operations, NumberBoundsAreInclusiveAndAMismatchedFormalClassRaises88)
{
    NumberFormalParameter range(0, "n", "d", -2, 5, 1, 1, 0);
    // The lower bound 5 lies above the upper bound 1, which the constructor accepts. No number can
    // then pass: 3 is below 5, and 5 is above 1.
    NumberFormalParameter inverted(0, "m", "d", 5, 1, 1, 1, 0);
    for (auto [formal, value, valid] : std::vector<std::tuple<FormalParameter, long, int>>{
             {range, -2, 1}, {range, 5, 1}, {range, -3, 0}, {range, 6, 0}, {inverted, 3, 0}, {inverted, 5, 0}}) {
        NumberParameter p(value);
        p.setFormalParameter(formal);
        ObjectMessageList messages;
        EXPECT_EQ(p.validate(messages), valid) << value;
        EXPECT_EQ(messages.size(), valid ? 0u : 1u);
    }
    ObjectFormalParameter objects(0, "o", "d", 20, 1, 1, 0);
    StringParameter text(0);
    text.setFormalParameter(objects);
    ObjectMessageList messages;
    // The mismatch is raised and not reported, so the message list must still be empty afterwards.
    ExpectMessage(88, [&] { text.validate(messages); });
    EXPECT_TRUE(messages.empty());
}

TEST_F(Operations, AStoredParameterReadsBackWithItsClassAndColumns)
{
    NumberFormalParameter number(0, "size", "bytes", 0, 2147483647, 1, 0, 3);
    BuiltInOperation op("op", "d", 50);
    op.addFormalParameter(number);
    // Without clearing the cache the formals could come from the objects already in memory, and
    // the test would not show that the columns were read back.
    ObjectCache::instance().clear();
    FormalParameterList formals;
    // Goes from the bare ID through a general handle, so the formal's class has to come from the
    // stored data.
    ParallelOperation(NamedObject(op.objectID())).formalParameters(formals);
    ASSERT_EQ(formals.size(), 1u);
    // Converting the general handle checks the stored class: a number formal converts here, and
    // the string conversion at the end raises 88.
    NumberFormalParameter loaded(formals[0]);
    EXPECT_EQ(loaded.parameterName(), "size");
    EXPECT_EQ(loaded.description(), "bytes");
    EXPECT_EQ(loaded.uBound(), 2147483647);
    EXPECT_EQ(loaded.isScalar(), 1);
    EXPECT_EQ(loaded.isMandatory(), 0);
    // Braces are needed. With parentheses the statement would parse as the declaration of an array
    // named formals, and nothing would be converted.
    ExpectMessage(88, [&] { StringFormalParameter{formals[0]}; });
}

TEST_F(Operations, TheMapReportsMissingAndSurplusValuesInFormalParameterOrder)
{
    BuiltInOperation op("op", "d", 50);
    StringFormalParameter first(0, "first", "d", 1, 1, 0);
    StringFormalParameter second(0, "second", "d", 1, 0, 0);
    StringFormalParameter third(0, "third", "d", 1, 1, 0);
    for (const FormalParameter& f : {FormalParameter(first), FormalParameter(second), FormalParameter(third)})
        op.addFormalParameter(f);
    // The operation was given a converted copy of this handle, yet the value added here counts for
    // it too, since both refer to the same formal.
    second.addValue("A");
    // first is mandatory and has no value (95); second is scalar and gets two
    // values (145), of which "B" is not allowed (100); third accepts any text.
    ParallelStatement s = Statement(op, {{"third", "x"}, {"second", "A"}, {"second", "B"}});
    ObjectMessageList messages;
    std::ostringstream out;
    // With problems in the parameter map nothing is written, not even the catch wrapper. A missing
    // generator behaves differently and leaves an empty wrapper.
    s.writeTcl(out, messages, 1);
    EXPECT_EQ(out.str(), "");
    std::vector<long> ids;
    for (const ObjectMessage& m : messages)
        ids.push_back(m.message().id());
    // The values were added as third, second, second, but the messages follow the formals: 95 for
    // first, then 145 and 100 for second, where the count is reported before the content. Nothing
    // is reported for third.
    EXPECT_EQ(ids, (std::vector<long>{95, 145, 100}));
    // A missing value has no parameter to point at, so the message names the statement.
    EXPECT_EQ(messages[0].object(), s);
    EXPECT_NE(messages[0].message().text().find("first"), std::string::npos);
    EXPECT_NE(messages[1].message().text().find("second"), std::string::npos);
}

// ------------------------------------------------------------ operations

TEST_F(Operations, NamesAreUniqueAcrossTheSharedTableAndLookupsAreExact)
{
    ParallelProcedure procedure("Backup", 0);
    // Puts the name into the table that built-in operations share, where the BuiltInOperation
    // constructor looks for it.
    procedure.insertRow();
    ExpectMessage(90, [] { BuiltInOperation("Backup", "d", 50); });
    // The refused creation must not leave a row behind, so the procedure's row is still the only
    // one.
    EXPECT_EQ(Count("KTParallelOperation_s"), "1");
    // Two stored duplicates do not let a third in.
    Rows("insert into KTParallelOperation_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_, "
         "ParallelOperation_name_) values (900, 16, 'Backup')");
    ASSERT_EQ(Count("KTParallelOperation_s"), "2");
    ExpectMessage(90, [] { BuiltInOperation("Backup", "d", 50); });

    // With two rows of this name the lookup yields the procedure and not the inserted number 900.
    EXPECT_EQ(ParallelOperation("Backup").objectID(), procedure.objectID());
    ExpectMessage(87, [] { ParallelOperation("backup"); });

    // Formal names, unlike operation names, may repeat within an operation. Lookup by name then
    // gives the one added first.
    BuiltInOperation op("op", "d", 50);
    StringFormalParameter a(0, "name", "first", 1, 0, 0);
    StringFormalParameter b(0, "name", "second", 1, 0, 0);
    op.addFormalParameter(a);
    op.addFormalParameter(b);
    EXPECT_EQ(op.formalParameter("name").description(), "first");
    ExpectMessage(87, [&] { op.formalParameter("Name"); });
    ExpectMessage(87, [&] { op.formalParameter(""); });
}

TEST_F(Operations, FirstCreationMakesSixteenOperationsAndTheSecondNone)
{
    // The second call must find the stored operations and add neither operations nor formals, so
    // the counts after it equal those before.
    BuiltInOperation::createBuiltIns();
    EXPECT_EQ(Count("KTParallelOperation_s", "NamedObject_ID_objectType_ = 33"), "16");
    EXPECT_EQ(Count("KTFormalParameter_s"), "59");
    // One owner link for each of the 59 formals, so none is stored without its operation.
    EXPECT_EQ(Count("KTOwnerLinks", "Association_ID_ = 11"), "59");
    BuiltInOperation::createBuiltIns();
    EXPECT_EQ(Count("KTParallelOperation_s"), "16");
    EXPECT_EQ(Count("KTFormalParameter_s"), "59");

    BuiltInOperation startup(7);
    EXPECT_EQ(startup.name(), "Startup Database");
    StringList modes;
    // The allowed values come back in a fixed order, not sorted by name.
    StringFormalParameter(startup.formalParameter("StartMode")).values(modes);
    EXPECT_EQ(modes, (StringList{"NOMOUNT", "MOUNT", "OPEN", "RECOVER", "EXCLUSIVE"}));
    NumberFormalParameter release(BuiltInOperation(100).formalParameter("Release"));
    EXPECT_EQ(release.lBound(), -2147483647);
    EXPECT_EQ(ObjectFormalParameter(BuiltInOperation(6).formalParameter("Products")).fPOT(), 18);
    // Number 14 is not in the created set, so looking it up raises 87.
    ExpectMessage(87, [] { BuiltInOperation(14); });
}

TEST_F(Operations, AnIncompleteSetIsCompletedAndSimplifiedModeOnlyHidesTheListing)
{
    // The constructor stores the operation at once, so the temporary object leaves a row with
    // number 9 behind.
    BuiltInOperation("Expand Tablespace", "an earlier partial start", 9);
    Settings("DPK_SIMPLIFIED = TRUE");
    BuiltInOperationList listed;
    BuiltInOperation::all(listed);
    EXPECT_TRUE(listed.empty());  // the listing hides 9, but 9 counts as stored
    BuiltInOperation::createBuiltIns();
    // Fifteen operations are added to the stored one. Had the hidden 9 been taken for missing,
    // there would be two rows with that number.
    EXPECT_EQ(Count("KTParallelOperation_s"), "16");
    EXPECT_EQ(Count("KTParallelOperation_s", "BuiltInOperation_builtInID_ = 9"), "1");
    // A full set has 59 formals, so operation 9 normally brings four. The existing row is left as
    // it was and does not gain them.
    EXPECT_EQ(Count("KTFormalParameter_s"), "55");  // the stored 9 keeps its own (none)

    listed.clear();
    BuiltInOperation::all(listed);
    EXPECT_EQ(listed.size(), 15u);
    for (const BuiltInOperation& op : listed)
        EXPECT_NE(op.builtInID(), 9);
    // Lookup by number ignores simplified mode, and the old description shows that the stored row
    // was not overwritten.
    EXPECT_EQ(BuiltInOperation(9).description(), "an earlier partial start");
    // The setting takes effect on the next listing without reconnecting, and 9 appears again.
    Settings("DPK_SIMPLIFIED = FALSE");
    listed.clear();
    BuiltInOperation::all(listed);
    EXPECT_EQ(listed.size(), 16u);
}

// ------------------------------------------------------------ statements

TEST_F(Operations, TheWrapperEndsTheBodyWithALineEnd)
{
    BuiltInOperation op("op", "d", 50);
    op.addFormalParameter(StringFormalParameter(0, "file", "d", 1, 1, 0));
    Generator(50, "");  // a body without a final line end
    ParallelStatement s = Statement(op, {{"file", "a b$[c]"}});
    // On success generateTcl replaces the text it is given, so "old text" must not survive. On
    // failure it appends instead.
    std::string out = "old text";
    EXPECT_EQ(static_cast<ParallelStatementRep*>(s.rep())->generateTcl(out), 1);
    // The generator returned "run {a b$[c]}" without a line end and the wrapper supplied one, so
    // the closing brace starts its own line. The braces around the value keep Tcl from
    // substituting $ and [c].
    EXPECT_EQ(out,
              "set statementResult [catch {\n"
              "run {a b$[c]}\n"
              "} statementResultString]\n"
              "if {$statementResult} {\n"
              "puts $statementResultString\n"
              "error $statementResultString\n"
              "}\n");
    ObjectMessageList messages;
    std::ostringstream noRaise;
    // The last argument decides whether the wrapper raises the error again. With 0 the error line
    // is left out.
    s.writeTcl(noRaise, messages, 0);
    EXPECT_EQ(noRaise.str().find("error "), std::string::npos);
}

TEST_F(Operations, AnOperationWithoutGeneratorKeepsTheWrapperButFails)
{
    // No generator is registered for 14 in this test, and the operation has no formals, so the
    // missing generator is the only possible problem.
    BuiltInOperation op("op", "d", 14);
    ParallelStatement s = Statement(op, {});
    ObjectMessageList messages;
    std::ostringstream out;
    s.writeTcl(out, messages, 1);
    EXPECT_EQ(out.str(),
              "set statementResult [catch {\n} statementResultString]\nif {$statementResult} {\n"
              "puts $statementResultString\nerror $statementResultString\n}\n");
    // The message points at the operation, not at the statement that uses it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message().id(), 270);
    EXPECT_EQ(messages[0].object(), op);

    // On failure the problem texts are appended after what the string already held, each followed
    // by three blanks, and the result is 0.
    std::string text = "before:";
    EXPECT_EQ(static_cast<ParallelStatementRep*>(s.rep())->generateTcl(text), 0);
    EXPECT_EQ(text, "before:" + OMMessage(messages[0].message()).text() + "   ");
}

TEST_F(Operations, GeneratingJoinsEveryProblemTextWithThreeBlanks)
{
    BuiltInOperation op("op", "d", 50);
    op.addFormalParameter(StringFormalParameter(0, "a", "d", 1, 1, 0));
    op.addFormalParameter(StringFormalParameter(0, "b", "d", 1, 1, 0));
    // A generator is registered, so the two missing mandatory values are the only problems.
    Generator(50);
    ParallelStatement s = Statement(op, {});
    std::string text;
    EXPECT_EQ(static_cast<ParallelStatementRep*>(s.rep())->generateTcl(text), 0);
    // The expected text is built from the same message 95, with the formal's name as its argument,
    // so the test does not depend on the wording.
    OMMessage a(95L), b(95L);
    a.addArgument("a");
    b.addArgument("b");
    EXPECT_EQ(text, a.text() + "   " + b.text() + "   ");

    // A statement without an operation cannot be generated at all, so this raises 87 and does not
    // return 0 with a text.
    ParallelStatement none(0);
    ExpectMessage(87, [&] { none.operation(); });
    std::string untouched;
    ExpectMessage(87, [&] { static_cast<ParallelStatementRep*>(none.rep())->generateTcl(untouched); });
}

TEST_F(Operations, ANewStatementIsStoredAtOnceAndRemovingAParameterDeletesIt)
{
    ParallelStatement s(0);
    EXPECT_EQ(s.position(), -1);
    EXPECT_EQ(s.continueFlag(), 0);
    EXPECT_EQ(Rows("select ParallelStatement_position_, ParallelStatement_continue_ from KTParallelStatement_s"),
              "-1|0");
    // Both statements have position -1, so neither sorts before the other.
    ParallelStatement t(0);
    EXPECT_FALSE(s < t);
    EXPECT_FALSE(t < s);

    BuiltInOperation op("op", "d", 50);
    // The formal is neither scalar nor mandatory, so it may hold two values, or none once they are
    // removed.
    op.addFormalParameter(StringFormalParameter(0, "a", "d", 0, 0, 0));
    ParallelStatement u = Statement(op, {{"a", "1"}, {"a", "2"}});
    EXPECT_EQ(Count("KTActualParameter_s"), "2");
    ActualParameterList params;
    u.actualParameters(params);
    u.removeActualParameter(params[0]);
    EXPECT_EQ(Count("KTActualParameter_s"), "1");
    // Setting an empty list deletes the remaining parameter's row too, not just its link to the
    // statement.
    u.setActualParameters({});
    EXPECT_EQ(Count("KTActualParameter_s"), "0");
}

TEST_F(Operations, AProcedureWritesItsStatementsInPositionOrder)
{
    BuiltInOperation op("op", "d", 50);
    op.addFormalParameter(StringFormalParameter(0, "v", "d", 1, 1, 0));
    Generator(50);
    ParallelProcedure procedure("proc", 0);
    procedure.insertRow();
    // Added as 3, 1, 2, so output in the order of adding would fail the comparison.
    for (auto [position, value] : std::vector<std::pair<long, std::string>>{{3, "three"}, {1, "one"}, {2, "two"}}) {
        ParallelStatement s = Statement(op, {{"v", value}});
        s.setPosition(position);
        procedure.addStatement(s);
    }
    // A procedure is an operation too, so a statement can run it. It has no formals here and the
    // test registers no generator for it.
    ParallelStatement outer = Statement(procedure, {});
    std::string text;
    ASSERT_EQ(static_cast<ParallelStatementRep*>(outer.rep())->generateTcl(text), 1) << text;
    auto wrap = [](const std::string& body) {
        return "set statementResult [catch {\n" + body +
            "} statementResultString]\nif {$statementResult} {\nputs $statementResultString\n"
            "error $statementResultString\n}\n";
    };
    // Each inner statement keeps its own wrapper and is followed by an extra line end, which
    // leaves a blank line. A failing inner statement raises its error again, so the outer catch
    // sees it.
    EXPECT_EQ(text, wrap(wrap("run one\n") + "\n" + wrap("run two\n") + "\n" + wrap("run three\n") + "\n"));

    ParallelProcedure empty("empty", 0);
    empty.insertRow();
    text.clear();
    // The temporary statement lives until the end of the full expression, so its rep is still
    // valid during the call. A procedure without statements succeeds with an empty body, unlike an
    // operation without a generator.
    EXPECT_EQ(static_cast<ParallelStatementRep*>(Statement(empty, {}).rep())->generateTcl(text), 1);
    EXPECT_EQ(text, wrap(""));
}

}  // namespace
