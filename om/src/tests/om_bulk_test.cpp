// Bulk reads of rows and links: the objects and link lists they enter in the
// cache are the ones the per-object reads give, rows changed or deleted by
// another session included, and reading them afterwards needs no statement.
#include "om_model_test_env.h"

#include <fstream>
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
