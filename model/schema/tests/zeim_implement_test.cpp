// The implementation file generator: the files planned per database only
// for the kinds it has recommendations of, their titles and names from the
// templates, the files written into the output directory with their
// headers (the user file readable by its owner only), and the refusals: a
// session whose analysis is not complete, a file name that could leave the
// directory, an existing file without the caller's consent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../session/tests/zeob_tunesession_env.h"
#include "ze_msgids_check.h"
#include "zedbu_dbuser.h"
#include "zeex_exception.h"
#include "zeim_implement.h"
#include "zeim_msgids.h"
#include "zeob_tunesession.h"
#include "zets_tablespace.h"
#include "zevd_validate.h"

namespace {

class ImplementTest : public TunesessionTest {
protected:
    void SetUp() override
    {
        TunesessionTest::SetUp();
        BaseRule(ZE_K_OBJ_INDEX_EP, "indexfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]idx", "index file");
        BaseRule(ZE_K_OBJ_TABLESPACE, "tsfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]ts", "tablespace file");
        BaseRule(ZE_K_OBJ_DB_USER, "dbuserfile_template", ZEUR_K_DT_STRING, 0, "[DB_NAME][_]usr", "user file");
        BaseRule(ZE_K_OBJ_INSTANCE, "paramfile_template", ZEUR_K_DT_STRING, 0, "init[_][DB_NAME]", "param file");
        m_session = NewSession("ROAD");
        m_db1 = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB1");
        m_db2 = zeob_insert_row(m_session, ZE_K_OBJ_DATABASE, "DB2");
        m_out = m_dir + "/out";
        mkdir(m_out.c_str(), 0700);
    }

    void Complete(zeobts_status_t status = ZEOBTS_COMPLETE)
    {
        ZEOB_Tunesession s = LoadSession(m_session);
        s.Analysis_status(status);
        s.Update_analysis_status();
    }

    // A tablespace and a user of DB1 with recommendations, none in DB2; two
    // instances of DB1 with a parameter recommendation each, one of DB2
    // without.
    void Recommendations()
    {
        ZETS_CvnTablespace ts;
        ts.Parent(m_db1);
        ts.Name(ZEST_String("USERS"));
        ts.Status(0x810);
        ts.Changed_flags(0x1);
        ts.Insert();
        ZETS_CvnTablespace quiet;
        quiet.Parent(m_db2);
        quiet.Name(ZEST_String("USERS"));
        quiet.Status(0x800);
        quiet.Insert();
        ZEDBU_CvnDbUser user;
        user.Parent(m_db1);
        user.Name(ZEST_String("NEWBIE"));
        user.Status(0x8);
        user.Insert();
        for (const char* name : {"I2", "I1"}) {
            const long instance = zeob_insert_row(m_db1, ZE_K_OBJ_INSTANCE, name);
            Sql("INSERT INTO ZE_INSTANCE_PARAMS (ZE_INSTANCE, ZE_NAME, ZE_VALUE, ZE_VALUE_RECOM) VALUES (" +
                std::to_string(instance) + ", 'db_block_buffers', '200', '400')");
            ZEVD_Validate finding;
            finding.TuneSession(m_session);
            finding.ObjectId(instance);
            finding.ObjectType(ZE_K_OBJ_INSTANCE);
            finding.AttributeName(ZEST_String("db_block_buffers"));
            finding.Insert();
        }
        zeob_insert_row(m_db2, ZE_K_OBJ_INSTANCE, "I3");
    }

    std::string Planned(ZEIM_Implement& generator)
    {
        std::string out;
        for (const ZELI_ListEntry* e = generator.Headers()->Head(); e != nullptr; e = e->Next()) {
            const auto* h = static_cast<const ZEIM_ImplFileHeader*>(e->Element());
            out += std::to_string(h->Type()) + " " + std::string(h->Location().View()) + " " +
                std::string(h->Description().View()) + "\n";
        }
        return out;
    }

    long m_session = -999, m_db1 = -999, m_db2 = -999;
    std::string m_out;
};

bool Exists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(ImplementMessageIds, EveryNamedIdHasATextAndOneName)
{
    ze_expect_message_ids(ZE_INCLUDE_DIR "/zeim_msgids.h", 9);
}

TEST_F(ImplementTest, PlansPerDatabaseAndWritesIntoTheDirectory)
{
    Recommendations();
    ZEIM_Implement generator;
    generator.SessionId(m_session);
    generator.OutputDirectory(m_out);
    generator.LoadFileHeaders();
    EXPECT_EQ(generator.Headers()->Count(), 0);  // analysis not complete: nothing planned
    generator.GenerateFiles();

    Complete();
    generator.LoadFileHeaders();
    // DB1 only; its two instances expand the template alike: the second
    // file takes the instance's own name.
    EXPECT_EQ(Planned(generator),
              "200 init_DB1.ora Parameter changes of instance I1\n"
              "200 init_DB1_I2.ora Parameter changes of instance I2\n"
              "500 DB1_ts.sql Tablespace changes of database DB1\n"
              "506 DB1_usr.sql Database user changes of database DB1\n");

    // A new index under a schema of DB2 plans DB2's index file first.
    const long schema = zeob_insert_row(m_db2, ZE_K_OBJ_LSCHEMA, "OE");
    const long index = zeob_insert_row(schema, ZE_K_OBJ_INDEX, "ORDERS_CUST");
    ZEIM_Implement indexes;
    indexes.SessionId(m_session);
    indexes.OutputDirectory(m_out);
    indexes.LoadFileHeaders();
    EXPECT_NE(Planned(indexes).find("408 DB2_idx.sql Index changes of database DB2\n"), std::string::npos)
        << Planned(indexes);
    Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 2048 WHERE ZE_ID = " + std::to_string(index));  // in the target
    indexes.ClearFileHeaders();
    indexes.LoadFileHeaders();
    EXPECT_EQ(Planned(indexes), Planned(generator));

    generator.GenerateFiles();
    const std::string users = ReadFile(m_out + "/DB1_usr.sql");
    EXPECT_NE(users.find("Database user changes"), std::string::npos) << users;
    EXPECT_NE(users.find("\nCREATE USER NEWBIE\n"), std::string::npos) << users;
    // Every file owner-only, and nothing but the files left in the
    // directory.
    for (const char* file : {"DB1_usr.sql", "DB1_ts.sql", "init_DB1.ora", "init_DB1_I2.ora"}) {
        struct stat st { };
        ASSERT_EQ(stat((m_out + "/" + file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_out), std::filesystem::directory_iterator()), 4);
    const std::string ts = ReadFile(m_out + "/DB1_ts.sql");
    EXPECT_NE(ts.find("\nALTER TABLESPACE USERS\n    TEMPORARY;\n"), std::string::npos) << ts;
    const std::string params = ReadFile(m_out + "/init_DB1.ora");
    EXPECT_NE(params.find("db_block_buffers = 400"), std::string::npos) << params;
    EXPECT_TRUE(Exists(m_out + "/init_DB1_I2.ora"));

    // A header of another kind writes nothing; ClearFileHeaders empties.
    auto* other = new ZEIM_ImplFileHeader;
    other->Type(ZE_K_OBJ_TABLE);
    other->Location(ZEST_String("other.sql"));
    generator.Headers()->Append(other);
    std::remove((m_out + "/DB1_ts.sql").c_str());
    generator.Overwrite([](const std::string&) { return true; });
    generator.GenerateFiles();
    EXPECT_FALSE(Exists(m_out + "/other.sql"));
    EXPECT_TRUE(Exists(m_out + "/DB1_ts.sql"));
    generator.ClearFileHeaders();
    EXPECT_EQ(generator.Headers()->Count(), 0);
    generator.ClearFileHeaders();
}

TEST_F(ImplementTest, FilesStayInsideTheDirectoryAndExistingOnesNeedConsent)
{
    Recommendations();
    Complete();
    for (const char* name : {"../x.sql", "/tmp/x.sql", "a/b.sql", "..", "", "${HOME}x", "a\\b"}) {
        ZEMM_Message::Purge();
        try {
            ZEIM_Implement::ConfinedPath(m_out, ZEST_String(name));
            ADD_FAILURE() << name;
        } catch (const ZEEX_Exception& e) {
            EXPECT_EQ(e.Status(), ZEIM_MSG_BAD_FILE_NAME) << name;
        }
    }
    EXPECT_EQ(ZEIM_Implement::ConfinedPath(m_out, ZEST_String("DB1_ts.sql")), m_out + "/DB1_ts.sql");

    // One hostile name among the planned files: that file alone is
    // refused, recoverably, the others are written.
    ZEIM_Implement generator;
    generator.SessionId(m_session);
    generator.OutputDirectory(m_out);
    generator.LoadFileHeaders();
    auto* hostile = new ZEIM_ImplFileHeader;
    hostile->Type(ZE_K_OBJ_TABLESPACE);
    hostile->Id(m_db1);
    hostile->Location(ZEST_String("../escaped.sql"));
    generator.Headers()->Append(hostile);
    ZEMM_Message::Purge();
    try {
        generator.GenerateFiles();
        ADD_FAILURE() << "no refusal";
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), ZEIM_MSG_BAD_FILE_NAME);
    }
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_FALSE(Exists(m_dir + "/escaped.sql"));
    for (const char* file : {"DB1_ts.sql", "DB1_usr.sql", "init_DB1.ora"})
        EXPECT_TRUE(Exists(m_out + "/" + file)) << file;
    generator.Headers()->Delete(hostile);
    delete hostile;
    for (const char* file : {"DB1_ts.sql", "DB1_usr.sql", "init_DB1.ora", "init_DB1_I2.ora"})
        std::remove((m_out + "/" + file).c_str());

    // An existing file stays unless the hook agrees.
    {
        std::ofstream(m_out + "/DB1_ts.sql") << "mine\n";
    }
    ZEMM_Message::Purge();
    generator.GenerateFiles();
    EXPECT_EQ(ReadFile(m_out + "/DB1_ts.sql"), "mine\n");
    EXPECT_EQ(ZEMM_Message::Count(), 1);
    EXPECT_TRUE(Exists(m_out + "/DB1_usr.sql"));
    std::string asked;
    generator.Overwrite([&](const std::string& path) {
        asked = path;
        return true;
    });
    generator.GenerateFiles();
    EXPECT_EQ(asked, m_out + "/DB1_usr.sql");
    EXPECT_NE(ReadFile(m_out + "/DB1_ts.sql"), "mine\n");
    ZEMM_Message::Purge();

    // A link or a directory at a file's place: that file is refused with a
    // message naming its place, before anybody is asked, and the link's
    // target stays untouched; the others are written.
    for (const char* file : {"DB1_ts.sql", "DB1_usr.sql", "init_DB1.ora", "init_DB1_I2.ora"})
        std::remove((m_out + "/" + file).c_str());
    const std::string target = m_dir + "/target.txt";
    {
        std::ofstream(target) << "target\n";
    }
    ASSERT_EQ(symlink(target.c_str(), (m_out + "/DB1_ts.sql").c_str()), 0);
    ASSERT_EQ(mkdir((m_out + "/DB1_usr.sql").c_str(), 0700), 0);
    asked.clear();
    ZEMM_Message::Purge();
    try {
        generator.GenerateFiles();
        ADD_FAILURE() << "no refusal";
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), ZEIM_MSG_NOT_A_FILE);
    }
    EXPECT_EQ(asked, "");
    EXPECT_EQ(ZEMM_Message::Count(), 2);
    std::string messages;
    for (long i = 0; i < ZEMM_Message::Count(); ++i)
        messages += std::string(ZEMM_Message::Pending(i)->Message().View()) + "\n";
    EXPECT_NE(messages.find(m_out + "/DB1_ts.sql is not a regular file"), std::string::npos) << messages;
    EXPECT_NE(messages.find(m_out + "/DB1_usr.sql is not a regular file"), std::string::npos) << messages;
    EXPECT_EQ(ReadFile(target), "target\n");
    struct stat link { };
    ASSERT_EQ(lstat((m_out + "/DB1_ts.sql").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_TRUE(Exists(m_out + "/init_DB1.ora"));
    EXPECT_TRUE(Exists(m_out + "/init_DB1_I2.ora"));
    std::remove((m_out + "/DB1_ts.sql").c_str());
    rmdir((m_out + "/DB1_usr.sql").c_str());
    ZEMM_Message::Purge();

    // An analysis made invalid afterwards writes nothing more.
    Complete(ZEOBTS_INVALID);
    std::remove((m_out + "/DB1_ts.sql").c_str());
    generator.GenerateFiles();
    EXPECT_FALSE(Exists(m_out + "/DB1_ts.sql"));
}

// A database's name from the target enters the default file names in its
// safe form: a name that would leave the directory, expand a setting or
// break a line is planned and written under its safe form, with the
// database's id.
TEST_F(ImplementTest, DatabaseNamesGiveSafeFileNames)
{
    Recommendations();
    Complete();
    const struct {
        const char* name;
        const char* file;  // the tablespace file, %d the database's id
    } cases[] = {
        {"DE/MO", "DE_MO_%d_ts.sql"},    {"..", "___%d_ts.sql"},        {"A$B", "A_B_%d_ts.sql"},
        {"D\nab=1", "D_ab_1_%d_ts.sql"}, {"\x1b[2J", "__2J_%d_ts.sql"}, {"PLAIN#1", "PLAIN#1_ts.sql"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("UPDATE ZE_OBJECT SET ZE_NAME = '" + std::string(c.name) + "' WHERE ZE_ID = " + std::to_string(m_db1));
        ZEIM_Implement generator;
        generator.SessionId(m_session);
        generator.OutputDirectory(m_out);
        generator.LoadFileHeaders();
        std::string file(c.file);
        const std::size_t id = file.find("%d");
        if (id != std::string::npos)
            file.replace(id, 2, std::to_string(m_db1));
        std::string planned;
        for (const ZELI_ListEntry* e = generator.Headers()->Head(); e != nullptr; e = e->Next()) {
            const auto* h = static_cast<const ZEIM_ImplFileHeader*>(e->Element());
            if (h->Type() == ZE_K_OBJ_TABLESPACE)
                planned = std::string(h->Location().View());
        }
        EXPECT_EQ(planned, file);
        EXPECT_NO_THROW(generator.GenerateFiles());
        EXPECT_TRUE(Exists(m_out + "/" + file));
        std::filesystem::remove_all(m_out);
        mkdir(m_out.c_str(), 0700);
    }
}
