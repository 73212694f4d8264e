// Index DDL: the statement by recommendation status (drop, change, create,
// nothing), unique and plain, on a table or a cluster, the optional lines,
// the storage clause, quoted names; the export's rules for a constraint's
// implicit index.
#include <gtest/gtest.h>

#include <string>

#include "zeid_index.h"
#include "zesc_test_env.h"
#include "zewr_report_writer.h"

namespace {

// Gives the tests a plain two-column index with no status, so each caller sets the status that
// decides the statement. Duplicates 1 leaves out UNIQUE, and "order date" has small letters and a
// blank, so it has to come out in quotes.
ZEID_CvnIndex Index()
{
    ZEID_CvnIndex index;
    index.Name(ZEST_String("ORDERS_IX"));
    index.Lschema_name(ZEST_String("OE"));
    index.Table_lschema_name(ZEST_String("OE"));
    index.Table_name(ZEST_String("ORDERS"));
    index.Duplicates(1);
    for (const char* name : {"CUSTOMER_ID", "order date"}) {
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(name));
        index.Columns().Append(column, ZELI_REFERENCE);
    }
    // A copy of an index starts with an empty column list, while the callers need both columns.
    // Keep one local object returned by name, so that the return does not go through a copy.
    return index;
}

// The text as Export formats it: margins 0 and 76, formatting on.
std::string Formatted(ZEID_CvnIndex& index)
{
    ZEST_String text;
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
    index.Format(text);
    // Format indents the ON line and the key list, but has to put the left margin back to 0, or
    // the next index written into the same text would start indented.
    EXPECT_EQ(text.LeftMargin(), 0u);
    return std::string(text.View());
}

}  // namespace

TEST(IndexDdl, StatementsByStatus)
{
    // The key list opens after eight blanks and a parenthesis, and later columns follow nine
    // blanks, so that the names line up.
    const std::string create = "\nCREATE INDEX OE.ORDERS_IX\n     ON OE.ORDERS\n        (CUSTOMER_ID,\n         "
                               "\"order date\");";
    // 0x8 creates, 0x20 drops and 0x10 does both, with one extra newline between the two
    // statements. 0x28 is 0x20 | 0x8, and the two cancel out. 0x800 writes its CREATE just when
    // Mod has 0x40000, and that bit alone does nothing for status 0.
    const struct {
        long status;
        unsigned long mod;
        std::string text;
    } cases[] = {
        {0x8, 0, create},
        {0x20, 0, "\nDROP INDEX OE.ORDERS_IX;"},
        {0x10, 0, "\nDROP INDEX OE.ORDERS_IX;\n\n" + create.substr(1)},
        {0x28, 0, ""},  // drop of a created index: nothing
        {0x800, 0, ""},
        {0x800, 0x40000, create},
        {0, 0x40000, ""},
    };
    for (const auto& c : cases) {
        ZEID_CvnIndex index = Index();
        index.Status(c.status);
        index.Mod(c.mod);
        EXPECT_EQ(Formatted(index), c.text) << c.status << " " << c.mod;
    }
}

TEST(IndexDdl, HostileNamesAreQuotedEverywhere)
{
    // Thirty characters is the longest name taken. One more makes Name and Tablespace_name throw,
    // as the end of this test checks.
    const std::string thirty(30, 'I');
    // In the first row a small letter, an apostrophe, a blank or a double quote forces quotes
    // around the name. An inner double quote is doubled, so a"b becomes "a""b", while the
    // apostrophe stays single. The second row has capitals throughout and stays unquoted at full
    // length.
    const struct {
        std::string owner, name, table, column, tablespace, text;
    } cases[] = {
        {"oe", "o'ix", "My Table", "a\"b", "users",
         "\nDROP INDEX \"oe\".\"o'ix\";\n\nCREATE INDEX \"oe\".\"o'ix\"\n     ON \"oe\".\"My Table\"\n        "
         "(\"a\"\"b\")\n    "
         "TABLESPACE \"users\";"},
        {"OE", thirty, thirty, thirty, thirty,
         "\nDROP INDEX OE." + thirty + ";\n\nCREATE INDEX OE." + thirty + "\n     ON OE." + thirty + "\n        (" +
             thirty + ")\n    TABLESPACE " + thirty + ";"},
    };
    for (const auto& c : cases) {
        ZEID_CvnIndex index;
        index.Name(ZEST_String(c.name.c_str()));
        index.Lschema_name(ZEST_String(c.owner.c_str()));
        index.Table_lschema_name(ZEST_String(c.owner.c_str()));
        index.Table_name(ZEST_String(c.table.c_str()));
        index.Tablespace_name(ZEST_String(c.tablespace.c_str()));
        index.Duplicates(1);
        auto* column = new ZEID_Index_column;
        column->Column_name(ZEST_String(c.column.c_str()));
        index.Columns().Append(column, ZELI_REFERENCE);
        index.Status(0x10);  // a change: drop and create
        EXPECT_EQ(Formatted(index), c.text) << c.name;
    }
    ZEID_CvnIndex index;
    EXPECT_THROW(index.Name(ZEST_String((thirty + "I").c_str())), ZEEX_Exception);
    EXPECT_THROW(index.Tablespace_name(ZEST_String((thirty + "I").c_str())), ZEEX_Exception);
    // The messages are kept outside the exceptions caught above, so they are removed here and not
    // left for a later test.
    ZEMM_Message::Purge();
}

TEST(IndexDdl, UniqueClusterOptionalLinesAndStorage)
{
    ZEID_CvnIndex index = Index();
    index.Status(0x8);
    index.Duplicates(0);
    index.Tablespace_name(ZEST_String("OE_INDEX"));
    // The lines come out in Format's own order, not in the order of these calls: NOSORT stands
    // before INITRANS although it is set after it.
    index.Pctfree(10);
    index.Initrans(2);
    index.Nosort(1);
    index.Segment().Storage(1);
    index.Segment().Storage_initial(51200);
    // -1 is written as UNLIMITED. Storage values that are not set here get no line in the clause.
    index.Segment().Storage_maxextents(-1);
    EXPECT_EQ(Formatted(index),
              "\nCREATE UNIQUE INDEX OE.ORDERS_IX\n     ON OE.ORDERS\n        (CUSTOMER_ID,\n    "
              "     \"order date\")\n    TABLESPACE OE_INDEX\n    PCTFREE 10\n    NOSORT\n    "
              "INITRANS 2\n    STORAGE (\n        INITIAL 51200\n        MAXEXTENTS UNLIMITED);");

    ZEID_CvnIndex cluster = Index();
    cluster.Status(0x8);
    // The index type alone switches the target, with no flag set. ON CLUSTER then takes the place
    // of both the table and the key list, so the two columns from Index() do not appear.
    cluster.Index_type(ZEID_ON_CLUSTER);
    cluster.Cluster_lschema_name(ZEST_String("OE"));
    cluster.Cluster_name(ZEST_String("Product Cluster"));
    cluster.Maxtrans(255);
    EXPECT_EQ(Formatted(cluster),
              "\nCREATE INDEX OE.ORDERS_IX\n     ON CLUSTER OE.\"Product Cluster\"\n    MAXTRANS 255;");

    // Flag-word bit 0x40000 creates only what is neither hidden nor proposed.
    for (long flags : {0x1L, 0x10L}) {
        ZEID_CvnIndex hidden = Index();
        // With this status and Mod an index without flags gets its CREATE, as StatementsByStatus
        // shows, so the empty text below comes from the flag alone.
        hidden.Status(0x800);
        hidden.Mod(0x40000);
        hidden.Flags(flags);
        EXPECT_EQ(Formatted(hidden), "");
    }
    ZEID_CvnIndex implicit = Index();
    implicit.Status(0x8);
    // 0x62 and the 0x22 tried next differ in bit 0x40 alone. That bit marks the implicit index and
    // suppresses the statement even under create status 0x8.
    implicit.Flags(0x62);
    EXPECT_EQ(Formatted(implicit), "");
    implicit.Flags(0x22);  // an explicit constraint index has its statement
    EXPECT_NE(Formatted(implicit), "");

    // Several indexes go into one text.
    ZEST_String both;
    both.EnableFormatting(0);
    ZEID_CvnIndex a = Index();
    a.Status(0x20);
    ZEID_CvnIndex b = Index();
    b.Name(ZEST_String("B_IX"));
    b.Status(0x20);
    // Format appends to the text. Each statement brings its own leading newline and no trailing
    // one, so two drops are one newline apart.
    a.Format(both);
    b.Format(both);
    EXPECT_EQ(both.View(), "\nDROP INDEX OE.ORDERS_IX;\nDROP INDEX OE.B_IX;");
}

class IndexExportTest : public SchemaTest { };

TEST_F(IndexExportTest, ExportWritesTheTextAndLeavesAnImplicitIndexOut)
{
    const std::string path = m_dir + "/indexes.sql";
    {
        // The inner block ends the writer's life before the file is read back.
        ZEWR_Report_writer writer(ZEST_String(path.c_str()), 0, 80, 0, 0);
        writer.Open();
        ZEID_CvnIndex index = Index();
        index.Status(0x20);
        index.Export(writer);
        ZEID_CvnIndex implicit = Index();
        implicit.Status(0x8);
        implicit.Flags(0x62);
        implicit.Mod(ZEOB_K_MOD_EXPORT_RULES);
        implicit.Export(writer);  // nothing at all, not even its rules
        // An index with no status has nothing to write, and Export must not leave even an empty
        // line for it.
        ZEID_CvnIndex unchanged = Index();
        unchanged.Export(writer);
        writer.Close();
    }
    // The last newline comes from Export, since Format ends its text at the semicolon.
    EXPECT_EQ(ReadFile(path), "\nDROP INDEX OE.ORDERS_IX;\n");
}
