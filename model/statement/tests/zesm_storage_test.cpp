// Statement storage on a fresh repository: the hash, one row per session
// and text shared by references, the pieces of long texts, the last
// reference taking the analysis rows with it, and the failures.
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "zesm_msgids.h"
#include "zesm_sql.h"

namespace {

// Exercises ZESM_Sql from hashing through storing, reading back and deleting, and checks the
// tables with plain SQL. Insert looks for the same text in the same session: a match gains a
// reference and hands back the existing id, otherwise a new row is written, with text past 2000
// characters going to ZE_SQL_SEG. Delete lowers the count until the last reference takes the row,
// its pieces and its analysis rows. The hash, error and tree tests need no repository and use
// plain TEST.
class StorageTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
    }
    // Returns the id of the row that holds the text, new or already there, so comparing two
    // results tells whether a row was shared. The hash passed in ends up as the original hash;
    // Insert computes the stored one itself.
    static long Stored(const std::string& text, long tune, uint32_t hash = 0)
    {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(text.c_str()));
        sql.Tune(tune);
        sql.Sql_hash_id(hash);
        sql.Insert();
        return sql.Id();
    }
    static long Count(const std::string& table, long id)
    {
        return Number("SELECT COUNT(*) FROM " + table + " WHERE ZE_SQL_ID = " + std::to_string(id));
    }
};

TEST(StatementHash, BytesAsSignedChars)
{
    // The values fit a hash that shifts left by 5 bits and XORs in the next byte: A0 gives 65 * 32
    // = 2080, XOR 48 = 2064, and BP gives 66 * 32 = 2112, XOR 80 = 2064. The byte 0xE9 counts as
    // -23, which is 4294967273 in 32 unsigned bits; taken as unsigned it would be 233.
    const struct {
        std::string text;
        uint32_t hash;
    } cases[] = {
        {"abc", 100387}, {"\xe9", 4294967273u}, {"", 0}, {"A0", 2064}, {"BP", 2064},
    };
    for (const auto& c : cases) {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(c.text.c_str()));
        sql.Compute_hash();
        EXPECT_EQ(sql.Sql_hash_id(), c.hash) << c.text;
    }
}

TEST_F(StorageTest, OneRowPerSessionAndTextSharedByReferences)
{
    ZESM_Sql sql;
    sql.Statement(ZEST_String("SELECT A FROM T;"));
    sql.Tune(10);
    sql.Sql_hash_id(77);
    sql.Cache_address(ZEST_String(ZESM_Sql::Default_cache()));
    sql.Insert();
    // The final semicolon is cut before storing, leaving 15 of 16 characters, so the same text
    // without it finds this row below.
    EXPECT_EQ(std::string(sql.Statement().View()), "SELECT A FROM T");
    EXPECT_EQ(sql.Original_hash_id(), 77u);
    EXPECT_EQ(sql.Length(), 15);
    const long id = sql.Id();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Stored("SELECT A FROM T", 10), id);
    EXPECT_NE(Stored("SELECT A FROM T", 11), id);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + std::to_string(id)), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 2);
    EXPECT_EQ(Text("SELECT ZE_SQL_HASH_ID || ' ' || ZE_ORIGINAL_HASH_ID || ' ' || ZE_CACHE_ADDR FROM ZE_SQL "
                   "WHERE ZE_SQL_ID = " +
                   std::to_string(id)),
              "1786775066 77 EEEEEEEEEEEEEEEE");

    // Two texts with one hash in one session get a row each.
    const long a0 = Stored("SELECT A0 FROM T", 10);
    // The text around A0 and BP is the same, so the hashes stay equal. The lookup must compare the
    // text too, or BP would take a reference on the A0 row.
    const long bp = Stored("SELECT BP FROM T", 10);
    EXPECT_NE(a0, bp);
    EXPECT_EQ(Stored("SELECT BP FROM T", 10), bp);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + std::to_string(bp)), 2);

    // The hash is stored as unsigned and read back as its bits.
    ZESM_Sql high;
    high.Statement(ZEST_String("\xe9"));
    high.Tune(10);
    // All 32 bits are set, so a signed conversion on the way in or out would show as -1.
    high.Sql_hash_id(4294967295u);
    high.Insert();
    EXPECT_EQ(Text("SELECT ZE_SQL_HASH_ID || ' ' || ZE_ORIGINAL_HASH_ID FROM ZE_SQL WHERE ZE_SQL_ID = " +
                   std::to_string(high.Id())),
              "4294967273 4294967295");
    ZESM_Sql back;
    back.Id(high.Id());
    back.Select();
    EXPECT_EQ(back.Original_hash_id(), 4294967295u);
    EXPECT_EQ(std::string(back.Statement().View()), "\xe9");
}

TEST_F(StorageTest, LongTextsContinueInPiecesOf2000Characters)
{
    // The first 2000 characters stay in ZE_SQL and the rest is cut into pieces: 4500 is 2000 +
    // 2000 + 500, so two pieces with 500 in the last.
    const struct {
        long length;
        long pieces;
        long last;
    } cases[] = {{2000, 0, 0}, {2001, 1, 1}, {4001, 2, 1}, {4500, 2, 500}};
    for (const auto& c : cases) {
        std::string text(static_cast<std::size_t>(c.length), 'x');
        text.replace(0, 6, "SELECT");
        text += std::to_string(c.length);  // a text of its own
        text.resize(static_cast<std::size_t>(c.length));
        const long id = Stored(text, 1);
        EXPECT_EQ(Count("ZE_SQL_SEG", id), c.pieces) << c.length;
        if (c.pieces) {
            EXPECT_EQ(Number("SELECT ZE_LENGTH FROM ZE_SQL_SEG WHERE ZE_SQL_ID = " + std::to_string(id) +
                             " AND ZE_SEGMENT_ID = " + std::to_string(c.pieces)),
                      c.last);
        }
        ZESM_Sql read;
        read.Id(id);
        read.Select();
        EXPECT_EQ(read.Length(), c.length);
        EXPECT_EQ(std::string(read.Statement().View()), text) << c.length;
        EXPECT_EQ(read.Ref_count(), 1);
        // The same long text gains a reference.
        EXPECT_EQ(Stored(text, 1), id);
    }

    // Characters, not bytes: a two-byte character on the boundary stays whole.
    std::string multi(1999, 'a');
    // 1999 + 3 makes 2002 characters in 2004 bytes. The first two-byte character is number 2000
    // and ends the main row; the second starts the piece. The literal is split before b because b
    // is a hex digit and would be read as part of the escape.
    multi += "\xc3\xa9\xc3\xa9"
             "b";
    const long id = Stored(multi, 1);
    EXPECT_EQ(Text("SELECT ZE_SEGMENT FROM ZE_SQL_SEG WHERE ZE_SQL_ID = " + std::to_string(id)),
              "\xc3\xa9"
              "b");
    ZESM_Sql read;
    read.Id(id);
    read.Select();
    EXPECT_EQ(read.Length(), 2002);
    EXPECT_EQ(std::string(read.Statement().View()), multi);
}

TEST_F(StorageTest, DeleteDropsOneReferenceAndTheLastTakesEverything)
{
    std::string text(2500, 'y');
    const long id = Stored(text, 3);
    Stored(text, 3);
    Stored(text, 3);
    const char* const analysis[] = {"ZE_SQL_EXPRESSION",      "ZE_SQL_CONTEXT",      "ZE_SQL_GROUP_BY_COLUMN",
                                    "ZE_SQL_ORDER_BY_COLUMN", "ZE_SQL_WHERE_COLUMN", "ZE_SQL_SELECT_COLUMN",
                                    "ZE_SQL_UPDATE_COLUMN",   "ZE_SQL_HINT"};
    for (const char* table : analysis) {
        Sql(std::string("INSERT INTO ") + table + " (ZE_SQL_ID, ZE_EXPRESSION) VALUES (" + std::to_string(id) + ", 1)");
        Sql(std::string("INSERT INTO ") + table + " (ZE_SQL_ID, ZE_EXPRESSION) VALUES (" + std::to_string(id + 1000) +
            ", 1)");
    }
    ZESM_Sql sql;
    sql.Id(id);
    sql.Delete();
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = " + std::to_string(id)), 2);
    // The second and third calls take the count from 2 to 0, and the last one clears the tables.
    sql.Delete();
    sql.Delete();
    EXPECT_EQ(Count("ZE_SQL", id), 0);
    EXPECT_EQ(Count("ZE_SQL_SEG", id), 0);
    for (const char* table : analysis) {
        EXPECT_EQ(Count(table, id), 0) << table;
        EXPECT_EQ(Count(table, id + 1000), 1) << table;  // another statement's rows stay
    }
    // An id without a row: nothing happens.
    sql.Delete();
    sql.Id(987654);
    sql.Delete();
    EXPECT_TRUE(PendingIds().empty());
}

TEST_F(StorageTest, MissingStatementAndParsedValueAndNoControlRow)
{
    ZESM_Sql sql;
    sql.Id(424242);
    Thrown t = Catch([&] { sql.Select(); });
    EXPECT_EQ(t.status, 7053);
    EXPECT_FALSE(t.warning);
    ASSERT_EQ(PendingIds(), std::vector<long>{7053});
    EXPECT_NE(PendingText(0).find("SQL statement"), std::string::npos) << PendingText(0);
    ClearMessages();
    EXPECT_EQ(Catch([&] { sql.Select_parsed(); }).status, 7053);
    ClearMessages();

    const long id = Stored("SELECT 1 FROM DUAL", 5);
    ZESM_Sql parsed;
    parsed.Id(id);
    parsed.Parsed(3);
    parsed.Update_parsed();
    // A second object does the reading, so the 3 has to come from the repository and not from
    // memory.
    ZESM_Sql read;
    read.Id(id);
    read.Select_parsed();
    EXPECT_EQ(read.Parsed(), 3);

    // Without a control row no id can be drawn: nothing is stored.
    Sql("DELETE FROM ZE_REP_CONTROL");
    EXPECT_EQ(Catch([] { Stored("SELECT 2 FROM DUAL", 5); }).status, 7041);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_SQL"), 1);
}

TEST(StatementErrors, NotFoundSignals)
{
    // Messages pending from earlier tests would spoil the count of 1 below.
    ZEMM_Message::PurgeAll();
    try {
        zesm_log_sql_not_found(ZEST_String("APP.ORDERS"), ZEST_String("view APP.V"));
        FAIL();
    } catch (const ZESM_Error& e) {
        EXPECT_EQ(e.Status(), 7073);
        ASSERT_EQ(ZEMM_Message::Count(), 1);
        const std::string text(ZEMM_Message::Pending(0)->Message().View());
        EXPECT_NE(text.find("APP.ORDERS"), std::string::npos) << text;
        EXPECT_NE(text.find("view APP.V"), std::string::npos) << text;
    }
    ZEMM_Message::Purge();
    EXPECT_THROW(zesm_signal_not_found(ZEST_String("where column")), ZEEX_Error);
    EXPECT_EQ(ZESM_Error().Status(), 7031);
    // The statement model's exception is a warning.
    EXPECT_THROW(throw ZESM_Error(7073), ZEEX_Warning);
    ZEMM_Message::Purge();
}

TEST(StatementRecord, TreeOwnership)
{
    zepr_tree* mine = nullptr;
    ZEPR_TreeOps::Build_leaf(&mine, ZEPR_LEAF_INT);
    {
        ZESM_Sql borrowed(mine);
        EXPECT_EQ(borrowed.Tree(), mine);
        EXPECT_EQ(borrowed.Type(), ZE_K_OBJ_NONE);
        borrowed.Statement(ZEST_String("SELECT 1 FROM T"));
        // A new text drops the tree of the old one but doesn't free a tree passed to the
        // constructor: the caller still reads and releases it below.
        EXPECT_EQ(borrowed.Tree(), nullptr);
        EXPECT_EQ(borrowed.Length(), 15);
    }
    // The caller's tree is still its own.
    EXPECT_EQ(mine->count, ZEPR_LEAF_INT);
    ZEPR_TreeOps::Release_tree(mine);
    ZESM_Sql sql;
    sql.Statement(ZEST_String("X"));
    // A new id clears the text and length, so set the id first and the text after it.
    sql.Id(5);
    EXPECT_EQ(sql.Id(), 5);
    EXPECT_EQ(std::string(sql.Statement().View()), "");
    EXPECT_EQ(sql.Length(), 0);
    EXPECT_EQ(std::string(ZESM_Sql::Default_cache()), "EEEEEEEEEEEEEEEE");
}

}  // namespace
