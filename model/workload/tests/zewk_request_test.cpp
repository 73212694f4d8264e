// Requests against the schema fixture: what Insert stores for each kind of
// text and bits, the shared statements, Select's text, Update and Delete,
// the view requests (numbering, nesting, names, strictness, deletion to any
// depth), the session above a request and the merge of equal requests.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "zemm_message.h"
#include "zesm_sql.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"

class RequestTest : public WorkloadSchemaTest {
protected:
    void SetUp() override
    {
        WorkloadSchemaTest::SetUp();
        m_appl = WorkloadSchema::Row(m_schema.session, ZE_K_OBJ_APPLICATION, "APPL");
        m_prog = WorkloadSchema::Row(m_appl, ZE_K_OBJ_PROGRAM, "PROG");
        m_txn = WorkloadSchema::Row(m_prog, ZE_K_OBJ_TRANSACTION, "TXN");
        ZEWK_Workload::Invalid(0);
    }

    // A request of the transaction with text, inserted; the status it threw
    // (0: none) in *status.
    ZEWK_Request Inserted(const std::string& name, const std::string& text, unsigned long mod = 0,
                          long* status = nullptr)
    {
        ZEWK_Request r;
        r.Parent(m_txn);
        r.Name(ZEST_String(name.c_str()));
        r.Tune(m_schema.session);
        r.Mod(mod);
        r.SQL_stmt(ZEST_String(text.c_str()));
        long thrown = 0;
        try {
            r.Insert();
        } catch (const ZEEX_Exception& e) {
            thrown = e.Status();
        }
        if (status != nullptr)
            *status = thrown;
        else
            EXPECT_EQ(thrown, 0) << name << ": " << (ZEMM_Message::Count() > 0 ? PendingText(0) : "");
        return r;
    }

    // The requests of the transaction as "name:parent request's name" (the
    // parent empty for an ordinary request), by id.
    std::string Requests()
    {
        const std::string names =
            Text("SELECT GROUP_CONCAT(N, ' ') FROM (SELECT R.ZE_NAME || ':' || COALESCE(P.ZE_NAME, '') N FROM "
                 "ZE_OBJECT R LEFT JOIN ZE_OBJECT P ON P.ZE_ID = R.ZE_NUM_ATTR_05 AND R.ZE_NUM_ATTR_06 = 1 "
                 "WHERE R.ZE_TYPE = 704 AND R.ZE_PARENT = " +
                 std::to_string(m_txn) + " ORDER BY R.ZE_ID)");
        return names == "-999" ? "" : names;  // no row
    }

    long Count(const std::string& table, const std::string& where = "1 = 1")
    {
        return Number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    // The session's stored statements (the views' definitions are the
    // schema's).
    long Statements() { return Count("ZE_SQL", "ZE_ID = " + std::to_string(m_schema.session)); }

    long m_appl = 0, m_prog = 0, m_txn = 0;
};

// Insert by kind of text and bits: the rows in ZE_OBJECT, ZE_REQUEST and
// ZE_SQL, the status bit, the application's bit, the workload's Invalid,
// the warning and the messages left pending.
TEST_F(RequestTest, InsertsByCase)
{
    const struct {
        const char* text;
        unsigned long mod;
        long status;  // thrown
        std::vector<long> pending;  // message ids left
        long requests, statements;  // rows after
        long invalid;  // status bit of the request and its application, Invalid()
    } cases[] = {
        {"SELECT A FROM T WHERE B = :B", 0, 0, {}, 1, 1, 0},
        {"", 0, 0, {}, 1, 0, 0},
        {"SELECT A FROM T WHERE", 0, 7092, {7064, 7092}, 1, 1, 1},
        {"SELECT A FROM T WHERE", 0x8000, 7092, {7092}, 0, 0, 0},
        {"SELECT A FROM NOPE", 0, 7092, {7073, 7092}, 1, 1, 1},
        {"SELECT A FROM NOPE", 0x8000, 7092, {7073, 7092}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " mod " + std::to_string(c.mod));
        Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 704");
        Sql("DELETE FROM ZE_REQUEST");
        Sql("DELETE FROM ZE_SQL WHERE ZE_ID <> 0");
        Sql("UPDATE ZE_OBJECT SET ZE_STATUS = 0 WHERE ZE_ID = " + std::to_string(m_appl));
        ZEWK_Workload::Invalid(0);
        ClearMessages();
        long status = 0;
        const ZEWK_Request r = Inserted("R1", c.text, c.mod, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(PendingIds(), c.pending);
        EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 704"), c.requests);
        EXPECT_EQ(Count("ZE_REQUEST"), c.requests);
        EXPECT_EQ(Statements(), c.statements);
        EXPECT_EQ(ZEWK_Workload::Invalid(), c.invalid);
        EXPECT_EQ(Number("SELECT ZE_STATUS & 1 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(m_appl)), c.invalid);
        if (c.requests == 1) {
            const std::string id = std::to_string(r.Id());
            EXPECT_EQ(Number("SELECT ZE_STATUS & 1 FROM ZE_OBJECT WHERE ZE_ID = " + id), c.invalid);
            EXPECT_EQ(Number("SELECT ZE_SQL_ID FROM ZE_REQUEST WHERE ZE_REQUEST = " + id), r.SQL_stmt_id());
            EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_04 FROM ZE_OBJECT WHERE ZE_ID = " + id), r.SQL_stmt_id());
        }
        if (std::string(c.text).empty()) {
            EXPECT_EQ(r.SQL_stmt_id(), 0);
            EXPECT_EQ(r.Stat_req_sql_hash_id(), 0u);
            EXPECT_EQ(r.Stat_req_lib_cache_addr().View(), "");
        }
    }
}

// Importance 0 is stored as 5; the absolutes are importance and frequency.
TEST_F(RequestTest, ImportanceZeroIsFiveAndTheAbsolutesFollow)
{
    ZEWK_Request r;
    r.Parent(m_txn);
    r.Name(ZEST_String("R1"));
    r.Tune(m_schema.session);
    r.Importance(0);
    r.Frequency(40);
    r.SQL_stmt(ZEST_String("SELECT A FROM T"));
    r.Insert();
    const std::string id = std::to_string(r.Id());
    EXPECT_EQ(Text("SELECT ZE_TUNE || ' ' || ZE_IMP || ' ' || ZE_FREQ || ' ' || ZE_ABS_IMP || ' ' || ZE_ABS_FREQ "
                   "FROM ZE_REQUEST WHERE ZE_REQUEST = " +
                   id),
              std::to_string(m_schema.session) + " 5 40 5 40");
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = " + id), 5);

    // Update_absolutes writes the two absolutes and nothing else.
    r.Abs_imp(2.5);
    r.Abs_freq(7.25);
    r.Importance(9);
    r.Update_absolutes();
    EXPECT_EQ(Text("SELECT ZE_IMP || ' ' || ZE_ABS_IMP || ' ' || ZE_ABS_FREQ FROM ZE_REQUEST WHERE ZE_REQUEST = " + id),
              "5 2.5 7.25");
}

// Two requests with one text share one stored statement; the second delete
// takes it. With Hash_valid the request's hash and address are handed over.
TEST_F(RequestTest, OneTextOneStatementAndTheHashHandedOver)
{
    ZEWK_Request a = Inserted("A", "SELECT A FROM T");
    ZEWK_Request b = Inserted("B", "SELECT A FROM T");
    EXPECT_EQ(a.SQL_stmt_id(), b.SQL_stmt_id());
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_ID <> 0"), 2);
    a.Delete(0);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_ID <> 0"), 1);
    b.Delete(0);
    EXPECT_EQ(Statements(), 0);
    EXPECT_EQ(Count("ZE_REQUEST"), 0);

    ZEWK_Request h;
    h.Parent(m_txn);
    h.Name(ZEST_String("H"));
    h.Tune(m_schema.session);
    h.SQL_stmt(ZEST_String("SELECT B FROM T"));
    h.Hash_valid(1);
    h.Stat_req_sql_hash_id(4000000000UL);
    h.Stat_req_lib_cache_addr(ZEST_String("0A1B2C3D"));
    h.Insert();
    EXPECT_EQ(Text("SELECT ZE_ORIGINAL_HASH_ID || ' ' || ZE_CACHE_ADDR FROM ZE_SQL WHERE ZE_SQL_ID = " +
                   std::to_string(h.SQL_stmt_id())),
              "4000000000 0A1B2C3D");
    EXPECT_EQ(h.Stat_req_lib_cache_addr().View(), "0A1B2C3D");
}

// A request refused for a taken name (7058) inside a transaction that goes
// on and commits, as an import's does, leaves no reference to its
// statement behind: a new text is not stored, a shared one keeps its count.
TEST_F(RequestTest, ARequestRefusedForItsNameReleasesItsStatement)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    Inserted("A", "SELECT A FROM T");
    for (const char* text : {"SELECT B FROM T", "SELECT A FROM T"}) {
        long status = 0;
        Inserted("A", text, 0, &status);
        EXPECT_EQ(status, 7058) << text;
        ClearMessages();
    }
    txn.Commit();
    EXPECT_EQ(Statements(), 1);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_ID <> 0"), 1);
    EXPECT_EQ(Count("ZE_REQUEST"), 1);
}

// A request that stores a statement keeps the statement laid out as the
// export lays out the stored text; none when the stored text (its ";"
// removed) would reach the parser otherwise than the text laid out, or
// when it does not parse. Requests that share a statement share its
// layout, which goes with the last of them; Update keeps the new one's.
TEST_F(RequestTest, KeepsTheLayoutOfTheStatementItStores)
{
    const auto layout = [&](long statement) {
        return Text("SELECT GROUP_CONCAT(ZE_LAYOUT, '') FROM (SELECT ZE_LAYOUT FROM ZE_SQL_LAYOUT WHERE ZE_SQL_ID = " +
                    std::to_string(statement) + " ORDER BY ZE_SEGMENT_ID)");
    };
    const auto laid_out = [](const std::string& text) {
        ZESM_Sql sql;
        sql.Statement(ZEST_String(text.c_str()));
        sql.Parse(ZEST_String("kwf_req_goal"));
        sql.Format(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT, 0);
        return std::string(sql.Statement().View());
    };
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {"select a, b from t where a = 1 and b = 2", true},
        {"SELECT A FROM T WHERE B = 1;", true},  // stored without its ";": the same input
        {"SELECT A FROM T WHERE B = 2 ;", false},  // stored "... 2 ": input "... 2;"
        {"SELECT A FROM NOPE", true},  // parses, fails the analysis
        {"SELECT A FROM T WHERE", false},  // does not parse
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        long status = 0;
        const ZEWK_Request r = Inserted("R" + std::to_string(++n), c.text, 0, &status);
        const std::string id = std::to_string(r.SQL_stmt_id());
        const std::string stored = Text("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = " + id);
        EXPECT_EQ(layout(r.SQL_stmt_id()), c.kept ? laid_out(stored) : "-999");
        if (c.kept) {
            EXPECT_EQ(Text("SELECT ZE_LENGTH FROM ZE_SQL_LAYOUT WHERE ZE_SQL_ID = " + id),
                      std::to_string(laid_out(stored).size()));
        }
    }
    ClearMessages();

    ZEWK_Request a = Inserted("A", "SELECT B FROM T");
    ZEWK_Request b = Inserted("B", "SELECT B FROM T");
    const long shared = a.SQL_stmt_id();
    EXPECT_EQ(Count("ZE_SQL_LAYOUT", "ZE_SQL_ID = " + std::to_string(shared)), 1);
    a.Delete(0);
    EXPECT_EQ(layout(shared), laid_out("SELECT B FROM T"));
    b.SQL_stmt(ZEST_String("SELECT C FROM T WHERE A = 1 AND B = 2"));
    b.Update(0);
    EXPECT_EQ(Count("ZE_SQL_LAYOUT", "ZE_SQL_ID = " + std::to_string(shared)), 0);
    EXPECT_EQ(layout(b.SQL_stmt_id()), laid_out("SELECT C FROM T WHERE A = 1 AND B = 2"));
    const long updated = b.SQL_stmt_id();
    b.Delete(0);
    EXPECT_EQ(Count("ZE_SQL_LAYOUT", "ZE_SQL_ID = " + std::to_string(updated)), 0);
}

// Select: the text only with bit 0x4000, laid out with reformat; a text
// that no longer parses comes back as stored with nothing pending; a
// request without its ZE_REQUEST row selects.
TEST_F(RequestTest, SelectLoadsTheTextAsAskedAndNeverChangesIt)
{
    const ZEWK_Request stored = Inserted("R1", "select a, b from t where a = 1 and b = 2");
    ZEWK_Request r;
    r.Id(stored.Id());
    r.Select(1);
    EXPECT_EQ(r.SQL_stmt().View(), "");
    EXPECT_EQ(r.Tune(), m_schema.session);
    r.Mod(ZEOB_K_MOD_DEPENDENTS);
    r.Select(0);
    EXPECT_EQ(r.SQL_stmt().View(), "select a, b from t where a = 1 and b = 2");
    r.Select(1);
    EXPECT_EQ(r.SQL_stmt().View(), "SELECT A, B\r\n    FROM T\r\n    WHERE A = 1\r\n          AND B = 2");

    Sql("UPDATE ZE_SQL SET ZE_STATEMENT = 'select a from t where' WHERE ZE_SQL_ID = " +
        std::to_string(stored.SQL_stmt_id()));
    ClearMessages();
    r.Select(1);
    EXPECT_EQ(r.SQL_stmt().View(), "select a from t where");
    EXPECT_EQ(ZEMM_Message::Count(), 0);

    Sql("DELETE FROM ZE_REQUEST");
    ZEWK_Request bare;
    bare.Id(stored.Id());
    bare.Tune(77);
    bare.Select(0);
    EXPECT_EQ(bare.Name().View(), "R1");
    EXPECT_EQ(bare.Tune(), 77);
}

// Views: one view request per view read (a view read twice once), view
// requests of view requests with the next free number, the base name of a
// view request, a name over 70 characters skipped, a request name of 31 to
// 70 characters stored (its view request alone fails), deletion to any
// depth.
TEST_F(RequestTest, ViewRequestsByCase)
{
    Inserted("ORDERS", "SELECT V1.A FROM V1, U, V12 WHERE V1.A = U.A AND V12.A = 1 AND EXISTS (SELECT 1 FROM V1)");
    // V12 reads V1 and V2, V2 reads V1.
    EXPECT_EQ(Requests(),
              "ORDERS: ZE$VIEW_01_ORDERS:ORDERS ZE$VIEW_02_ORDERS:ORDERS ZE$VIEW_03_ORDERS:ZE$VIEW_02_ORDERS "
              "ZE$VIEW_04_ORDERS:ZE$VIEW_02_ORDERS ZE$VIEW_05_ORDERS:ZE$VIEW_04_ORDERS");
    // The texts are the views' definitions.
    EXPECT_EQ(Text("SELECT S.ZE_STATEMENT FROM ZE_OBJECT R JOIN ZE_SQL S ON S.ZE_SQL_ID = R.ZE_NUM_ATTR_04 "
                   "WHERE R.ZE_NAME = 'ZE$VIEW_01_ORDERS'"),
              "SELECT A, B FROM APP.T");

    // Deleting the request deletes every view request below it.
    ZEWK_Request orders;
    orders.Parent(m_txn);
    orders.Name(ZEST_String("ORDERS"));
    orders.Type(ZE_K_OBJ_REQUEST);
    ASSERT_EQ(orders.Exists(0), 1);
    orders.Delete(0);
    EXPECT_EQ(Requests(), "");
    EXPECT_EQ(Count("ZE_REQUEST"), 0);
    EXPECT_EQ(Statements(), 0);

    // A view request's own name gives the base name.
    Inserted("ZE$VIEW_03_X", "SELECT A FROM V1");
    EXPECT_EQ(Requests(), "ZE$VIEW_03_X: ZE$VIEW_01_X:ZE$VIEW_03_X");
    Sql("DELETE FROM ZE_OBJECT WHERE ZE_TYPE = 704");

    // 31 to 70 characters: stored, also with a view, whose request alone
    // fails (7087: the name it is made for holds at most 30 characters, and
    // its own name would pass 70 from 60 on) and is skipped.
    const std::string forty(40, 'L'), sixty_five(65, 'S');
    Inserted(forty, "SELECT A FROM T");
    Inserted(forty + "V", "SELECT A FROM V2");
    Inserted(sixty_five, "SELECT A FROM V1");
    EXPECT_EQ(Requests(), forty + ": " + forty + "V: " + sixty_five + ":");
}

// A strict request whose view request fails is removed again (7092); the
// same request without the bit keeps its view-less state.
TEST_F(RequestTest, AStrictRequestWhoseViewFailsIsRemoved)
{
    m_schema.View("APP", "VBAD", "SELECT A FROM APP.NOPE", {"A"});
    long status = 0;
    Inserted("R1", "SELECT A FROM VBAD", 0x8000, &status);
    EXPECT_EQ(status, 7092);
    EXPECT_EQ(Requests(), "");
    ClearMessages();
    Inserted("R2", "SELECT A FROM VBAD");
    EXPECT_EQ(Requests(), "R2: ZE$VIEW_01_R2:R2");
}

// New figures of a request (an UPDATE REQUEST's clauses, a collapse) reach
// its view requests to any depth, which weight the views' tables with them.
TEST_F(RequestTest, TheViewRequestsTakeTheRequestsNewFigures)
{
    const auto figures = [this] {
        return Text(
            "SELECT GROUP_CONCAT(N, ' ') FROM (SELECT O.ZE_NAME || '=' || R.ZE_IMP || '/' || R.ZE_FREQ || '/' || "
            "R.ZE_ABS_FREQ N FROM ZE_OBJECT O JOIN ZE_REQUEST R ON R.ZE_REQUEST = O.ZE_ID WHERE O.ZE_PARENT = " +
            std::to_string(m_txn) + " ORDER BY O.ZE_ID)");
    };
    ZEWK_Request r = Inserted("R1", "SELECT A FROM V2");
    ASSERT_EQ(Requests(), "R1: ZE$VIEW_01_R1:R1 ZE$VIEW_02_R1:ZE$VIEW_01_R1");
    r.Importance(8);
    r.Frequency(40);
    r.Abs_freq(40);
    r.Update_clauses();
    EXPECT_EQ(figures(), "R1=8/40/40 ZE$VIEW_01_R1=8/40/40 ZE$VIEW_02_R1=8/40/40");
    r.Frequency(55);
    r.Write_collapsed();
    EXPECT_EQ(figures(), "R1=8/55/55 ZE$VIEW_01_R1=8/55/55 ZE$VIEW_02_R1=8/55/55");
}

// Update: statistics replaced, the statement released and stored again,
// the status bit cleared or set (the warning only with report), view
// requests made again from 01; a view request alone is refused (7067).
TEST_F(RequestTest, UpdateRewritesTheRequestAndRefusesAViewRequest)
{
    ZEWK_Request r = Inserted("R1", "SELECT A FROM V1, V2");
    r.Stats_defined(1);
    r.Req_stats().uga_memory = 11;
    r.Update(0);
    EXPECT_EQ(Number("SELECT ZE_UGA_MEMORY FROM ZE_WORKLOAD_STATS WHERE ZE_ID = " + std::to_string(r.Id())), 11);
    const long first = r.SQL_stmt_id();
    r.SQL_stmt(ZEST_String("SELECT A FROM V2 WHERE A = 3"));
    r.Update(0);
    EXPECT_NE(r.SQL_stmt_id(), first);
    EXPECT_EQ(Count("ZE_SQL", "ZE_SQL_ID = " + std::to_string(first)), 0);
    EXPECT_EQ(Requests(), "R1: ZE$VIEW_01_R1:R1 ZE$VIEW_02_R1:ZE$VIEW_01_R1");

    r.SQL_stmt(ZEST_String("SELECT NOPE FROM T"));
    ClearMessages();
    EXPECT_NO_THROW(r.Update(0));
    EXPECT_EQ(Number("SELECT ZE_STATUS & 1 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(r.Id())), 1);
    try {
        r.Update(1);
        ADD_FAILURE() << "no warning with report";
    } catch (const ZEEX_Warning& e) {
        EXPECT_EQ(e.Status(), 7073);
    }
    r.SQL_stmt(ZEST_String("SELECT A FROM T"));
    r.Update(1);
    EXPECT_EQ(Number("SELECT ZE_STATUS & 1 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(r.Id())), 0);
    EXPECT_EQ(Requests(), "R1:");

    // A view request alone: 7067, nothing changed; the property page leaves
    // it alone.
    r.SQL_stmt(ZEST_String("SELECT A FROM V1"));
    r.Update(0);
    ZEWK_Request view;
    view.Parent(m_txn);
    view.Name(ZEST_String("ZE$VIEW_01_R1"));
    view.Type(ZE_K_OBJ_REQUEST);
    ASSERT_EQ(view.Exists(0), 1);
    view.Mod(ZEOB_K_MOD_DEPENDENTS);
    view.Select(0);
    const std::string before = Requests();
    for (const bool update : {true, false}) {
        try {
            if (update)
                view.Update(0);
            else
                view.Delete(0);
            ADD_FAILURE() << "a view request changed alone";
        } catch (const ZEEX_Error& e) {
            EXPECT_EQ(e.Status(), 7067);
        }
    }
    view.SQL_stmt_edit(ZEST_String("SELECT B FROM T"));
    view.UpdateFromUI();
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(Count("ZE_SQL", "ZE_STATEMENT = 'SELECT B FROM T'"), 0);
}

// A request's misses and row count pass 32 bits whole through its row:
// Insert and Update write them to ZE_NUM_ATTR_09 and _10, Select and a
// read of the transaction's rows take them back; a row stored with 32-bit
// figures (an older repository's) reads as it is.
TEST_F(RequestTest, TheCountsKeepEveryFigureUpTo2To53ThroughTheRow)
{
    const std::string columns = "SELECT CAST(ZE_NUM_ATTR_09 AS TEXT) || ' ' || CAST(ZE_NUM_ATTR_10 AS TEXT) FROM "
                                "ZE_OBJECT WHERE ZE_ID = ";
    ZEWK_Request r;
    r.Parent(m_txn);
    r.Name(ZEST_String("R1"));
    r.Tune(m_schema.session);
    r.SQL_stmt(ZEST_String("SELECT A FROM T"));
    r.Stat_req_missed(3000000000L);
    r.Stat_req_row_cnt(ZEWK_Request::kLargestCount);
    r.Insert();
    const std::string id = std::to_string(r.Id());
    EXPECT_EQ(Text(columns + id), "3000000000 9007199254740992");
    const auto read = [&] {
        ZEWK_Request back;
        back.Id(r.Id());
        back.Select(0);
        std::string figures = std::to_string(back.Stat_req_missed()) + " " + std::to_string(back.Stat_req_row_cnt());
        // The transaction's rows read at once, as its collapse and the
        // export read them.
        ZEWK_Request reader;
        reader.SelectChildrenById(m_txn, ZE_K_OBJ_REQUEST, [&] {
            ZEWK_Request taken;
            taken.TakeRow(reader);
            figures += " " + std::to_string(taken.Stat_req_missed()) + " " + std::to_string(taken.Stat_req_row_cnt());
        });
        return figures;
    };
    EXPECT_EQ(read(), "3000000000 9007199254740992 3000000000 9007199254740992");
    r.Stat_req_missed(4294967296L);
    r.Stat_req_row_cnt(2147483648L);
    r.Update_clauses();
    EXPECT_EQ(Text(columns + id), "4294967296 2147483648");
    EXPECT_EQ(read(), "4294967296 2147483648 4294967296 2147483648");
    Sql("UPDATE ZE_OBJECT SET ZE_NUM_ATTR_09 = 7, ZE_NUM_ATTR_10 = 2147483647 WHERE ZE_ID = " + id);
    EXPECT_EQ(read(), "7 2147483647 7 2147483647");
}

// The insert's kept lists are per address: an object of another class made
// where a request inserted binds its own number columns, not the request's
// wider counts.
TEST_F(RequestTest, AnObjectMadeWhereARequestWasInsertsItsOwnNumbers)
{
    struct Plain : ZEOB_Base {
        using ZEOB_Base::NumAttr;
    };
    alignas(ZEWK_Request) alignas(Plain) unsigned char place[sizeof(ZEWK_Request) + sizeof(Plain)];
    auto* request = new (place) ZEWK_Request;
    request->Parent(m_txn);
    request->Name(ZEST_String("R1"));
    request->Stat_req_row_cnt(3000000000L);
    request->ZEOB_Base::Insert();
    request->~ZEWK_Request();
    auto* plain = new (place) Plain;
    plain->Parent(m_txn);
    plain->Type(ZE_K_OBJ_REQUEST);
    plain->Name(ZEST_String("R2"));
    plain->NumAttr(10, 12);
    plain->Insert();
    EXPECT_EQ(Number("SELECT ZE_NUM_ATTR_10 FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(plain->Id())), 12);
    plain->~Plain();
}

// The session above a request; a broken chain and one of eleven levels
// without an application end with 7053.
TEST_F(RequestTest, TheSessionAboveARequest)
{
    ZEWK_Request r = Inserted("R1", "SELECT A FROM T");
    EXPECT_EQ(r.Select_tune_id(), m_schema.session);

    long parent = m_schema.session;
    for (int i = 0; i < 11; ++i)
        parent = WorkloadSchema::Row(parent, ZE_K_OBJ_TRANSACTION, ("L" + std::to_string(i)).c_str());
    for (const long start : {parent, 999999L}) {
        ZEWK_Request lost;
        lost.Id(r.Id());
        lost.Parent(start);
        try {
            lost.Select_tune_id();
            ADD_FAILURE() << "a session above " << start;
        } catch (const ZEEX_Warning& e) {
            EXPECT_EQ(e.Status(), 7053);
        }
    }
}

// Load_req_ids lists a transaction's requests by id, owned by the list.
TEST_F(RequestTest, TheRequestIdsOfATransaction)
{
    const long b = Inserted("B", "").Id();
    const long a = Inserted("A", "").Id();
    ZELI_List ids;
    ZEWK_Request::Load_req_ids(ZEVA_Int(static_cast<int32_t>(m_txn)), ids);
    ASSERT_EQ(ids.Count(), 2);
    EXPECT_EQ(static_cast<long>(*static_cast<ZEWK_RequestId*>(ids[0])), b);
    EXPECT_EQ(static_cast<long>(*static_cast<ZEWK_RequestId*>(ids[1])), a);
    EXPECT_EQ(ids.Head()->Owned(), 1);
}

// The merge: the same statement and address fold into the first (frequencies
// summed, the larger importance, statistics summed); another statement (even
// with the same hash), another address, or
// no statement, is appended.
TEST(RequestMerge, EqualRequestsFoldIntoTheFirst)
{
    const auto make = [](long sql, unsigned long hash, const char* address, long importance, long frequency, long uga) {
        auto* r = new ZEWK_Request;
        r->SQL_stmt_id(sql);
        r->Stat_req_sql_hash_id(hash);
        r->Stat_req_lib_cache_addr(ZEST_String(address));
        r->Importance(importance);
        r->Frequency(frequency);
        if (uga > 0) {
            r->Stats_defined(1);
            r->Req_stats().uga_memory = uga;
        }
        return r;
    };
    ZELI_List list(ZELI_REFERENCE);
    std::vector<ZEWK_Request*> all = {make(1, 7, "A", 3, 2, 0), make(1, 7, "A", 8, 3, 10), make(2, 7, "A", 1, 4, 5),
                                      make(1, 7, "B", 9, 1, 0), make(0, 7, "A", 1, 1, 0)};
    for (ZEWK_Request* r : all)
        zewk_merge_req(r, &list);
    // The third has another statement with the same hash: it stays apart.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], all[0]);
    EXPECT_EQ(list[1], all[2]);
    EXPECT_EQ(list[2], all[3]);
    EXPECT_EQ(list[3], all[4]);
    EXPECT_EQ(all[0]->Frequency(), 5);
    EXPECT_EQ(all[0]->Importance(), 8);
    EXPECT_EQ(all[0]->Modified(), 1);
    EXPECT_EQ(all[0]->Stats_defined(), 1);
    EXPECT_EQ(all[0]->Req_stats().uga_memory, 10);
    EXPECT_EQ(std::vector<long>({all[1]->Duplicate(), all[2]->Duplicate(), all[3]->Duplicate(), all[4]->Duplicate()}),
              std::vector<long>({1, 0, 0, 0}));
    for (ZEWK_Request* r : all)
        delete r;
}
