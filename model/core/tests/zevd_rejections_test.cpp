// The rejections a session keeps beyond its analyses: a proposal's key (an
// index by its table and key columns, whatever its id; any other finding by
// its object and attribute), the kept rows surviving the deletion of the
// findings but not the session's, left out of the finding count and the
// recommendation list, and applied to the same proposals of a later
// analysis only.
#include <string>
#include <vector>

#include "zeob_test_env.h"
#include "zevd_rejections.h"
#include "zevd_validate.h"

namespace {

constexpr long kSession = 10;
constexpr long kOther = 20;

class RejectionsTest : public RepositoryTest {
protected:
    // A proposed index id on OWNER.table (columns in key order).
    static void Index(long id, const std::string& table, const std::vector<std::string>& columns)
    {
        Sql("INSERT INTO ZE_INDEX (ZE_DATABASE, ZE_LSCHEMA, ZE_INDEX, ZE_NAME, ZE_TABLE_LSCHEMA_NAME, "
            "ZE_TABLE_NAME) VALUES (7, 3, " +
            std::to_string(id) + ", 'IX" + std::to_string(id) + "', 'OE', '" + table + "')");
        for (std::size_t i = 0; i < columns.size(); ++i)
            Sql("INSERT INTO ZE_INDEX_COLUMN (ZE_LSCHEMA, ZE_INDEX, ZE_COLUMN, ZE_POSITION, ZE_COLUMN_NAME) VALUES "
                "(3, " +
                std::to_string(id) + ", 0, " + std::to_string(i + 1) + ", '" + columns[i] + "')");
    }
    // A rejectable finding of session on object (type, attribute).
    static ZEVD_Validate Finding(long session, long object, ze_type_t type, const char* attribute, long start)
    {
        ZEVD_Validate f;
        f.TuneSession(session);
        f.ObjectId(object);
        f.ObjectType(type);
        f.AttributeName(ZEST_String(attribute));
        f.Recommendation(ZEST_String(("finding " + std::to_string(start)).c_str()));
        f.DetailsStart(start);
        f.DetailsEnd(start);
        f.Status(ZEVD_K_INITIAL_STATUS | ZEVD_K_REJECTABLE);
        f.Insert();
        return f;
    }
    // "object:rejected bit" of the session's findings in their order.
    static std::vector<std::string> Marks(long session)
    {
        std::vector<std::string> marks;
        for (long start = 1; start <= 4; ++start) {
            const std::string where = " FROM ZE_VALIDATE WHERE ZE_ID = " + std::to_string(session) +
                " AND ZE_DETAILS_START = " + std::to_string(start);
            if (Number("SELECT COUNT(*)" + where) == 1)
                marks.push_back(std::to_string(Number("SELECT ZE_OBJECT_ID" + where)) + ":" +
                                std::to_string(Number("SELECT ZE_STATUS & 1" + where)));
        }
        return marks;
    }
};

}  // namespace

TEST_F(RejectionsTest, AKeptRejectionMarksTheSameProposalOfTheNextAnalysis)
{
    Index(101, "ORDERS", {"CUSTOMER_ID", "ORDER_DATE"});
    Index(102, "ORDERS", {"ORDER_DATE", "CUSTOMER_ID"});
    const ZEVD_Validate index = Finding(kSession, 101, ZE_K_OBJ_INDEX, "columns", 1);
    const ZEVD_Validate parameter = Finding(kSession, 55, ZE_K_OBJ_IP_OPEN_CURSORS, "open_cursors", 2);
    Finding(kSession, 102, ZE_K_OBJ_INDEX, "columns", 3);
    EXPECT_EQ(ZEVD_Rejections::Key(index), "INDEX 7 OE.ORDERS (CUSTOMER_ID, ORDER_DATE)");
    EXPECT_EQ(ZEVD_Rejections::Key(parameter), std::to_string(ZE_K_OBJ_IP_OPEN_CURSORS) + " 55 open_cursors");
    ZEVD_Rejections::Keep(index);
    ZEVD_Rejections::Keep(index);
    ZEVD_Rejections::Keep(parameter);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002"), 2);

    // The analysis's deletion of the findings keeps the rejections, which
    // count as no finding and are no part of the list.
    ZEVD_Validate findings;
    findings.TuneSession(kSession);
    findings.Delete();
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002"), 2);
    EXPECT_EQ(ZEVD_Validate::FindingCount(kSession), 0);
    ZEVD_Validate top;
    top.TuneSession(kSession);
    top.ObjectId(0);
    top.LoadRecommendationList();
    EXPECT_EQ(top.RecommendationList()->Count(), 0);

    // The next analysis proposes the same index under a new id, the other
    // column order again, and the parameter; another session the same.
    Index(201, "ORDERS", {"CUSTOMER_ID", "ORDER_DATE"});
    Index(202, "ORDERS", {"ORDER_DATE", "CUSTOMER_ID"});
    for (const long session : {kSession, kOther}) {
        Finding(session, 201, ZE_K_OBJ_INDEX, "columns", 1);
        Finding(session, 202, ZE_K_OBJ_INDEX, "columns", 2);
        Finding(session, 55, ZE_K_OBJ_IP_OPEN_CURSORS, "open_cursors", 3);
        Finding(session, 56, ZE_K_OBJ_IP_OPEN_CURSORS, "open_cursors", 4);
    }
    EXPECT_EQ(ZEVD_Rejections::Apply(kSession), 2);
    EXPECT_EQ(Marks(kSession), (std::vector<std::string>{"201:1", "202:0", "55:1", "56:0"}));
    EXPECT_EQ(ZEVD_Rejections::Apply(kOther), 0);
    EXPECT_EQ(Marks(kOther), (std::vector<std::string>{"201:0", "202:0", "55:0", "56:0"}));

    // Accepted again: forgotten; the index's rejection stays.
    ZEVD_Rejections::Forget(parameter);
    EXPECT_FALSE(ZEVD_Rejections::IsKept(kSession, ZEVD_Rejections::Key(parameter)));
    EXPECT_TRUE(ZEVD_Rejections::IsKept(kSession, "INDEX 7 OE.ORDERS (CUSTOMER_ID, ORDER_DATE)"));

    // The session's deletion removes them; the other session's stay.
    ZEVD_Rejections::Keep(Finding(kOther, 56, ZE_K_OBJ_IP_OPEN_CURSORS, "open_cursors", 5));
    ZEVD_Rejections::Forget_session(kSession);
    EXPECT_EQ(
        Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002 AND ZE_ID = " + std::to_string(kSession)),
        0);
    EXPECT_EQ(
        Number("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_OBJECT_TYPE = 9002 AND ZE_ID = " + std::to_string(kOther)),
        1);
}
