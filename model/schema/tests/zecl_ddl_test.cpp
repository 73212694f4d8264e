// Cluster DDL: CREATE for an index cluster and each hash kind, ALTER, DROP
// and nothing by recommendation status, the values left out when missing,
// the storage clause, hostile names quoted, a keyless or unsafe cluster left
// out with its message; the export and the cluster report section.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "zecl_cluster.h"
#include "zecn_column.h"
#include "zesc_test_env.h"
#include "zewr_report_writer.h"

namespace {

// Builds a cluster in memory only. The two columns cover both ways of writing a name and a
// datatype: CATEGORY_ID stays plain and prints its precision as NUMBER(4), while the other needs
// quotes for its blank and lower case and prints its size as VARCHAR2(3).
ZECL_CvnCluster Cluster(const char* owner, const char* name)
{
    ZECL_CvnCluster cluster;
    cluster.Name(ZEST_String(name));
    cluster.Lschema_name(ZEST_String(owner));
    struct {
        // The scale of 0 is not printed, and -999 marks precision and scale as missing for the
        // character column.
        const char* name;
        long type, size, precision, scale;
    } columns[] = {{"CATEGORY_ID", ZECN_NUMBER, 22, 4, 0}, {"region code", ZECN_VARCHAR2, 3, -999, -999}};
    for (const auto& c : columns) {
        auto* column = new ZECL_CvnCluster_column;
        column->Column_name(ZEST_String(c.name));
        column->Datatype(c.type);
        column->Size(c.size);
        column->Precision(c.precision);
        column->Scale(c.scale);
        cluster.Columns().Append(column, ZELI_REFERENCE);
    }
    cluster.Status(0x8);  // to be created
    return cluster;
}

// The text as Export formats it: margins 0 and 76, formatting on.
std::string Formatted(ZECL_CvnCluster& cluster)
{
    ZEST_String text;
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
    cluster.Format(text);
    // Format indents its clauses but must put the caller's margin back, or the next object written
    // to the same text would start indented.
    EXPECT_EQ(text.LeftMargin(), 0u);
    return std::string(text.View());
}

// The column lines of Cluster(): name padded to 40, then the datatype.
std::string Columns()
{
    // The quotes count towards the 40 characters: CATEGORY_ID has 11 and gets 29 blanks, the
    // quoted name has 13 and gets 27, so the datatypes line up.
    return "\n   (CATEGORY_ID                             NUMBER(4)"
           ",\n    \"region code\"                           VARCHAR2(3))";
}

}  // namespace

TEST(ClusterDdl, CreateForEachKind)
{
    // Hash types 0 and 2 name what is hashed; 1 and 3 print HASHKEYS alone. A hashed column is
    // written as a name and quoted when needed, as with region code, whereas an expression goes in
    // unchanged.
    const struct {
        long cluster_type, hash_type;
        const char* expression;
        std::string middle;
    } cases[] = {
        {1, -1, "", "\n    INDEX"},
        {2, 0, "CATEGORY_ID", "\n    HASH IS CATEGORY_ID HASHKEYS 50"},
        {2, 0, "region code", "\n    HASH IS \"region code\" HASHKEYS 50"},
        {2, 1, "", "\n    HASHKEYS 50"},
        {2, 2, "MOD(CATEGORY_ID, 7)", "\n    HASH IS MOD(CATEGORY_ID, 7) HASHKEYS 50"},
        {2, 3, "", "\n    HASHKEYS 50"},
    };
    for (const auto& c : cases) {
        ZECL_CvnCluster cluster = Cluster("OE", "PRODUCT_CLUSTER");
        cluster.Cluster_type(c.cluster_type);
        cluster.Hash_type(c.hash_type);
        cluster.Hash_expression(ZEST_String(c.expression));
        // Set for the index cluster too, to show that HASHKEYS is left out there even when a
        // number is present.
        cluster.Hash_keys(50);
        cluster.Tablespace_name(ZEST_String("users"));
        // The clauses have a fixed order: PCTFREE is set after the size but printed before it.
        // Pctused, Initrans and Maxtrans stay at -999 and print nothing.
        cluster.Size(2048);
        cluster.Pctfree(10);
        EXPECT_EQ(Formatted(cluster),
                  "\nCREATE CLUSTER OE.PRODUCT_CLUSTER" + Columns() + c.middle +
                      "\n    TABLESPACE \"users\"\n    PCTFREE 10\n    SIZE 2048;")
            << c.cluster_type << " " << c.hash_type;
    }
}

// One object goes through the statuses in turn, so the differences in the text come from the
// status and not from the cluster's values.
TEST(ClusterDdl, AlterDropNothingAndStorage)
{
    ZECL_CvnCluster cluster = Cluster("OE", "PRODUCT_CLUSTER");
    cluster.Cluster_type(2);
    cluster.Hash_type(2);
    cluster.Hash_expression(ZEST_String("MOD(A, 3)"));
    cluster.Tablespace_name(ZEST_String("USERS"));
    cluster.Pctfree(10);
    cluster.Pctused(40);
    cluster.Initrans(2);
    cluster.Maxtrans(255);
    cluster.Segment().Storage(1);
    cluster.Segment().Storage_initial(102400);
    // -1 is a real value here and prints as UNLIMITED, unlike -999, which leaves the clause out.
    cluster.Segment().Storage_maxextents(-1);
    const std::string values = "\n    PCTFREE 10\n    PCTUSED 40\n    INITRANS 2\n    MAXTRANS 255\n    STORAGE "
                               "(\n        INITIAL 102400\n        MAXEXTENTS UNLIMITED);";
    cluster.Status(0x10);  // change
    // Hash clause, key columns and tablespace are all set on this cluster, yet ALTER prints none
    // of them; it carries just the space values and the storage clause.
    EXPECT_EQ(Formatted(cluster), "\nALTER CLUSTER OE.PRODUCT_CLUSTER" + values);
    cluster.Status(0x20);
    EXPECT_EQ(Formatted(cluster), "\nDROP CLUSTER OE.PRODUCT_CLUSTER;");
    cluster.Status(0x800);
    EXPECT_EQ(Formatted(cluster), "");
    cluster.Status(0x800);
    // Status 0x800 alone gives no statement; with this flag the same cluster is written as a
    // CREATE.
    cluster.Mod(0x40000);
    // The line break, CREATE CLUSTER with its blank, and OE. take 19 characters, which leaves 14
    // of the name's 15; hence the missing R.
    EXPECT_EQ(Formatted(cluster).substr(0, 33), "\nCREATE CLUSTER OE.PRODUCT_CLUSTE");
}

TEST(ClusterDdl, HostileNamesAreQuoted)
{
    const std::string thirty(30, 'N');
    // A name stays bare when it is upper case without special characters, even at the full 30
    // characters. Lower case, a blank or a quote brings double quotes, and a double quote inside
    // the name is doubled.
    const struct {
        const char* owner;
        std::string name, qualified;
    } cases[] = {
        {"OE", "o'brien", "OE.\"o'brien\""}, {"OE", "MY CLUSTER", "OE.\"MY CLUSTER\""},
        {"oe", "Mixed", "\"oe\".\"Mixed\""}, {"OE", "SAY\"HI", "OE.\"SAY\"\"HI\""},
        {"OE", thirty, "OE." + thirty},
    };
    for (const auto& c : cases) {
        ZECL_CvnCluster cluster = Cluster(c.owner, c.name.c_str());
        // DROP prints the qualified name and nothing else, so the quoting can be compared exactly.
        cluster.Status(0x20);
        EXPECT_EQ(Formatted(cluster), "\nDROP CLUSTER " + c.qualified + ";") << c.name;
    }
    ZECL_CvnCluster cluster;
    EXPECT_THROW(cluster.Name(ZEST_String((thirty + "N").c_str())), ZEEX_Exception);
    ZEMM_Message::Purge();
}

TEST(ClusterDdl, KeylessOrUnsafeClustersAreLeftOutWithTheirMessage)
{
    // Built without the helper because that adds key columns. Formatting does not throw: it
    // returns no text and queues 7806, the message validation gives for the same fault.
    ZECL_CvnCluster keyless;
    keyless.Name(ZEST_String("K"));
    keyless.Lschema_name(ZEST_String("OE"));
    keyless.Status(0x8);
    EXPECT_EQ(Formatted(keyless), "");
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7806);
    // The next check expects exactly one message, so this one has to go first.
    ZEMM_Message::Purge();

    ZECL_CvnCluster unsafe = Cluster("OE", "H");
    unsafe.Cluster_type(2);
    unsafe.Hash_type(2);
    // This cluster has key columns, so the expression alone can be the reason it is left out.
    unsafe.Hash_expression(ZEST_String("A;\nDROP TABLE OE.ORDERS"));
    EXPECT_EQ(Formatted(unsafe), "");
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 7805);
    ZEMM_Message::Purge();
}

class ClusterReportTest : public SchemaTest {
protected:
    // Returns the whole file, or an empty string when it cannot be opened; the searches for
    // expected text then fail and show the problem.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ClusterReportTest, ExportAndReportSection)
{
    ZECL_CvnCluster stored = Cluster("OE", "PRODUCT_CLUSTER");
    stored.Lschema(m_rows.schema);
    stored.Status(0x8);
    stored.Insert();
    ZECL_CvnCluster bare;
    bare.Name(ZEST_String("A_HASH"));
    bare.Lschema(m_rows.schema);
    bare.Cluster_type(2);
    // Calls the base class's Insert directly, past the cluster's own, to get a cluster without key
    // columns into the repository.
    bare.ZEOB_Base::Insert();

    const std::string path = m_dir + "/clusters.txt";
    {
        // The writer lives in its own block and is closed there, so the file is complete before it
        // is read.
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 1, ZEWR_FLAG_CONTINUOUS);
        writer.Open();
        ZECL_CvnCluster cursor;
        cursor.Lschema(m_rows.schema);
        // Loads the key columns with each cluster; without them PRODUCT_CLUSTER would count as
        // keyless and be left out as well.
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        cursor.ExportRepositoryClusters(writer);
        writer.Close();
    }
    const std::string ddl = Read(path);
    EXPECT_NE(ddl.find("CREATE CLUSTER OE.PRODUCT_CLUSTER"), std::string::npos) << ddl;
    EXPECT_EQ(ddl.find("A_HASH"), std::string::npos) << ddl;  // no key: left out
    ZEMM_Message::Purge();

    {
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 132, 1, ZEWR_FLAG_CONTINUOUS);
        writer.Standard_header(10159, 0, ZEST_String("--"), 0, ZEST_String(""), 0, ZEST_String(""), 0, ZEST_String(""));
        writer.Define_style(7, ZEWR_DATA);
        writer.Define_field(7, 1, ZEWR_FT_SECTION, -1, 1, 60, 0, 0, ZEWR_JUST_LEFT, ZEWR_JUST_NONE, ZEWR_ATTR_NONE);
        writer.Open();
        ZECL_CvnCluster cursor;
        cursor.Lschema(m_rows.schema);
        cursor.Mod(ZEOB_K_MOD_DEPENDENTS);
        cursor.WriteClusters(writer);
        writer.Close();
    }
    const std::string report = Read(path);
    // Name and type on the first line of a cluster only, one key column a
    // line; a cluster without key columns has one line.
    auto line = [](const char* a, const char* b, const char* c, const char* d) {
        char buffer[160];
        // Name, key column and datatype fill 32, 33 and 17 characters, so the cluster type starts
        // after 82. Trailing blanks are cut, which lets a line without a type end at its datatype.
        std::snprintf(buffer, sizeof buffer, "%-32s%-33s%-17s%s", a, b, c, d);
        std::string s(buffer);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    };
    for (const std::string& expected :
         {line("A_HASH", "", "", "Hash"), line("PRODUCT_CLUSTER", "CATEGORY_ID", "NUMBER(4)", "Index"),
          line("", "\"region code\"", "VARCHAR2(3)", "")})
        EXPECT_NE(report.find(expected + "\n"), std::string::npos) << "[" << expected << "]\n" << report;
    // PRODUCT_CLUSTER was inserted first, so this order shows that the report sorts by name.
    EXPECT_LT(report.find("A_HASH"), report.find("PRODUCT_CLUSTER"));
    EXPECT_NE(report.find("Key column"), std::string::npos);
}
