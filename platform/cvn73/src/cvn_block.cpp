// Blocks "BEGIN ... END": splitting a block into its statements, refusing
// what the subset does not hold, and running the statements as one, with
// bind variables read and assigned in turn.
#include "cvn_block.h"

#include <algorithm>
#include <cctype>

#include "cvn_scan.h"

namespace {

// The statements of the subset start with these words.
bool IsDml(std::string_view s)
{
    return cvn_word_at(s, 0, "INSERT") || cvn_word_at(s, 0, "UPDATE") || cvn_word_at(s, 0, "DELETE");
}

// The leading word of `s` (letters, digits, _ $ #), upper case.
std::string LeadingWord(std::string_view s)
{
    std::size_t e = 0;
    while (e < s.size() && cvn_is_word_char(s[e]))
        ++e;
    return cvn_upper(s.substr(0, e));
}

// True for ":name" or ":digits" and nothing else.
bool IsBindVariable(std::string_view s)
{
    // The size test turns away a lone ":", which the check of the remaining characters would
    // accept because it holds for an empty range.
    if (s.size() < 2 || s[0] != ':')
        return false;
    return std::all_of(s.begin() + 1, s.end(), [](char c) { return cvn_is_word_char(c); });
}

// Sets the reason and gives the code in one expression, so that every refusal here can be a single
// return statement.
int Refuse(std::string* error, std::string reason)
{
    *error = std::move(reason);
    return CVN_INVALID_SQL;
}

// Why a statement outside the subset is refused (names only, never values).
std::string RefusalOf(std::string_view s)
{
    // Works from the specific to the general: no leading word, a known construct, an assignment to
    // a plain name, and last a procedure call. The first that fits gives the reason.
    const std::string word = LeadingWord(s);
    if (word.empty())
        return "a block holds INSERT, UPDATE, DELETE, SELECT ... INTO, :variable := expression and NULL";
    static const char* const kConstructs[] = {
        "DECLARE", "BEGIN",  "IF",    "ELSIF",     "ELSE",   "CASE",     "LOOP",      "WHILE", "FOR",     "EXIT",
        "GOTO",    "RETURN", "RAISE", "EXCEPTION", "COMMIT", "ROLLBACK", "SAVEPOINT", "OPEN",  "FETCH",   "CLOSE",
        "CREATE",  "ALTER",  "DROP",  "TRUNCATE",  "GRANT",  "REVOKE",   "LOCK",      "SET",   "EXECUTE", "PRAGMA"};
    for (const char* c : kConstructs)
        if (word == c)
            return std::string("a block may not hold ") + c;
    // Goes on from the leading word across dots, so "pkg.proc(1)" is reported as PKG.PROC and not
    // as PKG alone.
    std::size_t k = word.size();
    while (k < s.size() && (cvn_is_word_char(s[k]) || s[k] == '.'))
        ++k;
    const std::string name = cvn_upper(s.substr(0, k));
    const std::size_t next = cvn_skip_blanks(s, k, false);
    // "x := 1" is taken for a block variable, while a name without ":=" after it is taken for a
    // call.
    if (s.compare(next, 2, ":=") == 0)
        return "variables of a block are bind variables only (" + name + ")";
    return "a block may not call procedures (" + name + ")";
}

// One statement of the block, trimmed, into *out.
int Classify(std::string_view s, CvnBlockStatement* out, std::string* error)
{
    // NULL counts only when it stands alone; with anything after it the statement falls through to
    // the refusal at the end.
    if (cvn_word_at(s, 0, "NULL") && cvn_skip_blanks(s, 4, false) == s.size()) {
        out->kind = CvnBlockStatement::kNull;
        return CVN_OK;
    }
    if (IsDml(s)) {
        out->kind = CvnBlockStatement::kDml;
        out->sql.assign(s);
        return CVN_OK;
    }
    if (cvn_word_at(s, 0, "SELECT")) {
        std::size_t into = std::string_view::npos, from = std::string_view::npos;
        // Only a FROM after the first INTO is taken, and the search ends there. "SELECT a FROM t
        // INTO :v" therefore leaves `from` unset and is refused.
        cvn_top_level(s, 6, [&](std::size_t k) {
            if (into == std::string_view::npos && cvn_word_at(s, k, "INTO"))
                into = k;
            else if (into != std::string_view::npos && cvn_word_at(s, k, "FROM"))
                from = k;
            return from == std::string_view::npos;
        });
        if (into == std::string_view::npos || from == std::string_view::npos)
            return Refuse(error, "a SELECT in a block needs INTO :variable, ... before its FROM");
        out->kind = CvnBlockStatement::kSelectInto;
        // In "SELECT ENAME INTO :n FROM EMP", `into` is 13 and `from` is 21, so the list is the 4
        // characters from 17, " :n ", trimmed to ":n" below.
        std::string_view list = s.substr(into + 4, from - into - 4);
        std::size_t begin = 0;
        for (;;) {
            const std::size_t comma = list.find(',', begin);
            const std::string_view target =
                cvn_trim(list.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
            // An empty target, as in ":a,,:b", is refused here too, since it is shorter than two
            // characters.
            if (!IsBindVariable(target))
                return Refuse(error, "the variables of SELECT ... INTO in a block are bind variables only");
            out->targets.emplace_back(target);
            if (comma == std::string_view::npos)
                break;
            begin = comma + 1;
        }
        out->sql.assign(s.substr(0, into));
        // The blank keeps FROM apart from the select list when INTO followed a quoted name or a
        // parenthesis directly.
        out->sql += ' ';
        out->sql.append(s.substr(from));
        return CVN_OK;
    }
    if (!s.empty() && s[0] == ':') {
        std::size_t e = 1;
        while (e < s.size() && cvn_is_word_char(s[e]))
            ++e;
        const std::size_t op = cvn_skip_blanks(s, e, false);
        // `e > 1` asks for at least one character of a name after the colon. ":v := 1 + 2" has e =
        // 2 and op = 3, and becomes "SELECT 1 + 2 FROM DUAL" with the target ":v".
        if (e > 1 && s.compare(op, 2, ":=") == 0) {
            const std::string_view expression = cvn_trim(s.substr(op + 2));
            if (expression.empty())
                return Refuse(error, "an assignment in a block needs an expression");
            out->kind = CvnBlockStatement::kAssign;
            out->targets.emplace_back(s.substr(0, e));
            out->sql = "SELECT " + std::string(expression) + " FROM DUAL";
            return CVN_OK;
        }
    }
    return Refuse(error, RefusalOf(s));
}

// Frees the engine values of `values` that are not in `keep`.
void FreeValues(const std::vector<sqlite3_value*>& values, const std::vector<sqlite3_value*>& keep)
{
    // Compares pointers, not contents. A pointer may stand only once in `values`, or it would be
    // freed twice.
    for (sqlite3_value* v : values)
        if (v && std::find(keep.begin(), keep.end(), v) == keep.end())
            sqlite3_value_free(v);
}

}  // namespace

// Cuts the text at its top-level semicolons first and judges the pieces afterwards. "BEGIN NULL;
// END;" gives " NULL", " END" and an empty last piece. On an error *out may already hold the
// statements before the bad one.
int cvn_split_block(std::string_view sql, std::vector<CvnBlockStatement>* out, std::string* error)
{
    out->clear();
    const std::size_t begin = cvn_skip_blanks(sql, 0, false);
    if (cvn_word_at(sql, begin, "DECLARE"))
        return Refuse(error, "a block may not hold DECLARE");
    if (!cvn_word_at(sql, begin, "BEGIN"))
        return Refuse(error, "a block starts with BEGIN");
    std::vector<std::string_view> pieces;
    std::size_t from = begin + 5;
    cvn_top_level(sql, from, [&](std::size_t k) {
        if (sql[k] == ';') {
            pieces.push_back(sql.substr(from, k - from));
            from = k + 1;
        }
        return true;
    });
    // The text after the last ";" is kept even when empty, so the last piece is always the
    // unterminated rest; the tests on `p + 1` below rely on this.
    pieces.push_back(sql.substr(from));
    bool ended = false;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        std::string_view s = pieces[p];
        s = cvn_trim(s.substr(cvn_skip_blanks(s, 0, false)));
        if (ended) {
            // After END: an optional ";" and nothing else.
            if (!s.empty() || p + 1 != pieces.size())
                return Refuse(error, "nothing may follow the END of a block");
            continue;
        }
        // END must be alone in its piece: "END IF" or "END name" goes on to Classify and is
        // refused there.
        if (cvn_word_at(s, 0, "END") && cvn_skip_blanks(s, 3, false) == s.size()) {
            ended = true;
            continue;
        }
        // Without this test "BEGIN NULL;" would be reported as an empty statement and not as a
        // block without END.
        if (s.empty() && p + 1 == pieces.size())
            break;  // the text ends without END
        if (s.empty())
            return Refuse(error, "an empty statement in a block");
        CvnBlockStatement statement;
        if (int code = Classify(s, &statement, error))
            return code;
        out->push_back(std::move(statement));
    }
    if (!ended)
        return Refuse(error, "the block has no END (each statement ends with \";\")");
    if (out->empty())
        return Refuse(error, "a block needs at least one statement (NULL does nothing)");
    return CVN_OK;
}

CvnBlock::~CvnBlock()
{
    // NULL steps, and a step whose preparation failed, have a null `stmt`, which sqlite3_finalize
    // accepts.
    for (Step& s : steps_)
        sqlite3_finalize(s.stmt);
}

bool CvnBlock::IsDate(int slot) const
{
    return std::find(date_slots_.begin(), date_slots_.end(), slot) != date_slots_.end();
}

// Builds one Step per statement, in order. Each is added to steps_ before it is prepared, so that
// the destructor finalizes whatever a failure halfway leaves behind.
int CvnBlock::Prepare(CVN_Logon::Impl& logon, std::string_view sql, const PlaceholderSlot& slot_of, std::string* error)
{
    std::vector<CvnBlockStatement> statements;
    if (int code = cvn_split_block(sql, &statements, error))
        return code;
    constexpr std::uint32_t kNotData = CVN_TR_DDL | CVN_TR_COMMIT | CVN_TR_ROLLBACK | CVN_TR_NOOP | CVN_TR_SET_SCHEMA |
        CVN_TR_SAVEPOINT | CVN_TR_SET_OPTIMIZER;
    for (std::size_t n = 0; n < statements.size(); ++n) {
        const CvnBlockStatement& statement = statements[n];
        const std::string where = "statement " + std::to_string(n + 1) + " of the block: ";
        steps_.emplace_back();
        Step& step = steps_.back();
        step.kind = statement.kind;
        if (statement.kind == CvnBlockStatement::kNull)
            continue;
        int code = CVN_OK;
        std::string reason;
        auto tr = CVN_TranslateCached(statement.sql, &code, &reason);
        // The comma operator sets *error first and then returns the code; the returns below that
        // read `logon.last_detail` work the same way.
        if (!tr)
            return *error = where + reason, code;
        // A Step holds a single engine statement, so a translation into several cannot be run
        // here.
        if (tr->statements.size() != 1 || (tr->flags & kNotData))
            return Refuse(error, where + "not a data statement");
        // The links come before the prepare because the engine resolves table names while it
        // compiles.
        if (!tr->links.empty())
            if (int c = logon.AttachLinks(tr->links))
                return *error = logon.last_detail, c;
        int rc = sqlite3_prepare_v2(logon.db, tr->statements[0].c_str(), -1, &step.stmt, nullptr);
        if (rc != SQLITE_OK)
            return cvn_map_sqlite(rc, sqlite3_errmsg(logon.db), error);
        const int columns = sqlite3_column_count(step.stmt);
        // The count is known only now, since the engine expands "*" while preparing. It also
        // catches ":v := 1, 2", which gives two columns for one variable.
        if (statement.kind != CvnBlockStatement::kDml && columns != static_cast<int>(statement.targets.size()))
            return Refuse(error,
                          where + "INTO names " + std::to_string(statement.targets.size()) + " variables for " +
                              std::to_string(columns) + " columns");
        for (int c = 0; c < columns && statement.kind != CvnBlockStatement::kDml; ++c) {
            // The declared type is null for a computed expression, which then counts as no date.
            // The test is on the prefix, so any type that begins with DATE passes.
            const char* decl = sqlite3_column_decltype(step.stmt, c);
            step.dates.push_back(decl && cvn_upper(decl).rfind("DATE", 0) == 0 ? 1 : 0);
        }
        // A name used several times in a statement is one engine parameter, so it gets one entry
        // in `params`. A parameter without a name is asked for as "?".
        const int count = sqlite3_bind_parameter_count(step.stmt);
        for (int i = 1; i <= count; ++i) {
            int slot = 0;
            const char* name = sqlite3_bind_parameter_name(step.stmt, i);
            if (int c = slot_of(name ? name : "?", &slot, error))
                return c;
            step.params.emplace_back(i, slot);
        }
        for (const std::string& target : statement.targets) {
            int slot = 0;
            if (int c = slot_of(target.c_str(), &slot, error))
                return c;
            step.targets.push_back(slot);
        }
        // Both signs are needed: sqlite3_stmt_readonly does not see changes made indirectly by an
        // SQL function, so the translator's flag counts as well.
        writes_ = writes_ || !sqlite3_stmt_readonly(step.stmt) || (tr->flags & CVN_TR_WRITES);
    }
    return CVN_OK;
}

int CvnBlock::RunStep(Step& step, CVN_Logon::Impl& logon, std::vector<sqlite3_value*>& values, long long* rows,
                      std::string* error)
{
    sqlite3_stmt* st = step.stmt;
    // The engine refuses to bind to a statement that has been stepped and not reset, and the error
    // returns below can leave one in that state.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // Values are read when the step runs, so a statement sees what earlier ones in the block
    // assigned.
    for (const auto& [index, slot] : step.params) {
        int rc = sqlite3_bind_value(st, index, values[static_cast<std::size_t>(slot)]);
        if (rc != SQLITE_OK)
            return cvn_map_sqlite(rc, sqlite3_errmsg(logon.db), error);
    }
    int rc = sqlite3_step(st);
    if (step.kind == CvnBlockStatement::kDml) {
        // Rows a DML statement returns are dropped, but it must be stepped to its end before it
        // counts as done.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            return cvn_map_sqlite(rc, sqlite3_errmsg(logon.db), error);
        *rows += sqlite3_changes64(logon.db);
        sqlite3_reset(st);
        return CVN_OK;
    }
    if (rc == SQLITE_DONE) {
        error->clear();
        return CVN_NO_DATA;
    }
    if (rc != SQLITE_ROW)
        return cvn_map_sqlite(rc, sqlite3_errmsg(logon.db), error);
    // Copies are needed because a column's value is valid only until the next sqlite3_step, which
    // follows at once to look for a second row.
    std::vector<sqlite3_value*> got;
    for (std::size_t c = 0; c < step.targets.size(); ++c)
        got.push_back(sqlite3_value_dup(sqlite3_column_value(st, static_cast<int>(c))));
    rc = sqlite3_step(st);
    int code = CVN_OK;
    if (rc == SQLITE_ROW) {
        error->assign("SELECT ... INTO found more than one row");
        code = CVN_TOO_MANY_ROWS;
    } else if (rc != SQLITE_DONE) {
        code = cvn_map_sqlite(rc, sqlite3_errmsg(logon.db), error);
    }
    sqlite3_reset(st);
    // Nothing has been assigned so far, so a failed SELECT ... INTO leaves every variable alone
    // and only the copies have to go.
    if (code != CVN_OK) {
        for (sqlite3_value* v : got)
            sqlite3_value_free(v);
        return code;
    }
    for (std::size_t c = 0; c < step.targets.size(); ++c) {
        const int slot = step.targets[c];
        values[static_cast<std::size_t>(slot)] = got[c];  // the caller frees the value replaced
        // A slot is added only when absent and erased when the new value is no date, so it stands
        // in date_slots_ at most once.
        auto it = std::find(date_slots_.begin(), date_slots_.end(), slot);
        if (step.dates[c] && it == date_slots_.end())
            date_slots_.push_back(slot);
        else if (!step.dates[c] && it != date_slots_.end())
            date_slots_.erase(it);
    }
    return CVN_OK;
}

int CvnBlock::Run(CVN_Logon::Impl& logon, CVN_Cursor::Impl* reader, std::vector<sqlite3_value*>& values,
                  long long* rows, std::string* error)
{
    *rows = 0;
    // The transaction must be open before the savepoint: an outermost SAVEPOINT would open one
    // itself, and its RELEASE would commit.
    if (writes_) {
        if (int code = logon.BeginWrite(reader))
            return *error = logon.last_detail, code;
        if (int code = logon.ExecInternal("SAVEPOINT cvn_block"))
            return *error = logon.last_detail, code;
    }
    // This copies pointers only. The values given must therefore stay alive until the block has
    // succeeded, and no replaced value is freed inside the loop.
    const std::vector<sqlite3_value*> given = values;
    const std::vector<int> given_dates = date_slots_;
    std::vector<sqlite3_value*> replaced;
    int code = CVN_OK;
    for (Step& step : steps_) {
        if (step.kind == CvnBlockStatement::kNull)
            continue;
        if (cvn_cancel_requested()) {
            error->clear();
            code = CVN_CANCELLED;
            break;
        }
        // Comparing with this copy shows which slots the step replaced. If :v holds A and two
        // assignments make it B and then C, `replaced` ends as A, B.
        std::vector<sqlite3_value*> before = values;
        code = RunStep(step, logon, values, rows, error);
        if (code != CVN_OK)
            break;
        for (std::size_t k = 0; k < values.size(); ++k)
            if (values[k] != before[k] && before[k])
                replaced.push_back(before[k]);
    }
    // In the example above, a third statement that fails frees C and B, keeps A because it was
    // given, and puts A back in the slot.
    if (code != CVN_OK) {
        // The variables keep their values as given; the values the block
        // assigned go.
        FreeValues(values, given);
        FreeValues(replaced, given);
        values = given;
        date_slots_ = given_dates;
        if (writes_) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it
            // removes it. Work done earlier in the transaction stays.
            logon.ExecInternal("ROLLBACK TO cvn_block");
            logon.ExecInternal("RELEASE cvn_block");
        }
        *rows = 0;
        return code;
    }
    // The values replaced (those given included) belong to no slot now.
    FreeValues(replaced, {});
    // Releasing hands the block's changes to the surrounding transaction, and the commit is left
    // to the caller.
    if (writes_)
        if (int c = logon.ExecInternal("RELEASE cvn_block"))
            return *error = logon.last_detail, c;
    return CVN_OK;
}
