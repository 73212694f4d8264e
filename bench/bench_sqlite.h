// The raw engine loops the object-model benchmarks compare against: a
// prepared statement with chained binds, run to its end or read whole.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bench_main.h"
#include "cvn_admin.h"

class BenchStmt {
public:
    BenchStmt(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
            std::abort();
        }
    }
    ~BenchStmt() { sqlite3_finalize(m_st); }
    BenchStmt(const BenchStmt&) = delete;
    BenchStmt& operator=(const BenchStmt&) = delete;
    BenchStmt& Int(int n, sqlite3_int64 v)
    {
        sqlite3_bind_int64(m_st, n, v);
        return *this;
    }
    BenchStmt& Real(int n, double v)
    {
        sqlite3_bind_double(m_st, n, v);
        return *this;
    }
    BenchStmt& Text(int n, const std::string& v)
    {
        sqlite3_bind_text(m_st, n, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    BenchStmt& Null(int n)
    {
        sqlite3_bind_null(m_st, n);
        return *this;
    }
    // Runs the statement to its end; the first column of its last row (-1
    // when none).
    sqlite3_int64 Run()
    {
        sqlite3_int64 first = -1;
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW)
            first = sqlite3_column_int64(m_st, 0);
        Done(rc);
        return first;
    }
    // Reads every row, touching each column as a fetch into values would;
    // the first columns into ids when given. Returns the rows.
    long Read(std::vector<sqlite3_int64>* ids = nullptr)
    {
        long rows = 0;
        std::string text;
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            ++rows;
            if (ids)
                ids->push_back(sqlite3_column_int64(m_st, 0));
            for (int c = 0; c < sqlite3_column_count(m_st); ++c) {
                if (sqlite3_column_type(m_st, c) == SQLITE_TEXT)
                    text.assign(reinterpret_cast<const char*>(sqlite3_column_text(m_st, c)),
                                static_cast<std::size_t>(sqlite3_column_bytes(m_st, c)));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(m_st, c));
            }
        }
        Done(rc);
        return rows;
    }
    // Steps one row; false at the end (the statement is then reset).
    bool Step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        Done(rc);
        return false;
    }
    std::string ColumnText(int c) const
    {
        const auto* text = sqlite3_column_text(m_st, c);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    double ColumnReal(int c) const { return sqlite3_column_double(m_st, c); }
    sqlite3_int64 ColumnInt(int c) const { return sqlite3_column_int64(m_st, c); }
    bool ColumnNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

private:
    // The end of a run: a statement that failed ends the program, so that a
    // reference never measures less work than it stands for.
    void Done(int rc)
    {
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s: %s\n", sqlite3_sql(m_st), sqlite3_errmsg(sqlite3_db_handle(m_st)));
            std::abort();
        }
        sqlite3_reset(m_st);
    }

    sqlite3_stmt* m_st = nullptr;
};

// A sequence drawn by the statements the call interface draws it with: the
// first draw steps the row found by its name and reads the value and the
// row id back; every later draw steps the row by that row id (the name
// checked too) and reads the value by it.
class BenchSequence {
public:
    explicit BenchSequence(sqlite3* db, std::string name = "ZE_REP_CONTROL_SEQUENCE")
        : m_name(std::move(name)), m_step(db, Step("NAME = ?1")),
          m_value(db, "SELECT LAST_VALUE, rowid FROM main.CVN_SEQUENCE WHERE NAME = ?1"),
          m_stepRow(db, Step("rowid = ?2 AND NAME = ?1")),
          m_valueRow(db, "SELECT LAST_VALUE FROM main.CVN_SEQUENCE WHERE rowid = ?1")
    { }
    // The next value.
    sqlite3_int64 Next()
    {
        if (m_rowid != 0) {
            m_stepRow.Text(1, m_name).Int(2, m_rowid).Run();
            return m_valueRow.Int(1, m_rowid).Run();
        }
        m_step.Text(1, m_name).Run();
        if (!m_value.Text(1, m_name).Step())
            std::abort();
        const sqlite3_int64 value = m_value.ColumnInt(0);
        m_rowid = m_value.ColumnInt(1);
        while (m_value.Step()) { }
        return value;
    }

private:
    // The step of the sequence's row, as the call interface writes it.
    static std::string Step(const std::string& where)
    {
        return "UPDATE main.CVN_SEQUENCE SET LAST_VALUE = CASE"
               " WHEN NOT CALLED THEN LAST_VALUE"
               " WHEN (INCREMENT_BY > 0 AND MAX_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY > MAX_VALUE)"
               " OR (INCREMENT_BY < 0 AND MIN_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY < MIN_VALUE)"
               " THEN CASE WHEN INCREMENT_BY > 0 THEN MIN_VALUE ELSE MAX_VALUE END"
               " ELSE LAST_VALUE + INCREMENT_BY END, CALLED = 1 WHERE " +
            where +
            " AND (NOT CALLED"
            " OR NOT ((INCREMENT_BY > 0 AND MAX_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY > MAX_VALUE)"
            " OR (INCREMENT_BY < 0 AND MIN_VALUE IS NOT NULL AND LAST_VALUE + INCREMENT_BY < MIN_VALUE))"
            " OR (CYCLE_FLAG AND ((INCREMENT_BY > 0 AND MIN_VALUE IS NOT NULL)"
            " OR (INCREMENT_BY < 0 AND MAX_VALUE IS NOT NULL))))";
    }

    std::string m_name;
    BenchStmt m_step;
    BenchStmt m_value;
    BenchStmt m_stepRow;
    BenchStmt m_valueRow;
    sqlite3_int64 m_rowid = 0;
};

// A raw connection to the repository committing as the call interface's
// log-on does: in write-ahead logging, without waiting for the disk.
inline void BenchLogonSync(sqlite3* repo)
{
    CVN_CommitAsLogon(repo);
}

// "?from,?from+1,..." count placeholders.
inline std::string BenchPlaceholders(int from, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? ",?" : "?") + std::to_string(from + i);
    return s;
}

// The raw insert of a ZE_OBJECT row as ZEOB_Base::Insert writes it: ?1 id,
// ?2 parent, ?3 type, ?4 name, ?5 position, ?6 status, ?7 hidden, ?8 the
// new-object flag, ?9-?23 the fifteen numbers, ?24-?30 the seven texts and
// ?31 the time of the insert (both dates and the date attribute).
inline std::string BenchObjectInsertSql()
{
    std::string cols = "ZE_ID,ZE_PARENT,ZE_TYPE,ZE_NAME,ZE_CRE_DATE,ZE_MOD_DATE,ZE_POSITION,ZE_STATUS,ZE_HIDDEN,"
                       "ZE_NEW_OBJECT";
    for (int n = 1; n <= 15; ++n) {
        char col[32];
        std::snprintf(col, sizeof col, ",ZE_NUM_ATTR_%02d", n);
        cols += col;
    }
    cols += ",ZE_DATE_ATTR_01,ZE_STR_ATTR_01,ZE_STR_ATTR_02,ZE_STR_ATTR_03,ZE_STR_ATTR_04,ZE_STR_ATTR_05,"
            "ZE_STR_ATTR_06,ZE_STR_ATTR_07";
    return "INSERT INTO ZE_OBJECT (" + cols + ") VALUES (?1,?2,?3,?4,?31,?31," + BenchPlaceholders(5, 19) + ",?31," +
        BenchPlaceholders(24, 7) + ")";
}

// The repository's object rows written with the engine directly, as
// ZEOB_Base::Insert writes them: per row the duplicate check, the id from
// the repository sequence and the 33-column ZE_OBJECT row.
class BenchObjectRows {
public:
    explicit BenchObjectRows(sqlite3* repo)
        : m_exists(repo, "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = ?1 AND ZE_TYPE = ?2 AND ZE_NAME = ?3"),
          m_next(repo), m_object(repo, InsertSql())
    { }
    // Inserts the row (numbers into ZE_NUM_ATTR_01.., texts into
    // ZE_STR_ATTR_01..; the others 0 and NULL); its id, -1 for a duplicate.
    long Insert(long parent, long type, const std::string& name, long position, long status,
                const std::vector<long>& nums, const std::vector<std::string>& texts, long hidden = 0)
    {
        if (m_exists.Int(1, parent).Int(2, type).Text(3, name).Run() != -1)
            return -1;
        const sqlite3_int64 id = m_next.Next();
        m_object.Int(1, id).Int(2, parent).Int(3, type).Text(4, name).Int(5, position).Int(6, status);
        for (int n = 7; n <= 23; ++n)
            m_object.Int(n, 0);
        m_object.Int(7, hidden);
        for (std::size_t n = 0; n < nums.size(); ++n)
            m_object.Int(9 + static_cast<int>(n), nums[n]);
        for (int n = 24; n <= 30; ++n)
            m_object.Null(n);
        for (std::size_t n = 0; n < texts.size(); ++n) {
            if (texts[n].empty())
                m_object.Null(24 + static_cast<int>(n));
            else
                m_object.Text(24 + static_cast<int>(n), texts[n]);
        }
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char date[32] = "";
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
        m_object.Text(31, date);
        m_object.Run();
        return static_cast<long>(id);
    }

private:
    static std::string InsertSql() { return BenchObjectInsertSql(); }

    BenchStmt m_exists;
    BenchSequence m_next;
    BenchStmt m_object;
};

// The main of a benchmark program whose heap is neither trimmed nor grown in
// small steps: on virtual machines each break change is expensive, and the
// engine's page cache growing and shrinking in a raw loop would otherwise
// time the allocator instead of the statements.
inline int BenchPaddedHeapMain(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return BenchMain(argc, argv);
}
