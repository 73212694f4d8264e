// Translation of storage administration into writes of the layer's storage
// catalogue (CVN_TABLESPACE, CVN_DATA_FILE, CVN_ROLLBACK_SEG, CVN_STORAGE,
// CVN_CLUSTER, synonyms in CVN_OBJECT), which the demo instance's
// dictionary views read: tablespaces and their data files, rollback
// segments, the physical clauses of tables, indexes and clusters, clusters
// and synonyms. Values are bound, never written into the SQL.
#include <algorithm>

#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

// Reads a number made of digits alone, with an optional K or M behind it, and leaves *i on the
// token after both. A sign or a decimal point makes it fail, so callers need no test for negative
// values. The text in what only serves the error message.
long long SizeAt(const Toks& t, std::size_t* i, std::size_t e, const char* what)
{
    if (*i >= e || t[*i].kind != T::kNumber || t[*i].text.find_first_not_of("0123456789") != std::string::npos ||
        t[*i].text.size() > 15)
        Fail(std::string("whole number expected after ") + what);
    long long v = std::stoll(t[(*i)++].text);
    // The suffix is looked at without moving first, and *i moves past it only when it is K or M;
    // any other word is left for the caller. 20 followed by M gives 20 * 1048576 = 20971520.
    if (*i < e && (Is(t[*i], "K") || Is(t[*i], "M")))
        v *= Is(t[(*i)++], "K") ? 1024 : 1024 * 1024;
    return v;
}

namespace {

// The name at t[*i] (an identifier, quoted or not); *i moves past it.
std::string NameAt(const Toks& t, std::size_t* i, std::size_t e, const char* what)
{
    if (*i >= e || !IsName(t[*i]))
        Fail(std::string(what) + " expected");
    return NameOf(t[(*i)++]);
}

// Gives the value of a quoted text: the loop leaves out the first and last character, which are
// the quotes, and after copying a quote skips the one that doubles it. The token 'it''s' gives
// it's, and a token of two quotes alone gives an empty string, which the caller has to judge.
std::string TextAt(const Toks& t, std::size_t* i, std::size_t e, const char* what)
{
    if (*i >= e || t[*i].kind != T::kString)
        Fail(std::string(what) + " expected as a text in quotes");
    const std::string& s = t[(*i)++].text;
    std::string v;
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        v += s[k];
        if (s[k] == '\'')
            ++k;
    }
    return v;
}

// Column assignments "A = v, B = w" of the attributes.
std::string Assignments(const PhysicalAttributes& p)
{
    // The values go into the SQL as they stand, so whoever fills p.values must supply a number or
    // a finished SQL literal. With no values the result is empty, and callers test for that before
    // building an UPDATE.
    std::string s;
    for (const auto& [column, value] : p.values)
        s += (s.empty() ? "" : ", ") + column + " = " + value;
    return s;
}

// Reads one or more 'file' SIZE n [REUSE] entries separated by commas and queues two steps for
// each: the test that the name is free, then the insert. Because the pairs are queued file by
// file, the test for a second file comes after the insert of the first, and so covers a name given
// twice in one list.
void DataFileList(const Toks& t, std::size_t* i, std::size_t e, const std::string& tablespace, CVN_Translation* tr)
{
    bool first = true;
    // The loop condition only looks at the comma; the next pass steps over it, which is why the
    // first pass must not.
    do {
        if (!first)
            ++*i;
        first = false;
        const std::string file = TextAt(t, i, e, "a data file name");
        if (file.empty() || file.size() > 257)
            Fail("a data file name has 1 to 257 characters");
        if (*i >= e || !Is(t[*i], "SIZE"))
            Fail("SIZE expected after the data file name");
        ++*i;
        const long long bytes = SizeAt(t, i, e, "SIZE");
        // REUSE is accepted and recorded nowhere.
        if (*i < e && Is(t[*i], "REUSE"))
            ++*i;
        tr->catalogue.push_back(
            CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_DATA_FILE WHERE FILE_NAME = ?2)", {file},
                          CVN_FILE_IN_USE, "the data file is part of the database already"));
        // max() without GROUP BY yields one row even on an empty table, so the first file gets
        // number 0 + 1 = 1, and with a highest number of 4 the next one gets 5. A plain SELECT of
        // columns would insert nothing into an empty table.
        tr->catalogue.push_back(CatalogueStep(
            "INSERT INTO main.CVN_DATA_FILE (FILE_NAME, FILE_ID, TABLESPACE_NAME, BYTES, STATUS) SELECT ?2,"
            " ifnull(max(FILE_ID), 0) + 1, ?3, " +
                std::to_string(bytes) + ", 'AVAILABLE' FROM main.CVN_DATA_FILE",
            {file, tablespace}));
    } while (*i < e && IsOp(t[*i], ","));
}

// The tablespace's status and contents words at t[*i] (ONLINE, OFFLINE
// [NORMAL|TEMPORARY|IMMEDIATE] with `alter`, READ ONLY|WRITE, PERMANENT, TEMPORARY) as
// column assignments; false when t[*i] is none of them.
bool TablespaceState(const Toks& t, std::size_t* i, std::size_t e, bool alter, PhysicalAttributes* p)
{
    // This reads t[*i] at once, so callers must have tested *i < e. w stays bound to the first
    // word when *i moves on, and the later test for OFFLINE relies on that.
    const Tok& w = t[*i];
    if (Is(w, "ONLINE") || Is(w, "OFFLINE")) {
        p->values.emplace_back("STATUS", Is(w, "ONLINE") ? "'ONLINE'" : "'OFFLINE'");
        ++*i;
        // ALTER's OFFLINE takes a mode; CREATE's TEMPORARY after OFFLINE is the contents.
        if (alter && Is(w, "OFFLINE") && *i < e &&
            (Is(t[*i], "NORMAL") || Is(t[*i], "TEMPORARY") || Is(t[*i], "IMMEDIATE")))
            ++*i;
    } else if (Is(w, "READ") && *i + 1 < e && (Is(t[*i + 1], "ONLY") || Is(t[*i + 1], "WRITE"))) {
        // READ WRITE has no status of its own: it is stored as ONLINE, so it also undoes READ
        // ONLY.
        p->values.emplace_back("STATUS", Is(t[*i + 1], "ONLY") ? "'READ ONLY'" : "'ONLINE'");
        *i += 2;
    } else if (Is(w, "PERMANENT") || Is(w, "TEMPORARY")) {
        p->values.emplace_back("CONTENTS", Is(w, "PERMANENT") ? "'PERMANENT'" : "'TEMPORARY'");
        ++*i;
    } else {
        // Nothing has been consumed here, so the caller can name the word at *i in its message.
        return false;
    }
    return true;
}

// Trial division up to the square root of n; 0 and 1 are not prime. For 101 it tries 2 to 10 and
// finds no divisor.
bool IsPrime(long long n)
{
    if (n < 2)
        return false;
    for (long long d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Physical attributes.

std::size_t ReadStorage(const Toks& t, std::size_t i, std::size_t e, PhysicalAttributes* p)
{
    // Expects i on the opening parenthesis and returns the index after the matching one.
    // Parameters may come in any order, and each adds a column assignment to p, except OPTIMAL,
    // which has a field of its own, and BUFFER_POOL, which is dropped.
    if (i >= e || !IsOp(t[i], "("))
        Fail("STORAGE ( ... ) expected");
    // The inner reads are bounded by m, not e, so a parameter without its number fails at the
    // closing parenthesis instead of taking a token from the next clause.
    const std::size_t m = Match(t, i, e);
    ++i;
    while (i < m) {
        const Tok& w = t[i++];
        if (Is(w, "INITIAL") || Is(w, "NEXT")) {
            p->values.emplace_back(Is(w, "INITIAL") ? "INITIAL_EXTENT" : "NEXT_EXTENT",
                                   std::to_string(SizeAt(t, &i, m, w.text.c_str())));
        } else if (Is(w, "MINEXTENTS") || Is(w, "PCTINCREASE") || Is(w, "FREELISTS")) {
            const char* column = Is(w, "MINEXTENTS") ? "MIN_EXTENTS"
                : Is(w, "FREELISTS")                 ? "FREELISTS"
                                                     : "PCT_INCREASE";
            p->values.emplace_back(column, std::to_string(SizeAt(t, &i, m, w.text.c_str())));
        } else if (Is(w, "MAXEXTENTS")) {
            if (i < m && Is(t[i], "UNLIMITED")) {
                ++i;
                // UNLIMITED is stored as a fixed number, so MAX_EXTENTS is numeric in both forms.
                p->values.emplace_back("MAX_EXTENTS", "2147483645");
            } else {
                p->values.emplace_back("MAX_EXTENTS", std::to_string(SizeAt(t, &i, m, "MAXEXTENTS")));
            }
        } else if (Is(w, "FREELIST") && i < m && Is(t[i], "GROUPS")) {
            ++i;
            p->values.emplace_back("FREELIST_GROUPS", std::to_string(SizeAt(t, &i, m, "FREELIST GROUPS")));
        } else if (Is(w, "OPTIMAL")) {
            if (i < m && Is(t[i], "NULL")) {
                ++i;
                // Kept out of p->values because only the rollback segment functions write an
                // OPTIMAL column; for other segments it is read and ignored. The text NULL means
                // that OPTIMAL NULL was given, while an empty string means there was no OPTIMAL at
                // all.
                p->optimal = "NULL";
            } else {
                p->optimal = std::to_string(SizeAt(t, &i, m, "OPTIMAL"));
            }
        } else if (Is(w, "BUFFER_POOL") && i < m && IsName(t[i])) {
            ++i;  // one buffer pool here
        } else {
            Fail("unknown storage parameter " + w.text);
        }
    }
    return m + 1;
}

// Takes physical clauses in any order and stops at the first word it does not know, returning that
// word's index. It does not fail there, as the caller may have clauses of its own: ClusterOptions
// goes on with SIZE or HASHKEYS, while CreateClusterIndex treats a leftover word as an error. The
// CLUSTER clause is read only when table is set.
std::size_t ReadPhysical(const Toks& t, std::size_t i, std::size_t e, PhysicalAttributes* p, bool table)
{
    while (i < e) {
        const Tok& w = t[i];
        if (Is(w, "TABLESPACE")) {
            ++i;
            // Made a literal here because the values are joined into the text of the statement and
            // not bound.
            p->values.emplace_back("TABLESPACE_NAME", Literal(NameAt(t, &i, e, "tablespace name")));
            p->tablespace = true;
        } else if (Is(w, "PCTFREE") || Is(w, "PCTUSED") || Is(w, "INITRANS") || Is(w, "MAXTRANS")) {
            ++i;
            const char* column = Is(w, "PCTFREE") ? "PCT_FREE"
                : Is(w, "PCTUSED")                ? "PCT_USED"
                : Is(w, "INITRANS")               ? "INI_TRANS"
                                                  : "MAX_TRANS";
            const long long v = SizeAt(t, &i, e, w.text.c_str());
            // Only the upper bound needs a test, since SizeAt never takes a sign.
            if ((Is(w, "PCTFREE") || Is(w, "PCTUSED")) && v > 99)
                Fail(w.text + " is 0 to 99");
            p->values.emplace_back(column, std::to_string(v));
        } else if (Is(w, "STORAGE")) {
            i = ReadStorage(t, i + 1, e, p);
        } else if (Is(w, "PARALLEL") && i + 1 < e && IsOp(t[i + 1], "(")) {
            const std::size_t m = Match(t, i + 1, e);
            // Starts behind PARALLEL and its parenthesis. DEFAULT adds no assignment, so (DEGREE 4
            // INSTANCES DEFAULT) sets DEGREE to 4 and leaves INSTANCES out of the statement.
            for (i += 2; i < m;) {
                const bool degree = Is(t[i], "DEGREE");
                if (!degree && !Is(t[i], "INSTANCES"))
                    Fail("DEGREE or INSTANCES expected in PARALLEL ( ... )");
                ++i;
                if (i < m && Is(t[i], "DEFAULT")) {
                    ++i;
                    continue;
                }
                p->values.emplace_back(degree ? "DEGREE" : "INSTANCES", std::to_string(SizeAt(t, &i, m, "DEGREE")));
            }
            i = m + 1;
        } else if (Is(w, "PARALLEL") || Is(w, "NOPARALLEL")) {
            ++i;
            // NOPARALLEL and PARALLEL without a number both store degree 1; PARALLEL 4 stores 4.
            long long degree = 1;
            if (Is(w, "PARALLEL") && i < e && t[i].kind == T::kNumber)
                degree = SizeAt(t, &i, e, "PARALLEL");
            p->values.emplace_back("DEGREE", std::to_string(degree));
        } else if (table && Is(w, "CLUSTER")) {
            ++i;
            p->cluster = NameAt(t, &i, e, "cluster name");
            // With owner.name the name read first was the owner. It is overwritten by the one
            // after the dot and not kept, as StorageWrites looks the cluster up under the owner of
            // the segment.
            if (i + 1 < e && IsOp(t[i], ".")) {  // the table's owner's cluster
                i += 1;
                p->cluster = NameAt(t, &i, e, "cluster name");
            }
            if (i >= e || !IsOp(t[i], "("))
                Fail("CLUSTER name (columns) expected");
            const std::size_t m = Match(t, i, e);
            // Each element has to be exactly one name token, so a qualified column or an
            // expression is refused. The order of the names is kept.
            for (Range r : ListElements(t, i + 1, m, "empty cluster column")) {
                if (r.e != r.b + 1 || !IsName(t[r.b]))
                    Fail("a cluster column is a column name");
                p->cluster_columns.push_back(NameOf(t[r.b]));
            }
            i = m + 1;
        } else if (Is(w, "CACHE") || Is(w, "NOCACHE") || Is(w, "LOGGING") || Is(w, "NOLOGGING") ||
                   Is(w, "RECOVERABLE") || Is(w, "UNRECOVERABLE") || Is(w, "NOSORT") || Is(w, "REVERSE")) {
            ++i;  // no column of the dictionary shows these
        } else if (Is(w, "COMPUTE") && i + 1 < e && Is(t[i + 1], "STATISTICS")) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// Queues the writes that record a segment's attributes: with replace the removal of an earlier
// row, then the test of the cluster if one is named, then an insert that turns into an update when
// the row exists. Without replace an existing row is merged: columns not named in p keep their
// values.
void StorageWrites(const std::string& segment, const PhysicalAttributes& p, bool replace, CVN_Translation* tr)
{
    if (p.values.empty() && p.cluster.empty())
        return;  // a new segment without clauses: the defaults
    // Removing the old row makes the insert start from the column defaults; otherwise attributes
    // of an earlier segment of that name would show through wherever the new clauses are silent.
    if (replace)
        tr->catalogue.push_back(
            CatalogueStep("DELETE FROM main.CVN_STORAGE WHERE OWNER = ?1 AND SEGMENT_NAME = ?2", {segment}));
    // The cluster must belong to the segment's owner, and its engine table must have as many
    // columns as the CLUSTER clause lists; names and types are not compared. The number is passed
    // as a string, and SQLite does not hold the text '2' equal to the integer 2 when neither side
    // has an affinity, hence the CAST.
    if (!p.cluster.empty())
        tr->catalogue.push_back(
            CatalogueStep("SELECT 1 FROM main.CVN_CLUSTER c WHERE c.OWNER = ?1 AND c.NAME = ?2 AND"
                          " (SELECT count(*) FROM main.CVN_OBJECT o, pragma_table_info(o.ENGINE_NAME) k"
                          " WHERE o.OWNER = c.OWNER AND o.NAME = c.NAME AND o.TYPE = 'CLUSTER') = CAST(?3 AS INTEGER)",
                          {p.cluster, std::to_string(p.cluster_columns.size())}, CVN_NO_SUCH_CLUSTER,
                          "cluster " + p.cluster + " does not exist or has another number of key columns"));
    std::string columns = "OWNER, SEGMENT_NAME", values = "?1, ?2";
    // Columns and values grow in step, so their positions match. A lone PCTFREE 10 gives (OWNER,
    // SEGMENT_NAME, PCT_FREE) VALUES (?1, ?2, 10), and for an existing row UPDATE SET PCT_FREE =
    // 10.
    for (const auto& [column, value] : p.values) {
        columns += ", " + column;
        values += ", " + value;
    }
    // The order matters: the segment is ?2, the cluster ?3 and its column list ?4, while ?1 is the
    // owner and not part of this list.
    std::vector<std::string> bound = {segment};
    if (!p.cluster.empty()) {
        columns += ", CLUSTER_NAME, CLUSTER_COLUMNS";
        values += ", ?3, ?4";
        bound.push_back(p.cluster);
        bound.push_back(cvn_json_names(p.cluster_columns));
    }
    // Built from p.values alone. When only a cluster was given it is empty, and since SET needs at
    // least one assignment, the conflict clause becomes DO NOTHING.
    const std::string update = Assignments(p);
    tr->catalogue.push_back(CatalogueStep("INSERT INTO main.CVN_STORAGE (" + columns + ") VALUES (" + values +
                                              ") ON CONFLICT (OWNER, SEGMENT_NAME) DO " +
                                              (update.empty() ? "NOTHING" : "UPDATE SET " + update),
                                          bound));
}

// ---------------------------------------------------------------------------
// Tablespaces.

void CreateTablespace(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    // The row is inserted with fixed defaults first, then the data files follow, and the optional
    // clauses come last as one UPDATE. A clause that is left out therefore keeps its default, and
    // the insert need not know which clauses were given.
    const std::size_t e = t.size();
    const std::string name = NameAt(t, &i, e, "tablespace name");
    if (name.size() > 30)
        Fail("a tablespace name has at most 30 characters");
    tr->catalogue.push_back(
        CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_TABLESPACE WHERE NAME = ?2)", {name},
                      CVN_TABLESPACE_EXISTS, "tablespace " + name + " exists already"));
    tr->catalogue.push_back(
        CatalogueStep("INSERT INTO main.CVN_TABLESPACE (NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS,"
                      " MAX_EXTENTS, PCT_INCREASE, STATUS, CONTENTS, CREATED) VALUES (?2, 10240, 10240, 1,"
                      " 121, 50, 'ONLINE', 'PERMANENT', datetime('now', 'localtime'))",
                      {name}));
    // DATAFILE must come directly after the name; the other clauses are accepted only behind the
    // file list.
    if (i >= e || !Is(t[i], "DATAFILE"))
        Fail("CREATE TABLESPACE name DATAFILE 'file' SIZE n expected");
    ++i;
    DataFileList(t, &i, e, name, tr);
    PhysicalAttributes p;
    // DEFAULT STORAGE and the state words may be mixed in any order. Since alter is false, OFFLINE
    // TEMPORARY is read as two clauses and sets STATUS to 'OFFLINE' and CONTENTS to 'TEMPORARY'.
    while (i < e) {
        if (Is(t[i], "DEFAULT") && i + 1 < e && Is(t[i + 1], "STORAGE"))
            i = ReadStorage(t, i + 2, e, &p);
        else if (!TablespaceState(t, &i, e, false, &p))
            Fail("unknown clause " + t[i].text + " of CREATE TABLESPACE");
    }
    // For DEFAULT STORAGE (INITIAL 20K) OFFLINE this sets INITIAL_EXTENT = 20480, STATUS =
    // 'OFFLINE'.
    if (!p.values.empty())
        tr->catalogue.push_back(
            CatalogueStep("UPDATE main.CVN_TABLESPACE SET " + Assignments(p) + " WHERE NAME = ?2", {name}));
}

// Takes one of three forms: added data files, new default storage, or a run of state words. The
// forms cannot be combined, as whatever a branch leaves unread is reported as an unknown clause.
// Added files queue their own steps and leave p empty, so no UPDATE follows them.
void AlterTablespace(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = NameAt(t, &i, e, "tablespace name");
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_TABLESPACE WHERE NAME = ?2", {name},
                                          CVN_NO_SUCH_TABLESPACE, "tablespace " + name + " does not exist"));
    if (i >= e)
        Fail("ALTER TABLESPACE name what?");
    PhysicalAttributes p;
    if (Is(t[i], "ADD") && i + 1 < e && Is(t[i + 1], "DATAFILE")) {
        i += 2;
        DataFileList(t, &i, e, name, tr);
    } else if (Is(t[i], "DEFAULT") && i + 1 < e && Is(t[i + 1], "STORAGE")) {
        i = ReadStorage(t, i + 2, e, &p);
    } else {
        // The call does the work and moves i. On an unknown word it returns false with i unmoved,
        // and the test below names that word.
        while (i < e && TablespaceState(t, &i, e, true, &p)) { }
    }
    if (i < e)
        Fail("unknown clause " + t[i].text + " of ALTER TABLESPACE");
    if (!p.values.empty())
        tr->catalogue.push_back(
            CatalogueStep("UPDATE main.CVN_TABLESPACE SET " + Assignments(p) + " WHERE NAME = ?2", {name}));
}

// The tests are queued ahead of the deletes: first that the tablespace exists, then, without
// INCLUDING CONTENTS, that no storage row names it. With INCLUDING CONTENTS those storage rows are
// deleted instead. The rows of the data files go in both cases, which frees their names for
// DataFileList.
void DropTablespace(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = NameAt(t, &i, e, "tablespace name");
    const bool contents = i + 1 < e && Is(t[i], "INCLUDING") && Is(t[i + 1], "CONTENTS");
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_TABLESPACE WHERE NAME = ?2", {name},
                                          CVN_NO_SUCH_TABLESPACE, "tablespace " + name + " does not exist"));
    if (!contents)
        tr->catalogue.push_back(CatalogueStep(
            "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_STORAGE WHERE TABLESPACE_NAME = ?2)", {name},
            CVN_TABLESPACE_NOT_EMPTY, "tablespace " + name + " holds segments: INCLUDING CONTENTS drops them"));
    else
        tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_STORAGE WHERE TABLESPACE_NAME = ?2", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_DATA_FILE WHERE TABLESPACE_NAME = ?2", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_TABLESPACE WHERE NAME = ?2", {name}));
}

// ---------------------------------------------------------------------------
// Rollback segments.

void CreateRollbackSegment(const Toks& t, std::size_t i, bool is_public, CVN_Translation* tr)
{
    // The caller has consumed ROLLBACK, so i stands on SEGMENT. All clauses are read before the
    // first step is queued, because the steps need the final tablespace name, SYSTEM unless a
    // clause gives another.
    const std::size_t e = t.size();
    if (i >= e || !Is(t[i], "SEGMENT"))
        Fail("ROLLBACK SEGMENT expected");
    ++i;
    const std::string name = NameAt(t, &i, e, "rollback segment name");
    PhysicalAttributes p;
    std::string tablespace = "SYSTEM";
    while (i < e) {
        if (Is(t[i], "TABLESPACE")) {
            ++i;
            tablespace = NameAt(t, &i, e, "tablespace name");
        } else if (Is(t[i], "STORAGE")) {
            i = ReadStorage(t, i + 1, e, &p);
        } else {
            Fail("unknown clause " + t[i].text + " of CREATE ROLLBACK SEGMENT");
        }
    }
    tr->catalogue.push_back(
        CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_ROLLBACK_SEG WHERE NAME = ?2)", {name},
                      CVN_ROLLBACK_SEGMENT_EXISTS, "rollback segment " + name + " exists already"));
    // The insert below selects from the tablespace's row, so with an unknown tablespace it would
    // add nothing and raise no error; this test turns that case into a message. The same row
    // supplies the initial, next and maximum extents, while the minimum of 2 and the increase of 0
    // are fixed.
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_TABLESPACE WHERE NAME = ?2", {tablespace},
                                          CVN_NO_SUCH_TABLESPACE, "tablespace " + tablespace + " does not exist"));
    // A new rollback segment is offline until ALTER ROLLBACK SEGMENT ... ONLINE.
    tr->catalogue.push_back(CatalogueStep(
        "INSERT INTO main.CVN_ROLLBACK_SEG (NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, INITIAL_EXTENT, NEXT_EXTENT,"
        " MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS) SELECT ?2, ?3, ?4, (SELECT ifnull(max(SEGMENT_ID), 0) + 1"
        " FROM main.CVN_ROLLBACK_SEG), t.INITIAL_EXTENT, t.NEXT_EXTENT, 2, t.MAX_EXTENTS, 0, 'OFFLINE'"
        " FROM main.CVN_TABLESPACE t WHERE t.NAME = ?4",
        {name, is_public ? "PUBLIC" : "SYS", tablespace}));
    // STORAGE values are laid over the inherited ones by an UPDATE. STORAGE (INITIAL 100K OPTIMAL
    // 1M) gives INITIAL_EXTENT = 102400, OPTIMAL = 1048576.
    std::string set = Assignments(p);
    if (!p.optimal.empty())
        set += (set.empty() ? "" : ", ") + std::string("OPTIMAL = ") + p.optimal;
    if (!set.empty())
        tr->catalogue.push_back(CatalogueStep("UPDATE main.CVN_ROLLBACK_SEG SET " + set + " WHERE NAME = ?2", {name}));
}

// Allows one action for each statement, either a new status or STORAGE. Both end up in set, the
// assignment list of a single UPDATE.
void AlterRollbackSegment(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    if (i >= e || !Is(t[i], "SEGMENT"))
        Fail("ROLLBACK SEGMENT expected");
    ++i;
    const std::string name = NameAt(t, &i, e, "rollback segment name");
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_ROLLBACK_SEG WHERE NAME = ?2", {name},
                                          CVN_NO_SUCH_ROLLBACK_SEGMENT,
                                          "rollback segment " + name + " does not exist"));
    PhysicalAttributes p;
    std::string set;
    if (i < e && (Is(t[i], "ONLINE") || Is(t[i], "OFFLINE"))) {
        // One of two fixed words is written, so no text of the statement gets into the SQL.
        set = std::string("STATUS = '") + (Is(t[i], "ONLINE") ? "ONLINE" : "OFFLINE") + "'";
        ++i;
    } else if (i < e && Is(t[i], "STORAGE")) {
        i = ReadStorage(t, i + 1, e, &p);
        set = Assignments(p);
        if (!p.optimal.empty())
            set += (set.empty() ? "" : ", ") + std::string("OPTIMAL = ") + p.optimal;
    }
    // Catches three cases at once: no action, words left behind the action, and a STORAGE ( ) that
    // assigned nothing, for which the UPDATE would have an empty SET list.
    if (i < e || set.empty())
        Fail("ALTER ROLLBACK SEGMENT name ONLINE, OFFLINE or STORAGE ( ... ) expected");
    tr->catalogue.push_back(CatalogueStep("UPDATE main.CVN_ROLLBACK_SEG SET " + set + " WHERE NAME = ?2", {name}));
}

// A rollback segment has to be taken offline before it can be dropped, and the delete is queued
// behind both tests.
void DropRollbackSegment(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    if (i >= e || !Is(t[i], "SEGMENT"))
        Fail("ROLLBACK SEGMENT expected");
    ++i;
    const std::string name = NameAt(t, &i, e, "rollback segment name");
    if (i < e)
        Fail("DROP ROLLBACK SEGMENT name expected");
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_ROLLBACK_SEG WHERE NAME = ?2", {name},
                                          CVN_NO_SUCH_ROLLBACK_SEGMENT,
                                          "rollback segment " + name + " does not exist"));
    // Comes after the existence test on purpose: this query finds no row for a missing segment
    // either, and alone would report it as online.
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_ROLLBACK_SEG WHERE NAME = ?2 AND STATUS <> 'ONLINE'",
                                          {name}, CVN_ROLLBACK_SEGMENT_ONLINE,
                                          "rollback segment " + name + " is online"));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_ROLLBACK_SEG WHERE NAME = ?2", {name}));
}

// ---------------------------------------------------------------------------
// Synonyms: rows of the object catalogue (type SYNONYM, the object in
// BASE_OWNER, BASE_NAME, BASE_LINK). They are recorded, not followed.

void CreateSynonym(const Toks& t, std::size_t i, bool is_public, bool replace, CVN_Translation* tr)
{
    // Reads name FOR object, where ReadName's next gives the token to go on from. The object is
    // not looked up, so a synonym may name something that does not exist.
    const std::size_t e = t.size();
    const ObjectName n = ReadName(t, i, e);
    if (is_public && !n.owner.empty())
        Fail("a public synonym has no owner");
    i = n.next;
    if (i >= e || !Is(t[i], "FOR"))
        Fail("CREATE SYNONYM name FOR object expected");
    const ObjectName base = ReadName(t, i + 1, e);
    // The object's name must be the end of the statement; trailing words are refused.
    if (base.next != e)
        Fail("CREATE SYNONYM name FOR [owner.]object[@link] expected");
    // ?1 is the creator's schema (a PUBLIC synonym's object without owner is
    // the creator's), ?2 the synonym's owner.
    const std::string owner = is_public ? "PUBLIC" : n.owner;
    // Selects the placeholder and not the value: without an owner the synonym belongs to the
    // creator, ?1. The owner is still passed as ?2 in that case, so that ?3 and the later numbers
    // mean the same in both forms.
    const std::string own = owner.empty() ? "?1" : "?2";
    // Must precede the name test, which counts synonyms too and would otherwise refuse the one
    // being replaced. Only a SYNONYM row is deleted, so OR REPLACE never removes a table or view,
    // and such a name is still reported as in use.
    if (replace)
        tr->catalogue.push_back(
            CatalogueStep("DELETE FROM main.CVN_OBJECT WHERE OWNER = " + own + " AND NAME = ?3 AND TYPE = 'SYNONYM'",
                          {owner, n.name}));
    tr->catalogue.push_back(CatalogueStep(
        "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_OBJECT WHERE OWNER = " + own +
            " AND NAME = ?3 AND TYPE IN ('TABLE', 'VIEW', 'SEQUENCE', 'SYNONYM', 'CLUSTER',"
            " 'FUNCTION'))",
        {owner, n.name}, CVN_NAME_IN_USE, "name " + n.name + " is already used by an object of its owner"));
    // Without a link, a missing owner of the object becomes the creator's schema: a public synonym
    // s for t is stored under PUBLIC with the creator as BASE_OWNER. With a link the owner is
    // passed on as given, since the local schema says nothing about the owner at the other end.
    tr->catalogue.push_back(
        CatalogueStep("INSERT INTO main.CVN_OBJECT (OWNER, NAME, TYPE, CREATED, BASE_OWNER, BASE_NAME,"
                      " BASE_LINK, LAST_DDL) VALUES (" +
                          own + ", ?3, 'SYNONYM', datetime('now', 'localtime'), " +
                          (base.link.empty() ? "ifnull(?4, ?1)" : "?4") + ", ?5, ?6, datetime('now', 'localtime'))",
                      {owner, n.name, base.owner, base.name, base.link}));
    tr->object_kind = "SYNONYM";
}

// No separate existence test is queued: the DELETE carries the error code and message itself. The
// code depends on is_public, so a missing public synonym is reported differently from a private
// one.
void DropSynonym(const Toks& t, std::size_t i, bool is_public, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const ObjectName n = ReadName(t, i, e);
    if (n.next != e)
        Fail("DROP SYNONYM [owner.]name expected");
    const std::string owner = is_public ? "PUBLIC" : n.owner;
    tr->catalogue.push_back(
        CatalogueStep("DELETE FROM main.CVN_OBJECT WHERE OWNER = " + std::string(owner.empty() ? "?1" : "?2") +
                          " AND NAME = ?3 AND TYPE = 'SYNONYM'",
                      {owner, n.name}, is_public ? CVN_NO_SUCH_PUBLIC_SYNONYM : CVN_NO_SUCH_SYNONYM,
                      std::string(is_public ? "public " : "") + "synonym " + n.name + " does not exist"));
    tr->object_kind = "SYNONYM";
}

// ---------------------------------------------------------------------------
// Clusters: an engine table of the key columns (so that the dictionary's
// column views list them), a CVN_CLUSTER row and the physical attributes.

void ClusterOptions(const Toks& t, std::size_t i, const std::string& name, const std::vector<std::string>& key,
                    const std::function<std::string(std::size_t, std::size_t)>& source, CVN_Translation* tr)
{
    // Alternates between ReadPhysical, which takes the clauses shared with tables and indexes, and
    // the words that belong to clusters alone, so both kinds may be mixed. The catalogue row and
    // the storage row are queued only after the whole list has been read.
    const std::size_t e = t.size();
    PhysicalAttributes p;
    std::string size = "NULL", hashkeys = "0", function, expression;
    bool hash = false;
    while (i < e) {
        // Remembers where the pass began. An unknown word right behind a physical clause does not
        // fail in that pass, as i has moved; the next pass makes no progress and reports it.
        // Without this test the loop would never end on such a word.
        const std::size_t before = i;
        i = ReadPhysical(t, i, e, &p, false);
        if (i >= e)
            break;
        if (Is(t[i], "SIZE")) {
            ++i;
            size = std::to_string(SizeAt(t, &i, e, "SIZE"));
        } else if (Is(t[i], "HASHKEYS")) {
            ++i;
            // HASHKEYS 100 is stored as 101, a prime such as 7 stays as it is, and 0 becomes 2.
            long long n = SizeAt(t, &i, e, "HASHKEYS");
            while (!IsPrime(n))
                ++n;  // the server takes the next prime
            hashkeys = std::to_string(n);
            hash = true;
        } else if (Is(t[i], "HASH") && i + 1 < e && Is(t[i + 1], "IS")) {
            const std::size_t b = i + 2;
            // The expression has no end mark of its own, so it runs up to the next of these clause
            // words outside parentheses, or to the end of the statement.
            i = FindTopLevel(t, b, e, [&](std::size_t k) {
                return Is(t[k], "SIZE") || Is(t[k], "HASHKEYS") || Is(t[k], "TABLESPACE") || Is(t[k], "STORAGE") ||
                    Is(t[k], "PCTFREE") || Is(t[k], "PCTUSED") || Is(t[k], "INITRANS") || Is(t[k], "MAXTRANS");
            });
            if (i == b)
                Fail("HASH IS expression expected");
            // A single name that is one of the key columns is recorded as COLUMN without
            // expression text. Everything else keeps its source text, fetched through the callback
            // for the tokens from b up to i.
            if (i == b + 1 && IsName(t[b]) && std::find(key.begin(), key.end(), NameOf(t[b])) != key.end()) {
                function = "COLUMN";
            } else {
                function = "HASH EXPRESSION";
                expression = source(b, i);
            }
        } else if (Is(t[i], "INDEX") || (Is(t[i], "SINGLE") && i + 1 < e && Is(t[i + 1], "TABLE"))) {
            // INDEX and SINGLE TABLE are accepted but not recorded; the cluster type below depends
            // on HASHKEYS alone.
            i += Is(t[i], "INDEX") ? 1 : 2;
        } else if (i == before) {
            Fail("unknown clause " + t[i].text + " of CREATE CLUSTER");
        }
    }
    // Tested after the loop because HASHKEYS may stand before or behind HASH IS.
    if (!function.empty() && !hash)
        Fail("HASH IS needs HASHKEYS");
    // Hash clusters without HASH IS get DEFAULT; for an index cluster function stays empty.
    if (hash && function.empty())
        function = "DEFAULT";
    // size and hashkeys go into the text, being digits or the word NULL, so a missing SIZE is
    // stored as a real NULL. The expression comes from the statement and is therefore bound.
    tr->catalogue.push_back(CatalogueStep("INSERT INTO main.CVN_CLUSTER (OWNER, NAME, KEY_SIZE, CLUSTER_TYPE, FUNCTION,"
                                          " HASHKEYS, HASH_EXPRESSION) VALUES (?1, ?2, " +
                                              size + ", ?3, ?4, " + hashkeys + ", ?5)",
                                          {name, hash ? "HASH" : "INDEX", function, expression}));
    // ReadPhysical ran with table false, so p.cluster is empty and this call queues no test of a
    // parent cluster.
    StorageWrites(name, p, true, tr);
}

// An index on a cluster: recorded in the object catalogue (its columns are
// the cluster's key); no engine index.
void CreateClusterIndex(const Toks& t, std::size_t i, const ObjectName& index, CVN_Translation* tr)
{
    // i stands on the cluster's name, and only physical clauses may follow it. A column list is
    // refused as an unknown clause.
    const std::size_t e = t.size();
    const ObjectName cluster = ReadName(t, i, e);
    PhysicalAttributes p;
    i = ReadPhysical(t, cluster.next, e, &p, false);
    if (i < e)
        Fail("unknown clause " + t[i].text + " of CREATE INDEX ... ON CLUSTER");
    // A cluster named without an owner is looked up in the schema bound as ?1.
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_CLUSTER WHERE OWNER = ifnull(?2, ?1) AND NAME = ?3",
                                          {cluster.owner, cluster.name}, CVN_NO_SUCH_CLUSTER,
                                          "cluster " + cluster.name + " does not exist"));
    tr->catalogue.push_back(CatalogueStep(
        "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_OBJECT WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = "
        "'INDEX')",
        {index.name}, CVN_NAME_IN_USE, "name " + index.name + " is already used by an index of its owner"));
    // Queued behind the name test, because with replace set it starts by deleting the storage row
    // of that name, which could belong to an existing index.
    StorageWrites(index.name, p, true, tr);
    // No insert into CVN_OBJECT is queued here; these fields hand the new index and the cluster it
    // belongs to on to the code that uses the translation.
    tr->object_change = CVN_ObjectChange::kCreate;
    tr->object_kind = "INDEX";
    tr->object_owner = index.owner;
    tr->object_name = index.name;
    tr->base_owner = cluster.owner;
    tr->base_name = cluster.name;
}

}  // namespace cvn_dialect
