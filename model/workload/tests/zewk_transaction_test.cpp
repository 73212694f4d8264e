// Transactions and programs against the schema fixture: storage with and
// without statistics, replacement, deletion with everything below, the
// request collapse of a transaction and the transaction collapse of a
// program, both writing what they changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zedm_nodes.h"
#include "zemm_message.h"
#include "zeui_attribute.h"
#include "zewk_objects.h"
#include "zewk_schema_fixture.h"

class TransactionTest : public WorkloadSchemaTest {
protected:
    void SetUp() override
    {
        WorkloadSchemaTest::SetUp();
        m_appl = WorkloadSchema::Row(m_schema.session, ZE_K_OBJ_APPLICATION, "APPL");
        ZEWK_Program p;
        p.Parent(m_appl);
        p.Name(ZEST_String("PROG"));
        p.Insert();
        m_prog = p.Id();
    }

    long Transaction(const std::string& name, long frequency = 1, long uga = 0)
    {
        ZEWK_Transaction t;
        t.Parent(m_prog);
        t.Name(ZEST_String(name.c_str()));
        t.Frequency(frequency);
        if (uga > 0) {
            t.Stats_defined(1);
            t.Txn_stats().uga_memory = uga;
        }
        t.Insert();
        return t.Id();
    }

    // A request of transaction txn; a cache address other than the
    // statement's own makes a different identity.
    long Request(long txn, const std::string& name, const std::string& text, long importance = 5, long frequency = 1,
                 const char* address = nullptr, long uga = 0)
    {
        ZEWK_Request r;
        r.Parent(txn);
        r.Name(ZEST_String(name.c_str()));
        r.Tune(m_schema.session);
        r.Importance(importance);
        r.Frequency(frequency);
        r.SQL_stmt(ZEST_String(text.c_str()));
        if (address != nullptr) {
            r.Hash_valid(1);
            r.Stat_req_lib_cache_addr(ZEST_String(address));
        }
        if (uga > 0) {
            r.Stats_defined(1);
            r.Req_stats().uga_memory = uga;
        }
        r.Insert();
        return r.Id();
    }

    // The requests of txn as "name importance frequency absimp absfreq",
    // by id.
    std::string Requests(long txn)
    {
        return Text("SELECT GROUP_CONCAT(N, ', ') FROM (SELECT O.ZE_NAME || ' ' || O.ZE_NUM_ATTR_01 || ' ' || "
                    "O.ZE_NUM_ATTR_02 || ' ' || R.ZE_IMP || ' ' || R.ZE_FREQ || ' ' || R.ZE_ABS_IMP || ' ' || "
                    "R.ZE_ABS_FREQ N FROM ZE_OBJECT O JOIN ZE_REQUEST R ON R.ZE_REQUEST = O.ZE_ID WHERE "
                    "O.ZE_PARENT = " +
                    std::to_string(txn) + " ORDER BY O.ZE_ID)");
    }

    long Count(const std::string& table, const std::string& where = "1 = 1")
    {
        return Number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }

    // The session's stored statements (the views' definitions are the
    // schema's).
    long Statements() { return Count("ZE_SQL", "ZE_ID = " + std::to_string(m_schema.session)); }

    long m_appl = 0, m_prog = 0;
};

// Storage: statistics with the row or not, a missing id (7053), replacement
// with bit 0x1, and deletion with the requests, their view requests, their
// statistics and statements.
TEST_F(TransactionTest, StoredReplacedAndDeletedWithEverythingBelow)
{
    const long plain = Transaction("PLAIN");
    const long measured = Transaction("MEASURED", 2, 64);
    EXPECT_EQ(Count("ZE_WORKLOAD_STATS"), 1);
    ZEWK_Transaction t;
    t.Id(measured);
    t.Select();
    EXPECT_EQ(t.Txn_stats().uga_memory, 64);
    EXPECT_EQ(t.Frequency(), 2);
    t.Id(plain + 1000);
    EXPECT_THROW(t.Select(), ZEEX_Warning);

    Request(measured, "R1", "SELECT A FROM V1", 5, 1, nullptr, 9);
    Request(measured, "R2", "SELECT A FROM T");
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 704"), 3);  // R1's view request with it
    EXPECT_EQ(Count("ZE_WORKLOAD_STATS"), 2);

    // Replacing gives a new id and removes the old one's requests.
    ZEWK_Transaction again;
    again.Parent(m_prog);
    again.Name(ZEST_String("MEASURED"));
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Insert();
    EXPECT_NE(again.Id(), measured);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + std::to_string(measured)), 0);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE = 704"), 0);
    EXPECT_EQ(Count("ZE_REQUEST"), 0);
    EXPECT_EQ(Statements(), 0);
    EXPECT_EQ(Count("ZE_WORKLOAD_STATS"), 0);

    // Without the bit the name is taken.
    ZEWK_Transaction taken;
    taken.Parent(m_prog);
    taken.Name(ZEST_String("PLAIN"));
    try {
        taken.Insert();
        ADD_FAILURE() << "inserted twice";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7058);
    }
}

// The request collapse: equal texts and address fold into the first
// (frequency summed, importance the larger, its rows rewritten), the
// others are gone with their statements; another address stays; a request
// without a statement stays; view requests are untouched; keep 0 leaves no
// list.
TEST_F(TransactionTest, TheRequestCollapseWritesTheMergedRequest)
{
    const long txn = Transaction("T1");
    Request(txn, "A", "SELECT A FROM T", 3, 10, nullptr, 5);
    Request(txn, "B", "SELECT A FROM T", 7, 20);
    Request(txn, "C", "SELECT A FROM T", 4, 30, nullptr, 6);
    Request(txn, "D", "SELECT A FROM T", 9, 1, "OTHER");
    Request(txn, "E", "");
    Request(txn, "F", "SELECT A FROM V1", 1, 2);
    const long sql_before = Statements();
    ZEWK_Transaction t;
    t.Id(txn);
    t.Select();
    t.Collapse(0);
    EXPECT_EQ(t.Req_list(), nullptr);
    EXPECT_EQ(Requests(txn),
              "A 7 60 7 60 7 60, D 9 1 9 1 9 1, E 5 1 5 1 5 1, F 1 2 1 2 1 2, "
              "ZE$VIEW_01_F 1 2 1 2 1 2");
    // The merged statistics are the sum, written to A's row.
    EXPECT_EQ(Number("SELECT ZE_UGA_MEMORY FROM ZE_WORKLOAD_STATS W JOIN ZE_OBJECT O ON O.ZE_ID = W.ZE_ID "
                     "WHERE O.ZE_NAME = 'A'"),
              11);
    EXPECT_EQ(Count("ZE_WORKLOAD_STATS"), 1);
    // B and C released their references; the shared row is A's alone.
    EXPECT_EQ(Statements(), sql_before);
    EXPECT_EQ(Number("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_STATEMENT = 'SELECT A FROM T'"), 2);  // A and D

    // Nothing to merge: nothing changes.
    const std::string after = Requests(txn);
    t.Collapse(1);
    ASSERT_NE(t.Req_list(), nullptr);
    EXPECT_EQ(t.Req_list()->Count(), 4);
    EXPECT_EQ(Requests(txn), after);
}

// Two different statements whose hashes are equal (two characters 32
// places apart swapped) are two requests: only equal texts merge.
TEST_F(TransactionTest, TheRequestCollapseMergesOnlyEqualTexts)
{
    const std::string filler(31, 'z');
    const std::string first = "SELECT A FROM T WHERE C = 'p" + filler + "q'";
    const std::string second = "SELECT A FROM T WHERE C = 'q" + filler + "p'";
    ASSERT_EQ(ZEST_String(first.c_str()).ComputeHash(), ZEST_String(second.c_str()).ComputeHash());
    const long txn = Transaction("T1");
    Request(txn, "A", first.c_str(), 3, 10);
    Request(txn, "B", second.c_str(), 7, 20);
    Request(txn, "C", first.c_str(), 4, 30);
    ZEWK_Transaction t;
    t.Id(txn);
    t.Select();
    t.Collapse(0);
    EXPECT_EQ(Requests(txn), "A 4 40 4 40 4 40, B 7 20 7 20 7 20");
}

// The transaction collapse of a program: A and A' (same statements in the
// same order) merge into A, rewritten with the summed frequency and
// statistics and the position-wise larger request figures; B (another
// order) stays; two empty transactions merge; a program without
// transactions is left alone.
TEST_F(TransactionTest, TheProgramCollapseWritesTheMergedTransaction)
{
    const long a = Transaction("A", 2, 10);
    Request(a, "A1", "SELECT A FROM T", 3, 1);
    Request(a, "A2", "SELECT B FROM U", 5, 4);
    const long a2 = Transaction("A2", 3, 20);
    Request(a2, "B1", "SELECT A FROM T", 6, 2);
    Request(a2, "B2", "SELECT B FROM U", 1, 1);
    const long b = Transaction("B");
    Request(b, "C1", "SELECT B FROM U");
    Request(b, "C2", "SELECT A FROM T");
    const long e1 = Transaction("E1");
    const long e2 = Transaction("E2", 5);
    ZEWK_Program program;
    program.Id(m_prog);
    program.Select();
    program.Collapse();

    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID IN (" + std::to_string(a2) + ", " + std::to_string(e2) + ")"), 0);
    EXPECT_EQ(Count("ZE_OBJECT",
                    "ZE_ID IN (" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(e1) + ")"),
              3);
    ZEWK_Transaction merged;
    merged.Id(a);
    merged.Select();
    EXPECT_EQ(merged.Frequency(), 5);
    EXPECT_EQ(merged.Txn_stats().uga_memory, 30);
    EXPECT_EQ(Requests(a), "A1 6 2 6 2 6 2, A2 5 4 5 4 5 4");
    ZEWK_Transaction empty;
    empty.Id(e1);
    empty.Select();
    EXPECT_EQ(empty.Frequency(), 6);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_PARENT = " + std::to_string(a2)), 0);
    EXPECT_EQ(Count("ZE_WORKLOAD_STATS"), 1);

    // A program without transactions.
    ZEWK_Program lone;
    lone.Parent(m_appl);
    lone.Name(ZEST_String("LONE"));
    lone.Insert();
    const long objects = Count("ZE_OBJECT");
    lone.Collapse();
    EXPECT_EQ(Count("ZE_OBJECT"), objects);
}

// Programs: the defaults, replacement with a new id, a taken name (7058),
// the progress message of Delete (9054 with the qualified name), a cancel
// at it deleting nothing, ids by name.
TEST_F(TransactionTest, ProgramsStoredReplacedDeletedAndListed)
{
    const ZEWK_Program fresh;
    EXPECT_EQ(std::vector<long>({fresh.Importance(), fresh.Frequency(), fresh.Cycle_type(), fresh.Type()}),
              std::vector<long>({5, 1, ZEWK_CYCLE_NONE, ZE_K_OBJ_PROGRAM}));

    const long txn = Transaction("T1");
    Request(txn, "R", "SELECT A FROM V1");
    ZEWK_Program again;
    again.Parent(m_appl);
    again.Name(ZEST_String("PROG"));
    try {
        again.Insert();
        ADD_FAILURE() << "inserted twice";
    } catch (const ZEEX_Exception& e) {
        EXPECT_EQ(e.Status(), 7058);
    }
    again.Mod(ZEOB_K_MOD_REPLACE);
    again.Insert();
    EXPECT_NE(again.Id(), m_prog);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_TYPE IN (703, 704)"), 0);
    EXPECT_EQ(Count("ZE_REQUEST"), 0);

    ZEWK_Program b;
    b.Parent(m_appl);
    b.Name(ZEST_String("A_SECOND"));
    b.Insert();
    ZELI_List ids;
    ZEWK_Program::Load_prog_ids(ZEVA_Int(static_cast<int32_t>(m_appl)), ids);
    ASSERT_EQ(ids.Count(), 2);
    EXPECT_EQ(static_cast<long>(*static_cast<ZEWK_ProgramId*>(ids[0])), b.Id());

    // The progress message names the program; a cancel there deletes
    // nothing.
    std::vector<std::string> shown;
    static std::vector<std::string>* messages = nullptr;
    messages = &shown;
    zeut_set_wip([](const ZEST_String& text) { messages->emplace_back(text.View()); });
    again.Delete(0);
    EXPECT_TRUE(shown.empty());
    ClearMessages();
    zeut_set_ctrl_c();
    long status = 0;
    try {
        b.Delete(1);
    } catch (const ZEEX_Exception& e) {
        status = e.Status();
    }
    zeut_clear_ctrl_c();
    zeut_set_wip(nullptr);
    EXPECT_EQ(status, 7011);
    EXPECT_EQ(Count("ZE_OBJECT", "ZE_ID = " + std::to_string(b.Id())), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("APPL.A_SECOND"), std::string::npos) << shown[0];
}

// The navigator's node classes load their objects through the workload's
// hooks: a program, a transaction with its statistics, a request with its
// statistics and its text.
TEST_F(TransactionTest, TheNavigatorLoadsEachObject)
{
    const long txn = Transaction("T1", 3, 21);
    const long request = Request(txn, "R1", "SELECT A FROM T", 5, 1, nullptr, 8);
    ZEDM_DIR_Program program;
    program.Id(m_prog);
    program.Type(ZE_K_OBJ_PROGRAM);
    auto* p = dynamic_cast<ZEWK_Program*>(program.LoadObject(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name().View(), "PROG");
    ZEDM_DIR_Transaction transaction;
    transaction.Id(txn);
    transaction.Type(ZE_K_OBJ_TRANSACTION);
    auto* t = dynamic_cast<ZEWK_Transaction*>(transaction.LoadObject(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Frequency(), 3);
    EXPECT_EQ(t->Txn_stats().uga_memory, 21);
    ZEDM_DIR_Request node;
    node.Id(request);
    node.Type(ZE_K_OBJ_REQUEST);
    auto* r = dynamic_cast<ZEWK_Request*>(node.LoadObject(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SQL_stmt().View(), "SELECT A FROM T");
    EXPECT_EQ(r->Req_stats().uga_memory, 8);
    EXPECT_EQ(r->Tune(), m_schema.session);
}

namespace {

// The descriptors of an object after its header: "label flags min max"
// each, in order.
std::vector<std::string> Descriptors(ZEOB_Base& object)
{
    std::vector<std::string> out;
    for (const ZELI_ListEntry* e = object.Attributes().Head(); e != nullptr; e = e->Next()) {
        const auto* a = static_cast<const ZEUI_Attribute*>(e->Element());
        if (a->Label() >= 9054)
            out.push_back(std::to_string(a->Label()) + " " + std::to_string(a->Flags()) + " " +
                          std::to_string(a->RangeMin()) + " " + std::to_string(a->RangeMax()));
    }
    return out;
}

// The value of the descriptor labelled label, as text.
std::string Shown(ZEOB_Base& object, long label)
{
    for (const ZELI_ListEntry* e = object.Attributes().Head(); e != nullptr; e = e->Next()) {
        const auto* a = static_cast<const ZEUI_Attribute*>(e->Element());
        if (a->Label() == label) {
            ZEST_String text;
            a->Value()->String(text);
            return std::string(text.View());
        }
    }
    return "(none)";
}

}  // namespace

// The property pages: labels, flags and ranges per class; the trace and
// statistics fields only when defined; a view request read-only; the
// statistics shown from the display record; the cycle list in KWF's order.
TEST_F(TransactionTest, DescriptorsLabelsFlagsAndRangesPerClass)
{
    ZEWK_Program program;
    program.Parent(m_appl);
    program.AttributesOnEdit(1);
    EXPECT_EQ(Descriptors(program),
              std::vector<std::string>({"9056 2 0 9999", "9057 2 0 2000000000", "9055 8 -999 -999"}));
    ZEUI_Attribute cycle;
    ZEWK_Program::LoadCycleTypes(&cycle);
    std::vector<std::string> cycles;
    for (const ZELI_ListEntry* e = cycle.Values().Head(); e != nullptr; e = e->Next())
        cycles.emplace_back(static_cast<const ZEUI_AttrListItem*>(e->Element())->Text().View());
    EXPECT_EQ(cycles, std::vector<std::string>({"Hour", "Shift", "Day", "Week", "Month", "Quarter", "Year", "None"}));

    ZEWK_Transaction t;
    t.Parent(m_prog);
    t.AttributesOnEdit(1);
    EXPECT_EQ(Descriptors(t), std::vector<std::string>({"9067 2 0 9999", "9068 2 0 2000000000"}));
    t.Txn_stats_defined(1);
    t.Stats_defined(1);
    t.Txn_stats().uga_memory = 4096;
    t.Txn_stats().start_time = "12/31/1999 23:59:59";
    t.AttributesOnEdit(0);
    std::vector<std::string> expected = {"9067 2 0 9999", "9068 2 0 2000000000", "9071 1 -999 -999", "9072 1 -999 -999",
                                         "9073 1 -999 -999"};
    for (long label :
         {9074, 9075, 9076, 9077, 9078, 9079, 9080, 9081, 9082, 9083, 9084, 9085, 9086, 9087, 9088, 9089, 9069, 9070})
        expected.push_back(std::to_string(label) + " 1 -999 -999");
    EXPECT_EQ(Descriptors(t), expected);
    EXPECT_EQ(Shown(t, 9078), "4096");
    EXPECT_EQ(Shown(t, 9069), "12/31/1999 23:59:59");

    ZEWK_Request r;
    r.Parent(Transaction("T1"));
    r.SQL_stmt(ZEST_String("SELECT A FROM T"));
    r.AttributesOnEdit(0);
    EXPECT_EQ(
        Descriptors(r),
        std::vector<std::string>({"9100 2 0 9999", "9101 2 0 2000000000", "9102 1 -999 -999", "9104 6 -999 -999"}));
    EXPECT_EQ(Shown(r, 9104), "SELECT A FROM T");
    r.View_req_flag(1);
    r.View_req_name(ZEST_String("ORDERS"));
    r.Req_stats_defined(1);
    r.Stat_req_cursor_num(12);
    r.Stats_defined(1);
    r.Req_stats().sort_rows = 77;
    r.AttributesOnEdit(0);
    expected = {"9100 1 0 9999", "9101 1 0 2000000000", "9102 1 -999 -999", "9103 1 -999 -999", "9104 5 -999 -999"};
    for (long label = 9123; label <= 9132; ++label)
        expected.push_back(std::to_string(label) + " 1 -999 -999");
    for (long label :
         {9105, 9106, 9109, 9110, 9111, 9112, 9113, 9114, 9115, 9116, 9117, 9118, 9119, 9120, 9121, 9122, 9107, 9108})
        expected.push_back(std::to_string(label) + " 1 -999 -999");
    EXPECT_EQ(Descriptors(r), expected);
    EXPECT_EQ(Shown(r, 9123), "12");
    EXPECT_EQ(Shown(r, 9122), "77");
    EXPECT_EQ(Shown(r, 9103), "ORDERS");
}
