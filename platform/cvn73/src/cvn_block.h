// Blocks "BEGIN statement; ... END;": the subset of procedural blocks the
// call interface runs. A block holds INSERT, UPDATE and DELETE statements,
// "SELECT ... INTO :v, ... FROM ..." (exactly one row), assignments
// ":v := expression" and NULL; its variables are bind variables. It runs as
// one statement: a failing statement undoes all the block changed.
// Internal to platform/cvn73/src.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cvn_internal.h"

// One statement of a block as written.
struct CvnBlockStatement {
    enum Kind { kDml, kSelectInto, kAssign, kNull };
    Kind kind = kNull;
    // The Corvan statement to run: a SELECT without its INTO clause, an
    // assignment as "SELECT expression FROM DUAL"; empty for NULL.
    std::string sql;
    // The variables it assigns, as written (":v"), in column order.
    std::vector<std::string> targets;
};

// Splits "BEGIN statement; ... END [;]" into its statements. A ";" inside a
// literal, quoted name or comment ends nothing. Returns 0, or CVN_INVALID_SQL
// with a reason naming what the block may not hold (DECLARE, IF, loops,
// nested blocks, procedure calls, COMMIT, ...) in *error.
int cvn_split_block(std::string_view sql, std::vector<CvnBlockStatement>* out, std::string* error);

// A block prepared on a log-on: each statement translated and prepared once.
// Variables are numbered by the caller (slots), which keeps their values.
class CvnBlock {
public:
    CvnBlock() = default;
    CvnBlock(const CvnBlock&) = delete;
    CvnBlock& operator=(const CvnBlock&) = delete;
    ~CvnBlock();

    // Gives the slot of a placeholder as the engine names it (":v", ":1"):
    // 0 or a code (CVN_BAD_VARIABLE) with a reason.
    using PlaceholderSlot = std::function<int(const char* name, int* slot, std::string* error)>;

    // Splits, translates and prepares the block `sql` on `logon`. Returns 0
    // or the code of the first statement that fails, with its reason.
    int Prepare(CVN_Logon::Impl& logon, std::string_view sql, const PlaceholderSlot& slot_of, std::string* error);

    // Runs the block. values[slot] holds each variable's value (owned by the
    // caller's vector, engine values made with sqlite3_value_dup): read by
    // the statements, replaced by assignments. On failure all the block
    // changed is undone and `values` is as it was given. Opens a write
    // transaction when the block writes (after `logon.BeginWrite(reader)`),
    // but neither commits nor rolls back work open before it. *rows gets the
    // rows the block's DML changed. Returns 0 or a code (detail in *error).
    int Run(CVN_Logon::Impl& logon, CVN_Cursor::Impl* reader, std::vector<sqlite3_value*>& values, long long* rows,
            std::string* error);

    // True when a statement of the block changes data.
    bool Writes() const { return writes_; }
    // True when the last value assigned to `slot` came from a DATE column.
    bool IsDate(int slot) const;

private:
    struct Step {
        CvnBlockStatement::Kind kind = CvnBlockStatement::kNull;
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::pair<int, int>> params;  // engine parameter index, slot
        std::vector<int> targets;  // slots assigned, in column order
        std::vector<char> dates;  // per column: a DATE column
    };
    int RunStep(Step& step, CVN_Logon::Impl& logon, std::vector<sqlite3_value*>& values, long long* rows,
                std::string* error);

    std::vector<Step> steps_;
    std::vector<int> date_slots_;  // slots whose last assignment was a date
    bool writes_ = false;
};
