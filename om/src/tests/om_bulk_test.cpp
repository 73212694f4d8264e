// Bulk reads of rows and links: the objects and link lists they enter in the
// cache are the ones the per-object reads give, rows changed or deleted by
// another session included, and reading them afterwards needs no statement.
#include "om_model_test_env.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "om_bulk.h"
#include "om_column.h"
#include "om_builtin.h"
#include "om_operation.h"
#include "om_parameter.h"

namespace {

// Every column of a representation as "column=value;".
class ColumnText : public ColumnVisitor {
public:
    void integerListColumn(LongList& field, const std::string& column) override { add(column, omListToText(field)); }
    void dateColumn(OMDate& field, const std::string& column) override
    {
        add(column, std::to_string(field.year) + "-" + std::to_string(field.month) + "-" + std::to_string(field.day));
    }
    void timeColumn(OMTime& field, const std::string& column) override { add(column, std::to_string(field.value)); }
    void stringColumn(std::string& field, const std::string& column) override { add(column, "'" + field + "'"); }
    void unsignedLongColumn(std::uint32_t& field, const std::string& column) override
    {
        add(column, std::to_string(field));
    }
    void longColumn(std::int32_t& field, const std::string& column) override { add(column, std::to_string(field)); }
    void unsignedColumn(std::uint32_t& field, const std::string& column) override
    {
        add(column, std::to_string(field));
    }
    void intColumn(std::int32_t& field, const std::string& column) override { add(column, std::to_string(field)); }
    std::string text;

private:
    void add(const std::string& column, const std::string& value) { text += column + "=" + value + ";"; }
};

std::string Ids(const ObjectIDList& ids)
{
    std::string out;
    for (const ObjectID& id : ids)
        out += std::to_string(id.objectType_) + ":" + std::to_string(id.sequenceID_) + " ";
    return out;
}

class Bulk : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Settings("SQL trace file = " + dir + "/trace.sql");
        CorvanCursor::resetTrace();
        Begin("", {"h1", "h2"}, 1);  // console mode: the cache outlives commits
        // Products 1..6: 4 has NULL numbers and texts after rows that have
        // them; 5 is in no package. Packages 10, 11, 13 on hosts; 12 without a
        // host and with a product whose row is missing (99); 14 is of another
        // class's type in the package table.
        for (int p = 1; p <= 6; ++p)
            Raw(p == 4
                    ? "insert into KTProduct_s (NamedObject_ID_sequenceID_, NamedObject_ID_objectType_) values (4, 18)"
                    : "insert into KTProduct_s values (" + std::to_string(p) + ", 18, 'P" + std::to_string(p) +
                        "', 'label', '7." + std::to_string(p) + "', " + std::to_string(p) + ", " +
                        std::to_string(p * 100) + ")");
        h1 = Host("h1").objectID().sequenceID_;
        h2 = Host("h2").objectID().sequenceID_;
        AddPackage(10, "Office", h1, {1, 2, 3});
        AddPackage(11, "Tools", h2, {4, 2});
        AddPackage(12, "Loose", 0, {6, 99});
        AddPackage(13, "Empty", h1, {});
        Raw("insert into KTPackage_s values (14, 13, 'Wrong type', 1, NULL, 2)");
        Commit();
        ObjectCache::instance().clear();
    }
    void AddPackage(int sequence, const std::string& name, int host, std::vector<int> products)
    {
        Raw("insert into KTPackage_s values (" + std::to_string(sequence) + ", 14, '" + name + "', 1, NULL, 2)");
        if (host)
            Raw("insert into KTBreakableLinks values (" + std::to_string(sequence) + ", 14, " + std::to_string(host) +
                ", 11, 38)");
        for (int p : products)
            Raw("insert into KTMOwnerLinks values (" + std::to_string(sequence) + ", 14, " + std::to_string(p) +
                ", 18, 15)");
    }
    static ObjectIDList PackageIDs()
    {
        ObjectIDList ids;
        for (int p : {10, 11, 12, 13, 14, 15})  // 15 has no row
            ids.append(ObjectID(14, p));
        return ids;
    }
    // What the accessors show of each package of PackageIDs: its columns,
    // linked host and products with theirs, or the message id they raise.
    std::string Shown()
    {
        std::ostringstream out;
        for (const ObjectID& id : PackageIDs()) {
            out << id.sequenceID_ << ": ";
            try {
                ::Package package{NamedObject(id)};
                ColumnText columns;
                package.rep()->describeColumns(columns);
                out << columns.text << " host ";
                try {
                    out << package.linkedHost().hostName();
                } catch (const OMMessage& m) {
                    out << "OM-" << m.id();
                }
                ObjectIDList productIDs;
                static_cast<PackageRep*>(package.rep())->products_.load(productIDs);
                out << " products " << Ids(productIDs);
                for (const ObjectID& p : productIDs) {
                    try {
                        ColumnText product;
                        NamedObject(p).rep()->describeColumns(product);
                        out << product.text << " ";
                    } catch (const OMMessage& m) {
                        out << "OM-" << m.id() << " ";
                    }
                }
            } catch (const OMMessage& m) {
                out << "OM-" << m.id();
            }
            out << "\n";
        }
        return out.str();
    }
    // The text traced so far.
    std::string Trace()
    {
        std::ifstream in(dir + "/trace.sql");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The statements traced so far.
    std::size_t Statements()
    {
        std::ifstream in(dir + "/trace.sql");
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);)
            lines += line.rfind("select", 0) == 0 || line.rfind("SELECT", 0) == 0;
        return lines;
    }
    // The packages of PackageIDs read in bulk, then what a list of those
    // with rows shows.
    void Preload()
    {
        omLoadObjects(PackageIDs());
        PackageList packages;
        for (int p : {10, 11, 12, 13})
            if (ObjectCache::instance().find(ObjectID(14, p)))
                packages.push_back(::Package(NamedObject(ObjectID(14, p))));
        ::Package::preloadForList(packages);
    }
    int h1 = 0, h2 = 0;
};

TEST_F(Bulk, GivesTheObjectsAndLinksOfThePerObjectReadsWithoutFurtherStatements)
{
    const std::string perObject = Shown();
    EXPECT_NE(perObject.find("12: "), std::string::npos);
    EXPECT_NE(perObject.find("host OM-87 products 18:6 18:99"), std::string::npos) << perObject;
    EXPECT_NE(perObject.find("14: OM-87"), std::string::npos) << perObject;

    ObjectCache::instance().clear();
    Preload();
    // Packages 10-13, products 1, 2, 3, 4, 6, hosts h1, h2: 99, 14 and 15 are
    // left to their own reads.
    EXPECT_EQ(ObjectCache::instance().entries(), 11u);
    const std::size_t before = Statements();
    ObjectCache::instance().clear();
    Preload();
    const std::size_t bulk = Statements() - before;
    const std::size_t shownBefore = Statements();
    const std::string shown = Shown();
    EXPECT_EQ(shown, perObject);
    // Only the reads the bulk left alone (14, 15 and product 99) and the
    // breakable links read again (package 12 without a host) run.
    EXPECT_LE(Statements() - shownBefore, 5u) << shown;
    EXPECT_LE(bulk, 9u);
}

TEST_F(Bulk, RowsChangedOrDeletedByAnotherSessionBetweenLoads)
{
    Preload();
    const std::string cached = Shown();
    Commit();  // the objects stay cached

    CVN_Logon other;
    ASSERT_EQ(other.LogOn("kitvane", "s/e@cret", "kt"), 0);
    for (const char* sql :
         {"update KTPackage_s set Package_name_ = 'Renamed' where NamedObject_ID_sequenceID_ = 10",
          "update KTProduct_s set Product_OS_ = NULL where NamedObject_ID_sequenceID_ = 2",
          "delete from KTPackage_s where NamedObject_ID_sequenceID_ = 11",
          "delete from KTMOwnerLinks where MOwnerID = 13", "insert into KTMOwnerLinks values (13, 14, 5, 18, 15)",
          "delete from KTBreakableLinks where LhsID = 10"}) {
        CVN_Cursor c;
        c.Open(other);
        c.Parse(sql);
        ASSERT_EQ(c.Execute(), CVN_OK) << sql;
    }
    other.Commit();

    // While cached, a bulk read changes nothing: both paths show what was
    // read, apart from the breakable host link, which is read anew.
    omLoadObjects(PackageIDs());
    ::Package::preloadForList({::Package(NamedObject(ObjectID(14, 10)))});
    const std::string stillCached = Shown();
    EXPECT_NE(stillCached.find("10: "), std::string::npos);
    EXPECT_NE(stillCached.find("'Office'"), std::string::npos) << stillCached;
    EXPECT_NE(stillCached.find("host OM-87 products 18:1 18:2 18:3"), std::string::npos) << stillCached;
    EXPECT_NE(stillCached.find("11: "), std::string::npos);
    EXPECT_EQ(stillCached.find("11: OM-87"), std::string::npos) << stillCached;

    // After the cache is cleared both read the rows as they are now.
    ObjectCache::instance().clear();
    const std::string perObject = Shown();
    EXPECT_NE(perObject.find("'Renamed'"), std::string::npos) << perObject;
    EXPECT_NE(perObject.find("11: OM-87"), std::string::npos) << perObject;
    EXPECT_NE(perObject.find("products 18:5 "), std::string::npos) << perObject;
    ObjectCache::instance().clear();
    Preload();
    EXPECT_EQ(Shown(), perObject);
    EXPECT_NE(cached, perObject);
}

TEST_F(Bulk, StatementParametersReadAheadMatchTheirRows)
{
    BuiltInOperation deinstall(6);
    ParallelStatement statement(0);
    statement.setOperation(deinstall);
    FormalParameter products = deinstall.formalParameter(nlsString(31));
    for (long p : {3L, 1L, 4L, 2L}) {
        ObjectParameter parameter(0);
        parameter.setFormalParameter(products);
        parameter.setObject(Product(p));
        statement.addActualParameter(parameter);
    }
    Commit();
    auto listed = [&] {
        std::string out;
        ActualParameterList parameters;
        ParallelStatement(static_cast<const NamedObject&>(statement)).actualParameters(parameters);
        for (const ActualParameter& parameter : parameters)
            out += std::to_string(parameter.objectID().sequenceID_) + "->" +
                Product(ObjectParameter(parameter).object()).productName() + "/" +
                parameter.formalParameter().parameterName() + " ";
        return out;
    };
    ObjectCache::instance().clear();
    const std::size_t before = Statements();
    const std::string bulk = listed();
    const std::size_t bulkStatements = Statements() - before;
    EXPECT_NE(bulk.find("->P3/"), std::string::npos);
    EXPECT_LT(bulk.find("->P3/"), bulk.find("->P1/"));
    // Per object: the statement, its parameter links, four parameter rows,
    // four formal and four object links, four products and the formal
    // parameter; in bulk a handful.
    EXPECT_LE(bulkStatements, 8u) << bulk;
}

// A statement's parameters read with their links in one joined statement
// show what the per-object reads show: the statement's order of parameters
// (not their sequence order), each parameter's columns and formal and
// object links in their row order, a parameter without links, one without
// an object association; a list the join cannot tell apart unambiguously
// (a parameter listed twice, a link row stored twice) and a link to a type
// outside the registry are read as the per-object reads read them.
TEST_F(Bulk, StatementParametersJoinedWithTheirLinksShowThePerObjectReads)
{
    BuiltInOperation deinstall(6);
    FormalParameter products = deinstall.formalParameter(nlsString(31));
    auto object = [&](long product, bool formalFirst) {
        ObjectParameter parameter(0);
        if (formalFirst)
            parameter.setFormalParameter(products);
        if (product)
            parameter.setObject(Product(product));
        if (!formalFirst)
            parameter.setFormalParameter(products);
        return ActualParameter(static_cast<const NamedObject&>(parameter));
    };
    auto statementOf = [&](const std::vector<ActualParameter>& parameters) {
        ParallelStatement statement(0);
        statement.setOperation(deinstall);
        for (const ActualParameter& parameter : parameters)
            statement.addActualParameter(parameter);
        return statement.objectID();
    };
    const ActualParameter p1 = object(3, false), p2 = object(1, true);
    // (Two of each type: a single object of a type is left to its own read.)
    NumberParameter number(7), number2(8);
    ObjectParameter bare(0);
    const ObjectID joined = statementOf({p2, ActualParameter(static_cast<const NamedObject&>(bare)), p1,
                                         ActualParameter(static_cast<const NamedObject&>(number)),
                                         ActualParameter(static_cast<const NamedObject&>(number2))});
    const ActualParameter p3 = object(2, true), p4 = object(4, true), p5 = object(5, true), p6 = object(6, true),
                          p7 = object(1, true);
    const ObjectID listedTwice = statementOf({p3, p4});
    const ObjectID linkTwice = statementOf({p5, p7});
    const ObjectID unknownType = statementOf({p6});
    Commit();
    auto sequence = [](const NamedObject& o) { return std::to_string(o.objectID().sequenceID_); };
    Raw("insert into KTOwnerLinks values (" + std::to_string(listedTwice.sequenceID_) + ", 17, " + sequence(p3) +
        ", 4, 13)");
    Raw("insert into KTDependentLinks values (" + sequence(p5) + ", 4, " + sequence(products) + ", " +
        std::to_string(products.objectID().objectType_) + ", 1)");
    Raw("insert into KTDependentLinks values (" + sequence(p6) + ", 4, 1, 99, 2)");
    Commit();

    // The statement's parameters, each with its columns and its formal (1)
    // and object (2) links with the linked rows, or the message raised.
    auto shown = [](const ObjectID& statement) {
        std::string out;
        ObjectIDList ids;
        static_cast<ParallelStatementRep*>(NamedObject(statement).rep())->parameters_.load(ids);
        for (const ObjectID& id : ids) {
            NamedObjectRep* rep = NamedObject(id).rep();
            ColumnText columns;
            rep->describeColumns(columns);
            out += std::to_string(id.sequenceID_) + ": " + columns.text;
            for (long association : {1L, 2L}) {
                LinkObjectIDCollection* links = rep->linkCollection(association);
                out += " [" + std::to_string(association) + "] ";
                if (!links)
                    continue;
                try {
                    ObjectIDList linked;
                    links->load(linked);
                    out += Ids(linked);
                    for (const ObjectID& other : linked) {
                        ColumnText row;
                        NamedObject(other).rep()->describeColumns(row);
                        out += row.text + " ";
                    }
                } catch (const OMMessage& m) {
                    out += "OM-" + std::to_string(m.id());
                }
            }
            out += "\n";
        }
        return out;
    };
    // joins: the join's rows are taken; links: the links are all read ahead.
    struct Case {
        ObjectID statement;
        bool joins, links;
        std::string has;
    };
    const std::string formal = std::to_string(products.objectID().objectType_) + ":" + sequence(products);
    for (const Case& c : {Case{joined, true, true, "[2] 18:3 "}, Case{listedTwice, false, true, "[2] 18:2 "},
                          Case{linkTwice, false, true, "[1] " + formal + " " + formal + " "},
                          Case{unknownType, true, false, "OM-94"}}) {
        SCOPED_TRACE(c.has);
        ObjectCache::instance().clear();
        const std::string perObject = shown(c.statement);
        EXPECT_NE(perObject.find(c.has), std::string::npos) << perObject;

        ObjectCache::instance().clear();
        const std::size_t traced = Trace().size();
        ActualParameterList parameters;
        ParallelStatement(NamedObject(c.statement)).actualParameters(parameters);
        const std::string readAhead = Trace().substr(traced);
        // The join is read first; the parameters' own list only when the
        // join is set aside.
        EXPECT_NE(readAhead.find("order by c.ROWID"), std::string::npos) << readAhead;
        EXPECT_EQ(readAhead.find("select OwneeID,OwneeType from KTOwnerLinks") == std::string::npos, c.joins)
            << readAhead;
        const std::size_t traced2 = Trace().size();
        EXPECT_EQ(shown(c.statement), perObject);
        EXPECT_EQ(Trace().find("Links ", traced2) == std::string::npos, c.links) << Trace().substr(traced2);
    }
    // The joined statement: parameters in the statement's order, the bare
    // one without links, the number parameter without an object collection.
    ObjectCache::instance().clear();
    const std::string perObject = shown(joined);
    std::string order;
    std::istringstream lines(perObject);
    for (std::string line; std::getline(lines, line);)
        order += line.substr(0, line.find(':')) + " ";
    EXPECT_EQ(order,
              sequence(p2) + " " + sequence(bare) + " " + sequence(p1) + " " + sequence(number) + " " +
                  sequence(number2) + " ");
    EXPECT_NE(perObject.find("[1]  [2] \n"), std::string::npos) << perObject;
    EXPECT_NE(perObject.find("[2] \n"), std::string::npos) << perObject;
}

TEST(BulkRanges, AGapOfMoreThanTheLimitStartsARange)
{
    using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const std::int32_t gap = kBulkGap;
    const std::vector<std::pair<std::vector<std::int32_t>, Ranges>> cases{
        {{}, {}},
        {{5}, {{5, 5}}},
        {{1, 1 + gap}, {{1, 1 + gap}}},
        {{1, 2 + gap}, {{1, 1}, {2 + gap, 2 + gap}}},
        {{1, 2, 3, 100, 101}, {{1, 3}, {100, 101}}},
        {{-2147483647 - 1, 2147483647}, {{-2147483647 - 1, -2147483647 - 1}, {2147483647, 2147483647}}},
    };
    for (const auto& [sorted, ranges] : cases)
        EXPECT_EQ(omSequenceRanges(sorted), ranges) << sorted.size();
}

}  // namespace
