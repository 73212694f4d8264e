// ZEID_CvnIndex::Place: where a proposed index goes and how large it
// starts. Its INITIAL comes from the table's collected rows and the width
// of its key; its tablespace is the one where its schema keeps its indexes
// when that one has room and the owner's quota there, else the owner's
// default one, else another with room and quota; with none, warning 25020
// and no TABLESPACE clause.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_signal.h"
#include "zeid_index.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zets_tablespace.h"
#include "zeva_float.h"
#include "zeva_int.h"

namespace {

// A block of the target, and the smallest INITIAL a new index gets (the
// server's default extent).
constexpr double kBlock = 2048.0;
constexpr double kSmallest = 10240.0;
// The bytes an index entry takes beside its key: the row's address and the
// entry's header; each key column has a length byte.
constexpr double kEntryBytes = 8.0;
// The most a segment's storage row keeps as INITIAL (a 32-bit figure of
// bytes), in whole blocks.
constexpr double kLargestInitial = 1048575.0 * kBlock;

// The first column of the first row of sql with the binds, as a number; 0
// when no row matches.
double Number(const char* sql, ZEDB_Values&& binds)
{
    ZEVAFloat value(0.0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    const bool found = txn.Select(ZEST_String(sql), binds, ZEDB_Values{&value}) == ZEDB_K_ROW;
    txn.Commit();
    return !found || value.IsMissing() != 0 ? 0.0 : static_cast<double>(value);
}

// A tablespace the index may go into, as collected: its free kilobytes
// (its datafiles less its segments), the owner's quota left there (-1
// unlimited, -2 none), the owner's index and table segments there, and
// whether it is the owner's default tablespace.
struct Candidate {
    std::string name;
    double free_kb = 0;
    double quota_kb = -2;
    long indexes = 0;
    long tables = 0;
    bool default_one = false;
};

// The online, writable, permanent tablespaces of the database but SYSTEM,
// each with what Candidate holds for the owner (the user object user, 0
// when the collection brought no such user).
std::vector<Candidate> Candidates(long database, long user, const ZEST_String& owner)
{
    ZEVA_Int db(static_cast<int32_t>(database)), person(static_cast<int32_t>(user));
    ZEST_String who(owner), name;
    ZEVAFloat free_kb(0.0), quota(0.0), indexes(0.0), tables(0.0), default_one(0.0);
    const std::string sql =
        "SELECT T.ZE_NAME, 2 * ((SELECT IFNULL(SUM(F.ZE_NUM_ATTR_01), 0) FROM ZE_OBJECT F WHERE F.ZE_PARENT = T.ZE_ID "
        "AND F.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_DATAFILE) +
        " AND F.ZE_NUM_ATTR_01 > 0) - (SELECT IFNULL(SUM(G.ZE_NUM_ATTR_03), 0) FROM ZE_OBJECT G WHERE G.ZE_PARENT = "
        "T.ZE_ID AND G.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_SEGMENT) +
        " AND G.ZE_NUM_ATTR_03 > 0)), IFNULL((SELECT CASE WHEN Q.ZE_NUM_ATTR_03 < 0 AND Q.ZE_NUM_ATTR_03 <> -999 THEN "
        "-1 ELSE 2 * (Q.ZE_NUM_ATTR_03 - MAX(Q.ZE_NUM_ATTR_02, 0)) END FROM ZE_OBJECT Q WHERE Q.ZE_PARENT = :2 AND "
        "Q.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_DB_USER_QUOTA) +
        " AND Q.ZE_NAME = T.ZE_NAME), -2), (SELECT COUNT(*) FROM ZE_OBJECT G WHERE G.ZE_PARENT = T.ZE_ID AND "
        "G.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_SEGMENT) +
        " AND G.ZE_STR_ATTR_02 = :3 AND G.ZE_NUM_ATTR_02 = " + std::to_string(ZESG_INDEX) +
        "), (SELECT COUNT(*) FROM ZE_OBJECT G WHERE G.ZE_PARENT = T.ZE_ID AND G.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_SEGMENT) + " AND G.ZE_STR_ATTR_02 = :3 AND G.ZE_NUM_ATTR_02 IN (" +
        std::to_string(ZESG_CLUSTER) + ", " + std::to_string(ZESG_TABLE) +
        ")), (SELECT COUNT(*) FROM ZE_OBJECT U WHERE U.ZE_ID = :2 AND U.ZE_STR_ATTR_01 = T.ZE_NAME) FROM ZE_OBJECT T "
        "WHERE T.ZE_PARENT = :1 AND T.ZE_TYPE = " +
        std::to_string(ZE_K_OBJ_TABLESPACE) + " AND T.ZE_NAME <> 'SYSTEM' AND (T.ZE_NUM_ATTR_01 & " +
        std::to_string(ZETS_ONLINE | ZETS_READ_ONLY | ZETS_PERMANENT) +
        ") = " + std::to_string(ZETS_ONLINE | ZETS_PERMANENT) + " ORDER BY T.ZE_NAME";
    std::vector<Candidate> out;
    ZEDB_Values binds{&db, &person, &who};
    ZEDB_Values results{&name, &free_kb, &quota, &indexes, &tables, &default_one};
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.OpenStream(ZEST_String(sql.c_str()), binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        out.push_back({std::string(name.View()), static_cast<double>(free_kb),
                       user == 0 ? -1.0 : static_cast<double>(quota), std::lround(static_cast<double>(indexes)),
                       std::lround(static_cast<double>(tables)), static_cast<double>(default_one) > 0});
    txn.CloseStream();
    txn.Commit();
    return out;
}

}  // namespace

ZEID_CvnIndex::Placement ZEID_CvnIndex::Place()
{
    Placement placed;
    ZEVA_Int table(static_cast<int32_t>(Table())), index(static_cast<int32_t>(Index()));
    ZEVA_Int database(static_cast<int32_t>(Database()));
    ZEST_String owner(Lschema_name());
    placed.rows = Number("SELECT IFNULL(MAX(ZE_CARD), 0) FROM ZE_TABLE WHERE ZE_TABLE = :1", ZEDB_Values{&table});
    // The key: each column's collected width and its length byte.
    ZEVA_Int column_type(static_cast<int32_t>(ZE_K_OBJ_COLUMN));
    placed.key_bytes = std::lround(Number("SELECT IFNULL(SUM(MAX(K.ZE_NUM_ATTR_04, 1) + 1), 0) FROM ZE_INDEX_COLUMN C, "
                                          "ZE_OBJECT K WHERE C.ZE_INDEX = :1 AND K.ZE_PARENT = :2 AND K.ZE_TYPE = :3 "
                                          "AND K.ZE_NAME = C.ZE_COLUMN_NAME",
                                          ZEDB_Values{&index, &table, &column_type}));
    // The entries with a tenth of each block left free, in whole blocks.
    const double bytes = placed.rows * (static_cast<double>(placed.key_bytes) + kEntryBytes) * 10.0 / 9.0;
    placed.initial = std::max(kSmallest, std::ceil(bytes / kBlock) * kBlock);
    ZEVA_Int user_type(static_cast<int32_t>(ZE_K_OBJ_DB_USER));
    const long user = std::lround(Number("SELECT IFNULL(MIN(ZE_ID), 0) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND "
                                         "ZE_TYPE = :2 AND ZE_NAME = :3",
                                         ZEDB_Values{&database, &user_type, &owner}));
    const double needed_kb = placed.initial / 1024.0;
    std::vector<Candidate> candidates = Candidates(Database(), user, Lschema_name());
    // The preference: a tablespace of the owner's indexes and none of its
    // tables (most indexes first), then its default one, then those it
    // keeps other segments in, then the others, the freest first.
    const auto rank = [](const Candidate& c) {
        return c.indexes > 0 && c.tables == 0 ? 0 : c.default_one ? 1 : c.indexes + c.tables > 0 ? 2 : 3;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (rank(a) == 0)
            return a.indexes > b.indexes;
        return rank(a) == 3 && a.free_kb > b.free_kb;
    });
    for (const Candidate& c : candidates) {
        if (c.free_kb < needed_kb || (c.quota_kb != -1 && c.quota_kb < needed_kb))
            continue;
        placed.tablespace = c.name;
        placed.kind = rank(c) == 0 ? ZEID_PLACED_INDEXES : rank(c) == 1 ? ZEID_PLACED_DEFAULT : ZEID_PLACED_ROOM;
        placed.free_kb = c.free_kb;
        placed.quota_kb = c.quota_kb;
        break;
    }
    if (placed.tablespace.empty()) {
        ZEST_String qualified;
        zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
        zemm_signal(ZESC_MSG_INDEX_NO_ROOM, qualified, ZEST_String(std::to_string(std::lround(needed_kb)).c_str()),
                    Lschema_name());
        return placed;
    }
    // The tablespace on the index, the INITIAL on its segment row there.
    Tablespace_name(ZEST_String(placed.tablespace.c_str()));
    m_segment.Database(Database());
    m_segment.Segment_type(ZESG_INDEX);
    m_segment.Owner_name(Lschema_name());
    m_segment.Segment_name(Name());
    m_segment.Tablespace_name(Tablespace_name());
    m_segment.Storage(1);
    if (placed.initial > kLargestInitial) {
        // A table of billions of rows: the room was judged by the whole
        // figure; the script's INITIAL is kept at what the row holds.
        ZEST_String qualified;
        zesm_build_sql_name(qualified, Lschema_name(), Name(), 0);
        zemm_signal(ZESC_MSG_INDEX_INITIAL_BOUND, qualified,
                    ZEST_String(std::to_string(std::llround(placed.initial / 1024.0)).c_str()),
                    ZEST_String(std::to_string(std::llround(kLargestInitial / 1024.0)).c_str()));
        placed.initial = kLargestInitial;
    }
    m_segment.Storage_initial(static_cast<long>(placed.initial));
    ZEDB_ReadWriteRepositoryTxn txn;
    if (m_segment.SelectIdBySchemaObject() != ZEDB_K_ROW && m_segment.Parent() != -999 && m_segment.Parent() != 0)
        m_segment.Insert();
    Segment_id(m_segment.Id());
    ZEST_String tablespace(Tablespace_name());
    txn.Update(ZEST_String("UPDATE ZE_OBJECT SET ZE_STR_ATTR_05 = :1 WHERE ZE_ID = :2"),
               ZEDB_Values{&tablespace, &index});
    ZEVA_Int segment(static_cast<int32_t>(Segment_id()));
    txn.Update(ZEST_String("UPDATE ZE_INDEX SET ZE_NUM_06 = :1 WHERE ZE_INDEX = :2"), ZEDB_Values{&segment, &index});
    txn.Commit();
    return placed;
}
