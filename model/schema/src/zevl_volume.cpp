// ZEVL_CvnVolume::Collect: the volume of one table measured on the target,
// an exact COUNT(*) or an estimate from a sample (the average row length of
// the first rows divided into the table's segment bytes), and the distinct
// values of its columns in batches of COUNT(DISTINCT ...) per table scan.
// Every statement that reads the measured table starts with "SELECT /*ZE*/ "
// so that the statement imports can tell the tool's own statements apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "zeco_collect.h"
#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zemm_message.h"
#include "zesc_msgids.h"
#include "zesm_msgids.h"
#include "zesm_names.h"
#include "zeur_user_rule.h"
#include "zeva_float.h"
#include "zevl_volume.h"

namespace {

const char kOwnPrefix[] = "SELECT /*ZE*/ ";
constexpr long kDefaultLimit = 100;
constexpr long kDefaultLoopLimit = 5;
constexpr long kRuleTypeTable = 401;

// Datatype codes the measurement tells apart.
enum : long { kUndefined = 0, kLong = 4, kLongVarchar = 5, kLongRaw = 6, kRowid = 9, kMlslabel = 11 };

std::string SqlName(const ZEST_String& name)
{
    ZEST_String out;
    zesm_build_sql_name(out, name, 0);
    return std::string(out.View());
}

// The row-length term of a column of the dictionary's type name. The name
// is written as a SQL name: the dictionary's text never reaches the
// statement unquoted.
std::string RowLengthTerm(long code, const ZEST_String& column)
{
    switch (code) {
    case kUndefined:
    case kLong:
    case kLongVarchar:
    case kLongRaw: return "1";
    case kRowid: return "7";
    case kMlslabel: return "5";
    default: return "NVL(VSIZE(" + SqlName(column) + "),0) + 1";
    }
}

long RuleInt(long owner, const char* name)
{
    ZEUR_User_rule rule;
    rule.Owner_id(owner);
    rule.Rule_type(kRuleTypeTable);
    rule.Rule_name(ZEST_String(name));
    rule.Select();
    return rule.Int();
}

// One statement of counts and where its results go: -1 the table, else a
// column's number.
struct Batch {
    std::string sql = kOwnPrefix;
    long items = 0;
    std::string names;
    std::vector<long> targets;

    void Restart()
    {
        sql = kOwnPrefix;
        items = 0;
        names.clear();
        targets.clear();
    }
};

}  // namespace

bool zevl_counts_distinct(long datatype, long size, long max_scan)
{
    const bool countable = datatype != kUndefined && datatype != kLong && datatype != kLongVarchar &&
        datatype != kLongRaw && datatype != kRowid && datatype != kMlslabel;
    return countable && size <= max_scan;
}

void ZEVL_CvnVolume::Collect()
{
    ZEVL_Table& table = *Table();
    ZEDB_ReadWriteRepositoryTxn repository;
    ZEDB_ReadOnlyTargetTxn target;
    const bool sample = Flag_is_set(ZEVL_K_SAMPLE) != 0;
    const bool columns = Flag_is_set(ZEVL_K_COLUMNS) != 0;
    table.Cardinality(0.0);
    if (columns)
        for (long i = 0; i < table.Column_count(); ++i)
            table.Column_cardinality(i, 0.0);
    const std::string name =
        ZECO_TargetSession::TargetView(SqlName(table.Lschema_name()) + "." + SqlName(table.Name()));
    std::string sampleClause;
    Batch batch;

    if (sample) {
        if (Limit() <= 0)
            Limit(kDefaultLimit);
        sampleClause = " WHERE ROWNUM <= " + std::to_string(Limit());
        std::string terms;
        {
            ZEST_String column, type;
            ZEST_String owner = table.Lschema_name(), tableName = table.Name();
            ZEDB_Values binds{&owner, &tableName};
            ZEDB_Values results{&column, &type};
            target.OpenStream(ZEST_String(("SELECT COLUMN_NAME,DATA_TYPE FROM " +
                                           ZECO_TargetSession::TargetView("SYS.DBA_TAB_COLUMNS") +
                                           " WHERE OWNER = :1 AND TABLE_NAME = :2")
                                              .c_str()),
                              binds, results);
            while (target.Select() == ZEDB_K_ROW) {
                if (!terms.empty())
                    terms += " + ";
                terms += RowLengthTerm(table.Datatype_code(type), column);
            }
            target.CloseStream();
        }
        table.Cardinality(0.0);
        ZEVAFloat average(1.0);
        if (!terms.empty()) {
            ZEMM_OptionalScope scope;
            try {
                target.Select(
                    ZEST_String(
                        (std::string(kOwnPrefix) + " CEIL(AVG(" + terms + ")) FROM " + name + sampleClause).c_str()),
                    nullptr, ZEDB_Values{&average});
            } catch (const ZEEX_Exception& e) {
                if (e.Status() == ZEEX_CANCELLED)
                    throw;
                // The table cannot be read: nothing is measured, the counts
                // stay 0, and the caller learns it as for a failing count
                // (the statement's messages stay pending).
                target.Commit();
                repository.Commit();
                throw ZEEX_Information(ZESM_MSG_ERROR);
            }
            scope.DropFailure();
            if (average.IsMissing())
                average = ZEVAFloat(1.0);
        }
        if (!terms.empty() && static_cast<double>(average) > 1.0) {
            ZEST_String owner = table.Lschema_name(), tableName = table.Name();
            ZEVAFloat rows(0.0);
            target.Select(
                ZEST_String(("SELECT SUM(BYTES) / :3 FROM " + ZECO_TargetSession::TargetView("SYS.DBA_SEGMENTS") +
                             " WHERE OWNER = :1 AND SEGMENT_NAME = :2")
                                .c_str()),
                ZEDB_Values{&owner, &tableName, &average}, ZEDB_Values{&rows});
            table.Cardinality(rows.IsMissing() ? 0.0 : static_cast<double>(rows));
        }
    } else {
        batch.sql += "COUNT(*)";
        batch.items = 1;
        batch.targets.push_back(-1);
    }

    bool failed = false;
    // Runs the batch into its targets: false when the statement failed.
    auto run = [&]() {
        batch.sql += " FROM " + name + sampleClause;
        std::vector<ZEVAFloat> values(batch.targets.size());
        ZEDB_Values results{};
        for (ZEVAFloat& v : values)
            results.Add(&v);
        try {
            target.Select(ZEST_String(batch.sql.c_str()), nullptr, results);
        } catch (const ZEEX_Exception&) {
            return false;
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            const double v = values[k].IsMissing() ? 0.0 : static_cast<double>(values[k]);
            if (batch.targets[k] < 0)
                table.Cardinality(v);
            else
                table.Column_cardinality(batch.targets[k], v);
        }
        return true;
    };

    if (columns) {
        const long owner = table.Id() > 0 ? table.Id() : table.Parent();
        long loopLimit = RuleInt(owner, "card_loop_limit");
        if (loopLimit <= 0)
            loopLimit = kDefaultLoopLimit;
        const long maxScan = RuleInt(owner, "max_card_scan_size");
        const long count = table.Column_count();
        long i = 0;
        while (i < count) {
            long taken = 0;
            for (; i < count && taken < loopLimit; ++i) {
                if (!zevl_counts_distinct(table.Column_datatype(i), table.Column_size(i), maxScan))
                    continue;
                if (batch.items > 0)
                    batch.sql += ",";
                batch.sql += "COUNT(DISTINCT " + SqlName(table.Column_name(i)) + ")";
                if (!batch.names.empty())
                    batch.names += ", ";
                batch.names += SqlName(table.Column_name(i));
                batch.targets.push_back(i);
                ++batch.items;
                ++taken;
            }
            if (batch.items > 0) {
                if (!run()) {
                    zemm_signal(ZESC_MSG_COUNT_FAILED, ZEST_Arg(ZEST_String(SqlName(table.Name()).c_str())),
                                ZEST_Arg(ZEST_String(batch.names.c_str())));
                    failed = true;
                }
                batch.Restart();
            }
        }
    }
    if (batch.items > 0) {
        if (!run()) {
            if (!batch.names.empty())
                zemm_signal(ZESC_MSG_COUNT_FAILED, ZEST_Arg(ZEST_String(SqlName(table.Name()).c_str())),
                            ZEST_Arg(ZEST_String(batch.names.c_str())));
            failed = true;
        }
    }

    // No column ends above the table's row count; -1 (as many values as
    // rows) becomes the row count through its unsigned reading.
    const double rows = table.Cardinality();
    auto capped = [rows](double value) {
        const double whole = std::trunc(value);
        const double unsignedWhole =
            whole < 0 ? static_cast<double>(static_cast<uint32_t>(static_cast<int64_t>(whole))) : whole;
        return std::min(unsignedWhole, rows);
    };
    for (long i = 0; i < table.Column_count(); ++i)
        table.Column_cardinality(i, capped(table.Column_cardinality(i)));
    // Counts of a sample are scaled to the estimated rows only when the
    // table has more rows than the sample took: a smaller table was read
    // whole, its counts stand as counted.
    if (rows > static_cast<double>(Limit()) && sample && columns) {
        const double ratio = static_cast<double>(Limit()) / rows;
        for (long i = 0; i < table.Column_count(); ++i) {
            const double c = table.Column_cardinality(i);
            if (c != 0.0)
                table.Column_cardinality(i, std::min(std::trunc(c / ratio), rows));
        }
    }
    target.Commit();
    repository.Commit();
    if (failed)
        throw ZEEX_Information(ZESM_MSG_ERROR);
}
