// The instance definition file: the exported layout (placeholders, never
// the password), round trips of instance, parameters, samples and sort rows,
// what the Flags choose, statements that do not inherit from each other,
// EXIT, and bad files that change nothing.
#include <cmath>
#include <string>

#include "zeco_collect.h"
#include "zeob_instance.h"
#include "zeob_instanceparams.h"
#include "zeob_instancestats.h"
#include "zeob_tunesession_env.h"

namespace {

// Moves instance definitions between the repository and text files in both directions, then reads
// the tables back with SQL. The fixture puts one database row under the session; a test either
// stores a full instance and exports it, or writes a file by hand and imports it. Parent and
// Flags, set on a template object before Import, decide where the instance lands and which detail
// statements are stored. After a successful import the template carries the id of the instance
// stored last. Failures arrive as exceptions, which Catch turns into a status to compare.
class InstanceFileTest : public TunesessionTest {
protected:
    void SetUp() override
    {
        TunesessionTest::SetUp();
        m_db = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB");
    }
    // Passes the text through a file because Import takes a path. A parent of -1 selects the
    // fixture's database. The outcome is returned and not checked here, so a caller that drops it
    // would miss a failure.
    Thrown Import(const std::string& text, ZEOB_Instance& templ, long flags, long parent = -1)
    {
        const std::string path = WriteFile("inst.kwf", text);
        templ.Parent(parent == -1 ? m_db : parent);
        templ.Flags(flags);
        return Catch([&] { templ.Import(ZEST_String(path.c_str())); });
    }
    // A stored instance with a parameter, a sample and a sort row.
    long Stored(const char* name)
    {
        // The instance goes in first because Insert gives it the id that the parameter, the sample
        // and the sort row below refer to.
        ZEOB_Instance i;
        i.Parent(m_db);
        i.Name(ZEST_String(name));
        i.Username(ZEST_String("scott"));
        i.Password(ZEST_String("s3cret!pw"));
        // The single quote here and the one in the parameter's value make the export double a
        // quote and the import undo that, so the round trips cover quoting too.
        i.ServiceName(ZEST_String("svc'1"));
        i.MtsEnabled(0);
        i.Insert();
        ZEOB_InstanceParams p;
        p.Instance(i.Id());
        p.Name(ZEST_String("db_block_buffers"));
        p.Value(ZEST_String("it's 200"));
        p.Type(ZE_K_OBJ_INSTANCE_SGA);
        p.AddrIsDefault()->Set(static_cast<int32_t>(0));
        p.Insert();
        ZEOB_InstanceStats s;
        s.Instance(i.Id());
        s.Database(m_db);
        s.CollectDate(ZEST_String("03/04/2024 10:11:12"));
        // Larger than a signed 32-bit integer can hold (2147483647), so a 32-bit step anywhere on
        // the way would change the figure.
        s.TotalSgaSize(3000000000L);
        // 12.75 and 99.5 have exact binary forms. The round trip reads them multiplied by 100 and
        // by 10, as 1275 and 995, so a lost decimal shows up in a comparison of whole numbers.
        s.SdPoolSegmentSize(12.75);
        s.BufferCacheHitRatio(99.5);
        s.MaxOpenCursors(50);
        s.InsertStats();
        ZEOB_InstanceSort sort;
        sort.Instance(i.Id());
        sort.Database(m_db);
        sort.CollectDate(ZEST_String("03/04/2024 10:11:12"));
        sort.TablespaceName(ZEST_String("TEMP"));
        sort.ExtentSize(8);
        sort.MaxSortBlocks(640);
        sort.LoadSort();
        return i.Id();
    }
    // -999 marks a value that is not set; SetUp replaces it before a test body runs.
    long m_db = -999;
};

TEST_F(InstanceFileTest, ExportLayoutNeverHoldsThePassword)
{
    const long id = Stored("PROD'1");
    ZEOB_Instance i;
    // Only the id is set and no Select comes first: Export loads the instance and its detail rows
    // by that id.
    i.Id(id);
    const std::string file = m_dir + "/prod.kwf";
    i.Export(ZEST_String(file.c_str()));
    const std::string text = ReadFile(file);
    // One search for the whole block fixes the order, the indentation and the blank lines around
    // it, not just the presence of each clause. PROD'1 comes out as 'PROD''1', and both log-on
    // fields become xxx.
    EXPECT_NE(text.find("\n\nINSTANCE FOR DATABASE 'DB'\n\n    NAME IS 'PROD''1'\n    USERNAME IS 'xxx'\n"
                        "    PASSWORD IS 'xxx'\n    SERVICE NAME IS 'svc''1'\n    MTS_ENABLED IS FALSE;\n\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    // A stored password starts with this word, so the search covers the sealed form as well as the
    // clear text above.
    EXPECT_EQ(text.find("sealed"), std::string::npos);
    EXPECT_EQ(text.find("scott"), std::string::npos);
    EXPECT_NE(text.find("INSTANCE_PARAMETER IS 'db_block_buffers'"), std::string::npos) << text;
    EXPECT_NE(text.find("INSTANCE_STATISTICS COLLECTED ON"), std::string::npos) << text;
    EXPECT_NE(text.find("INSTANCE_SORT_STATISTICS COLLECTED ON"), std::string::npos) << text;

    ZEOB_Instance none;
    // Far beyond the few rows the test makes, so no instance is found. The status is the one
    // Select gives for a missing instance.
    none.Id(id + 1000);
    EXPECT_EQ(Catch([&] { none.Export(ZEST_String(file.c_str())); }).status, 7053);
}

// The collection run's instance step reads a definition file: the instance
// and its parameters come back under the chosen database.
TEST_F(InstanceFileTest, CollectionRunImportsTheFile)
{
    const long id = Stored("PROD");
    ZEOB_Instance i;
    i.Id(id);
    const std::string file = m_dir + "/collect.kwf";
    i.Export(ZEST_String(file.c_str()));
    // The exported instance stays under DB. The checks below filter on this second parent, so the
    // old rows cannot satisfy them.
    const long other = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB2");
    ZECO_Collect run;
    run.DatabaseId(other);
    run.CollectInstance(1);
    // Only the file and parameter bits are set, so the sample that is also in the file must be
    // left behind, as the last check confirms.
    run.SetFlag(ZECO_F_INST_FILE | ZECO_F_INST_PARAMS);
    run.CollInstKwfFilename(ZEST_String(file.c_str()));
    ASSERT_EQ(Catch([&] {
                  // The transaction spans the whole run. Commit is reached only when Collect
                  // returns normally, since an exception leaves the lambda before it.
                  ZEDB_ReadWriteRepositoryTxn txn;
                  run.Collect();
                  txn.Commit();
              }).status,
              0)
        << PendingText(0);
    const std::string parent = std::to_string(other);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_PARENT = " + parent), 1);
    // The source instance has a parameter with the same value, so without the join to the new
    // parent a missing import would go unnoticed.
    EXPECT_EQ(Text("SELECT p.ZE_VALUE FROM ZE_INSTANCE_PARAMS p, ZE_OBJECT o WHERE p.ZE_INSTANCE = o.ZE_ID AND "
                   "o.ZE_TYPE = 200 AND o.ZE_PARENT = " +
                   parent),
              "it's 200");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS s, ZE_OBJECT o WHERE s.ZE_INSTANCE = o.ZE_ID AND "
                     "o.ZE_PARENT = " +
                     parent),
              0);
}

// Export, then import under another database with every flag: the same
// instance (log-on data as "not given"), parameter, sample and sort row.
TEST_F(InstanceFileTest, RoundTripWithEveryFlag)
{
    const long id = Stored("PROD");
    ZEOB_Instance i;
    i.Id(id);
    const std::string file = m_dir + "/round.kwf";
    i.Export(ZEST_String(file.c_str()));
    const long other = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB2");
    ZEOB_Instance templ;
    templ.Parent(other);
    templ.Flags(ZEOB_K_INST_PARAMS | ZEOB_K_INST_STATS | ZEOB_K_INST_SORT);
    ASSERT_EQ(Catch([&] { templ.Import(ZEST_String(file.c_str())); }).status, 0) << ReadFile(file) << PendingText(0);
    // A new id proves that the import made an instance of its own. The test stops here otherwise,
    // because the later checks would read the source's rows and pass for nothing.
    ASSERT_NE(templ.Id(), id);
    // A second object loaded from the repository, so the checks see what was stored and not what
    // the import left in the template.
    ZEOB_Instance back;
    back.Id(templ.Id());
    back.Select();
    EXPECT_EQ(back.Parent(), other);
    EXPECT_EQ(S(back.Name()), "PROD");
    EXPECT_EQ(S(back.ServiceName()), "svc'1");
    EXPECT_EQ(back.MtsEnabled(), 0);
    // The file says xxx for the user name and the password. Import must take both as not given;
    // kept as text, they would look like a real log-on.
    EXPECT_EQ(S(back.Username()), "-999");
    EXPECT_EQ(back.HasPassword(), 0);
    const std::string b = std::to_string(back.Id());
    EXPECT_EQ(Text("SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + b), "it's 200");
    EXPECT_EQ(Number("SELECT ZE_TYPE FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + b), ZE_K_OBJ_INSTANCE_SGA);
    // Read as text so that all ten digits are compared.
    EXPECT_EQ(Text("SELECT ZE_TOTAL_SGA_SIZE FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + b), "3000000000");
    EXPECT_EQ(Number("SELECT ZE_MAX_OPEN_CURSORS FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + b), 50);
    EXPECT_EQ(Number("SELECT ZE_SD_POOL_SEGMENT_SIZE * 100 FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + b), 1275);
    EXPECT_EQ(Number("SELECT ZE_BUFFER_CACHE_HIT_RATIO * 10 FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + b), 995);
    EXPECT_EQ(Number("SELECT ZE_MAX_SORT_BLOCKS FROM ZE_INSTANCE_SORT_STATS WHERE ZE_INSTANCE = " + b), 640);
    EXPECT_EQ(Text("SELECT ZE_TABLESPACE_NAME FROM ZE_INSTANCE_SORT_STATS WHERE ZE_INSTANCE = " + b), "TEMP");

    // With Flags 0 only the instance is stored (replacing the same name).
    ZEOB_Instance only;
    // Flags is left as a new object has it, which is no bit set; the two counts of zero below
    // confirm that.
    only.Parent(other);
    ASSERT_EQ(Catch([&] { only.Import(ZEST_String(file.c_str())); }).status, 0);
    EXPECT_EQ(Rows("ZE_TYPE = 200 AND ZE_PARENT = " + std::to_string(other)), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = " + std::to_string(only.Id())), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(only.Id())), 0);
}

TEST_F(InstanceFileTest, StatementsBelongToTheirInstanceAndInheritNothing)
{
    ZEOB_Instance templ;
    // The spelling varies on purpose: lower and upper case, NAME with and without IS, units and a
    // percent sign after numbers. A sets many values and B little more than its name, so anything
    // left over from A would show in B. EXIT ends the reading, so neither C nor the stray words
    // after it matter and the status stays 0.
    ASSERT_EQ(Import("instance for database 'x' name 'A' username 'u1' password 'pw1' link name 'L1' "
                     "mts_enabled true;\n"
                     "INSTANCE_STATISTICS COLLECTED ON '01/02/2024 00:00:00' TOTAL_SGA_SIZE 100 BYTES "
                     "BUFFER_CACHE_HIT_RATIO 90.5%;\n"
                     "INSTANCE FOR DATABASE 'x' NAME IS 'B';\n"
                     "INSTANCE_STATISTICS COLLECTED ON '01/03/2024 00:00:00' MAXIMUM_OPEN_CURSORS IS 7 CURSORS;\n"
                     "EXIT\nINSTANCE FOR DATABASE 'x' NAME 'C'; not read\n",
                     templ, ZEOB_K_INST_STATS)
                  .status,
              0)
        << PendingText(0);
    const long a = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_NAME = 'A'");
    const long b = Number("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_TYPE = 200 AND ZE_NAME = 'B'");
    // With several instances in one file the template ends with the id of the last one, so the
    // caller has to find the earlier ones by name.
    EXPECT_EQ(templ.Id(), b);
    EXPECT_EQ(Rows("ZE_TYPE = 200 AND ZE_NAME = 'C'"), 0);
    ZEOB_Instance ra;
    ra.Id(a);
    ra.Select();
    // A real log-on in the file is kept, unlike the xxx placeholder. There is no @ part because no
    // service name was given.
    EXPECT_EQ(S(ra.ConnectString()), "u1/pw1");
    EXPECT_EQ(S(ra.LinkName()), "L1");
    EXPECT_EQ(ra.MtsEnabled(), 1);
    ZEOB_Instance rb;
    rb.Id(b);
    rb.Select();
    EXPECT_EQ(S(rb.LinkName()), "-999");
    EXPECT_EQ(rb.MtsEnabled(), -999);
    EXPECT_EQ(S(rb.Username()), "-999");
    EXPECT_EQ(Number("SELECT ZE_MAX_OPEN_CURSORS FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(b)), 7);
    // B's sample gives no size. A value of 100 here would mean that the figures of A's sample were
    // carried over.
    EXPECT_EQ(Text("SELECT ZE_TOTAL_SGA_SIZE FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(b)), "-999");
    EXPECT_EQ(Text("SELECT ZE_TOTAL_SGA_SIZE FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE = " + std::to_string(a)), "100");
}

// Malformed, truncated and hostile files: a numbered message, and the
// repository as it was (the instance already stored stays).
TEST_F(InstanceFileTest, BadFilesChangeNothing)
{
    // Files below name KEEP again, which replaces an instance. An import that removes the old one
    // and then fails must bring it back, with its parameter and service name.
    const long kept = Stored("KEEP");
    const struct {
        std::string text;
        long flags;
        long status;  // -1: any failure
    } cases[] = {
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP';\nINSTANCE FOR DATABASE 'x' NAME 'N' BOGUS 'y';\n", 0, 7064},
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP' MTS_ENABLED TRUE", 0, 7066},  // cut right after a keyword
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP' LINK NAME 'l; DROP TABLE ZE_OBJECT';\n", 0, 7071},
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP' PASSWORD '" + std::string(31, 'p') + "';\n", 0, 7087},
        {"INSTANCE_PARAMETER IS 'p' LAST COLLECTED ON '01/01/24 00:00:00' TYPE 'SGA' VALUE '1' "
         "CURRENT_VALUE DEFAULT;\n",
         ZEOB_K_INST_PARAMS, 7036},
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP';\nINSTANCE_PARAMETER IS 'p' LAST COLLECTED ON '01/01/24 00:00:00' "
         "TYPE 'NONSENSE' VALUE '1' CURRENT_VALUE NOT DEFAULT;\n",
         ZEOB_K_INST_PARAMS, -1},
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP';\nINSTANCE_PARAMETER 'p' TYPE 'SGA' VALUE '1' CURRENT_VALUE "
         "DEFAULT;\n",
         ZEOB_K_INST_PARAMS, 7064},
        // A counter beyond 64 bits is refused, not stored cut.
        {"INSTANCE FOR DATABASE 'x' NAME 'KEEP';\nINSTANCE_STATISTICS COLLECTED ON '01/02/2024 00:00:00' "
         "TOTAL_SGA_SIZE 99999999999999999999 BYTES;\n",
         ZEOB_K_INST_STATS, 11030},
    };
    // Counted after Stored, so KEEP and its child rows are in the baseline. A total over all types
    // also catches a leftover from a file whose first statement is good and whose second is bad.
    const long objects = Number("SELECT COUNT(*) FROM ZE_OBJECT");
    for (const auto& c : cases) {
        // Without this, the check for a pending message could pass on one left by the case before.
        ClearMessages();
        ZEOB_Instance templ;
        const Thrown t = Import(c.text, templ, c.flags);
        if (c.status == -1)
            EXPECT_NE(t.status, 0) << c.text;
        else
            EXPECT_EQ(t.status, c.status) << c.text;
        EXPECT_FALSE(PendingIds().empty()) << c.text;
        // The overlong password is the letter p 31 times. Searching for 20 in a row also catches a
        // message that quotes it cut short.
        for (long i = 0; i < static_cast<long>(PendingIds().size()); ++i)
            EXPECT_EQ(PendingText(i).find(std::string(20, 'p')), std::string::npos) << PendingText(i);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_OBJECT"), objects) << c.text;
        EXPECT_EQ(Rows("ZE_ID = " + std::to_string(kept)), 1) << c.text;
        // The one row is KEEP's own parameter: 0 would mean it was lost with the replacement, 2
        // that a refused file left one behind.
        EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS"), 1) << c.text;
        // The files give KEEP no service name, so this value can only come from the row that
        // Stored wrote.
        EXPECT_EQ(Text("SELECT ZE_STR_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(kept)), "svc'1");
    }
}

}  // namespace
