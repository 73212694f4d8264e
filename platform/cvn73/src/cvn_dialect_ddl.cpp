// Translation of data definition: CREATE and DROP of tables, views, indexes,
// sequences and clusters, ALTER TABLE (columns, constraints, types and
// defaults, physical attributes), ALTER SEQUENCE and ALTER SESSION, ANALYZE,
// TRUNCATE; storage administration (tablespaces, rollback segments,
// synonyms) goes to cvn_dialect_storage.cpp. What has no counterpart (users,
// roles, profiles, directories) is refused.
#include <algorithm>
#include <cctype>

#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

namespace {

// Reads a signed integer option value at t[*i]; returns its text.
std::string IntegerAt(const Toks& t, std::size_t* i, std::size_t e)
{
    // A sign and its digits arrive as separate tokens, so they are joined here: "-" and "5" become
    // "-5". On return *i stands just past the number, where the next option begins.
    std::string s;
    if (*i < e && IsOp(t[*i], "-")) {
        s = "-";
        ++*i;
    }
    // Only plain digits pass. A value such as 1.5 or 1E3 fails here, which lets the callers paste
    // the returned text into SQL without quoting it.
    if (*i >= e || t[*i].kind != T::kNumber || t[*i].text.find_first_not_of("0123456789") != std::string::npos)
        Fail("whole number expected in sequence options");
    s += t[(*i)++].text;
    // The sign counts toward the 19 characters, so a negative value has at most 18 digits. Leading
    // zeros count as well.
    if (s.size() > 19)
        Fail("sequence option value too large");
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sequences: rows of the layer's table CVN_SEQUENCE.

DdlTranslator::SeqOptions DdlTranslator::SequenceOptions(const Toks& t, std::size_t i, std::size_t e)
{
    // An empty string means the option was not given. CREATE then fills in a default, while ALTER
    // leaves the column as it is.
    SeqOptions o;
    while (i < e) {
        // The index moves past the keyword before the keyword is tested, so each branch finds t[i]
        // at its value. An option given twice keeps the later value.
        const Tok& w = t[i++];
        if (Is(w, "INCREMENT")) {
            // BY may be left out: INCREMENT 5 reads the same as INCREMENT BY 5. WITH after START
            // is treated alike.
            i += (i < e && Is(t[i], "BY")) ? 1 : 0;
            o.inc = IntegerAt(t, &i, e);
        } else if (Is(w, "START")) {
            i += (i < e && Is(t[i], "WITH")) ? 1 : 0;
            o.start = IntegerAt(t, &i, e);
        } else if (Is(w, "MINVALUE")) {
            o.min = IntegerAt(t, &i, e);
        } else if (Is(w, "MAXVALUE")) {
            o.max = IntegerAt(t, &i, e);
        } else if (Is(w, "NOMINVALUE")) {
            // A flag of its own, because an empty min already means "not mentioned". ALTER needs
            // the difference: NOMINVALUE sets the column to NULL, silence leaves it alone.
            o.no_min = true;
        } else if (Is(w, "NOMAXVALUE")) {
            o.no_max = true;
        } else if (Is(w, "CYCLE") || Is(w, "NOCYCLE")) {
            o.cycle = Is(w, "CYCLE") ? 1 : 0;
        } else if (Is(w, "CACHE")) {
            // The number is checked and then dropped: CACHE without a whole number fails, but the
            // size is stored nowhere. NOCACHE, ORDER and NOORDER are accepted without effect too.
            IntegerAt(t, &i, e);
        } else if (!(Is(w, "NOCACHE") || Is(w, "ORDER") || Is(w, "NOORDER"))) {
            Fail("unknown sequence option " + w.text);
        }
    }
    return o;
}

// Works out every value of the sequence's row here, defaults included, and inserts it. No engine
// object is created, so the statement is an INSERT. Create returns straight after this call, which
// is why the object fields are set here and not left to its common ending.
void DdlTranslator::CreateSequence(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const ObjectName n = ReadName(t, i, t.size());
    SeqOptions o = SequenceOptions(t, n.next, t.size());
    long long inc = o.inc.empty() ? 1 : std::stoll(o.inc);
    if (inc == 0)
        Fail("INCREMENT BY must not be 0");
    // NULL stands for "no bound". An ascending sequence gets a minimum of 1 by default and a
    // descending one a maximum of -1, each unless the NO form was given; the opposite bound stays
    // open.
    std::string min = o.min.empty() ? (inc > 0 && !o.no_min ? "1" : "NULL") : o.min;
    std::string max = o.max.empty() ? (inc < 0 && !o.no_max ? "-1" : "NULL") : o.max;
    // Without START WITH, counting begins at the bound it moves away from. INCREMENT BY -2
    // MAXVALUE 10 gives min NULL, max 10 and start 10. INCREMENT BY 1 NOMINVALUE has no bound to
    // begin at, so start falls back to 1.
    std::string start = !o.start.empty() ? o.start
        : inc > 0                        ? (min == "NULL" ? "1" : min)
                                         : (max == "NULL" ? "-1" : max);
    // The numbers go in as bare text, since each is either digits passed by IntegerAt, a literal
    // default or NULL. The name goes through MarkedName, as in AlterSequence and Drop, which look
    // the row up by it.
    tr->statements.push_back(
        "INSERT INTO main.CVN_SEQUENCE (NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, LAST_VALUE, CALLED) "
        "VALUES (" +
        MarkedName(CVN_NAME_NEW_SEQUENCE, true, n.owner, n.name) + ", " + min + ", " + max + ", " +
        std::to_string(inc) + ", " + (o.cycle == 1 ? "1" : "0") + ", " + start + ", 0)");
    tr->object_change = CVN_ObjectChange::kCreate;
    tr->object_kind = "SEQUENCE";
    tr->object_owner = n.owner;
    tr->object_name = n.name;
}

// Updates just the columns whose options were written. INCREMENT BY 5 NOMAXVALUE becomes SET
// INCREMENT_BY = 5, MAX_VALUE = NULL, and the other columns keep their values.
void DdlTranslator::AlterSequence(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const ObjectName n = ReadName(t, i, t.size());
    SeqOptions o = SequenceOptions(t, n.next, t.size());
    std::string set;
    auto add = [&](const char* col, const std::string& v) {
        set += (set.empty() ? "" : ", ") + std::string(col) + " = " + v;
    };
    if (!o.inc.empty()) {
        if (std::stoll(o.inc) == 0)
            Fail("INCREMENT BY must not be 0");
        add("INCREMENT_BY", o.inc);
    }
    if (!o.min.empty())
        add("MIN_VALUE", o.min);
    if (o.no_min)
        add("MIN_VALUE", "NULL");
    if (!o.max.empty())
        add("MAX_VALUE", o.max);
    if (o.no_max)
        add("MAX_VALUE", "NULL");
    // Cycle has three states: 1 for CYCLE, 0 for NOCYCLE, and a negative value for neither, which
    // must not touch the flag.
    if (o.cycle >= 0)
        add("CYCLE_FLAG", o.cycle ? "1" : "0");
    // Tested before the check for an empty SET list; otherwise a statement with START WITH alone
    // would pass as one that does nothing.
    if (!o.start.empty())
        Fail("the start of an existing sequence cannot change");
    // Reached when there were no options, or just ones without a stored counterpart such as CACHE
    // 20. An UPDATE with an empty SET list would be a syntax error, so the statement is marked as
    // doing nothing.
    if (set.empty()) {
        tr->flags |= CVN_TR_NOOP;
        return;
    }
    tr->statements.push_back("UPDATE main.CVN_SEQUENCE SET " + set +
                             " WHERE NAME = " + MarkedName(CVN_NAME_SEQUENCE, true, n.owner, n.name));
}

// ---------------------------------------------------------------------------
// CREATE.

std::string DdlTranslator::SourceText(const Toks& t, std::size_t b, std::size_t e) const
{
    // Cuts the user's own wording of tokens [b, e) out of the source by token positions, keeping
    // spacing and letter case that joining the tokens would lose.
    const std::string_view source = m_query.Context().source;
    const std::size_t from = b < t.size() ? t[b].pos : std::string::npos;
    // The end is where token e starts, not where token e - 1 stops, so the cut takes in whatever
    // lies between them. With e at the end of the tokens it runs to the end of the source.
    const std::size_t to = e < t.size() ? t[e].pos : source.size();
    // The order test matters as much as the bounds: after a rewrite, token e may come from an
    // earlier place in the source than token b, and to - from would wrap around to a huge length.
    if (from == std::string::npos || to == std::string::npos || from > to || to > source.size())
        return Join(Slice(t, b, e));  // made by a rewrite: the translator's text
    std::string text(source.substr(from, to - from));
    // Removes the blanks before token e, or the closing semicolon when the cut ran to the end of
    // the source. The cast is needed because std::isspace is undefined for negative char values.
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    return text;
}

// Returns the engine's CREATE TABLE as tokens and does not add it to the statements itself; Create
// joins and adds it after this returns. Owner and name are handed back through the pointers for
// the same reason, and are set before ColumnList, which takes them as arguments.
Toks DdlTranslator::CreateTable(const Toks& t, std::size_t i, bool temporary, std::string* owner, std::string* name,
                                CVN_Translation* tr)
{
    const std::size_t e = t.size();
    Toks out{Ident("CREATE")};
    if (temporary)
        out.push_back(Ident("TEMP"));
    out.push_back(Ident("TABLE"));
    const ObjectName n = ReadName(t, i, e);
    AppendName(&out, n, CVN_NAME_NEW_TABLE, true);
    *owner = n.owner;
    *name = n.name;
    i = n.next;
    if (i < e && IsOp(t[i], "(")) {
        std::size_t m = Match(t, i, e);
        out.push_back(t[i]);
        Append(&out, ColumnList(t, i + 1, m, *owner, *name, tr));
        out.push_back(t[m]);
        i = m + 1;
    }
    // Physical attributes and the cluster go to the storage catalogue.
    PhysicalAttributes p;
    // ReadPhysical returns the index of the first token it did not take. What is left must be AS
    // with a query, or nothing; any other token is reported by name instead of being dropped.
    i = ReadPhysical(t, i, e, &p, true);
    if (i < e && !Is(t[i], "AS"))
        Fail("unknown clause " + t[i].text + " of CREATE TABLE");
    StorageWrites(n.name, p, true, tr);
    // The test above leaves AS as the one possible token here. The query is translated like any
    // other, so a table made from a query follows the same rules as a plain SELECT.
    if (i < e) {
        out.push_back(t[i]);
        Append(&out, m_query.Query(t, i + 1, e, false));
    }
    tr->object_kind = "TABLE";
    return out;
}

// Produces the engine's CREATE VIEW and keeps the defining query twice: translated in the
// statement, and as the user wrote it in view_text.
Toks DdlTranslator::CreateView(const Toks& t, std::size_t i, bool replace, std::string* owner, std::string* name,
                               CVN_Translation* tr)
{
    const std::size_t e = t.size();
    Toks out{Ident("CREATE"), Ident("VIEW")};
    const ObjectName n = ReadName(t, i, e);
    AppendName(&out, n, CVN_NAME_NEW_VIEW, true);
    *owner = n.owner;
    *name = n.name;
    i = n.next;
    if (i < e && IsOp(t[i], "(")) {
        std::size_t m = Match(t, i, e);
        // The column list holds names only, so its tokens are copied as they stand, brackets
        // included.
        Append(&out, Slice(t, i, m + 1));
        i = m + 1;
    }
    if (i >= e || !Is(t[i], "AS"))
        Fail("CREATE VIEW ... AS query expected");
    out.push_back(t[i]);
    // Finds where the query ends, so that WITH READ ONLY or WITH CHECK OPTION stays out of both
    // the statement and view_text. In CREATE VIEW V AS SELECT A FROM T WITH READ ONLY, AS is token
    // 3 and WITH is token 8, so the query is tokens 4 to 7. WITH before any other word is not
    // taken as the end.
    std::size_t qe = e;
    for (std::size_t k = i + 1; k + 1 < e; ++k)
        if (Is(t[k], "WITH") && (Is(t[k + 1], "READ") || Is(t[k + 1], "CHECK")))
            qe = k;
    Append(&out, m_query.Query(t, i + 1, qe, true));
    // SQLite has no CREATE OR REPLACE VIEW, so the old view is dropped first. The order holds
    // because this DROP is added now, while Create adds the CREATE VIEW after this method returns.
    if (replace) {
        Toks old;
        AppendName(&old, n, CVN_NAME_OLD_VIEW);
        tr->statements.push_back("DROP VIEW IF EXISTS " + Join(old));
    }
    tr->view_text = SourceText(t, i + 1, qe);
    tr->object_kind = "VIEW";
    return out;
}

// Empty for an index on a cluster (recorded in the catalogue only).
Toks DdlTranslator::CreateIndex(const Toks& t, std::size_t i, bool unique, std::string* owner, std::string* name,
                                CVN_Translation* tr)
{
    const std::size_t e = t.size();
    Toks out{Ident("CREATE")};
    if (unique)
        out.push_back(Ident("UNIQUE"));
    out.push_back(Ident("INDEX"));
    const ObjectName n = ReadName(t, i, e);
    AppendName(&out, n, CVN_NAME_NEW_INDEX, true);
    *owner = n.owner;
    *name = n.name;
    i = n.next;
    if (i >= e || !Is(t[i], "ON"))
        Fail("CREATE INDEX ... ON expected");
    out.push_back(t[i++]);
    if (i < e && Is(t[i], "CLUSTER")) {
        // An empty result tells Create to stop: it then adds no CREATE statement and sets no
        // object fields, so whatever is to be recorded for a cluster index is up to
        // CreateClusterIndex.
        CreateClusterIndex(t, i + 1, n, tr);
        return {};
    }
    i = TableRef(t, i, e, &out);
    if (i >= e || !IsOp(t[i], "("))
        Fail("CREATE INDEX needs a column list");
    std::size_t m = Match(t, i, e);
    out.push_back(t[i]);
    // The list is translated as an expression and not copied as names, so it goes through the same
    // rules as expressions in queries.
    Append(&out, m_query.Expr(t, i + 1, m, false, false));
    out.push_back(t[m]);
    PhysicalAttributes p;
    i = ReadPhysical(t, m + 1, e, &p, false);
    if (i < e)
        Fail("unknown clause " + t[i].text + " of CREATE INDEX");
    StorageWrites(n.name, p, true, tr);
    tr->object_kind = "INDEX";
    return out;
}

// CREATE CLUSTER name (column type, ...) options: the cluster's engine
// table holds its key columns.
Toks DdlTranslator::CreateCluster(const Toks& t, std::size_t i, std::string* owner, std::string* name,
                                  CVN_Translation* tr)
{
    const std::size_t e = t.size();
    Toks out{Ident("CREATE"), Ident("TABLE")};
    const ObjectName n = ReadName(t, i, e);
    AppendName(&out, n, CVN_NAME_NEW_TABLE, true);
    *owner = n.owner;
    *name = n.name;
    i = n.next;
    if (i >= e || !IsOp(t[i], "("))
        Fail("CREATE CLUSTER name (columns) expected");
    const std::size_t m = Match(t, i, e);
    std::vector<std::string> key;
    // Checks the key columns and collects their names before anything is translated. An element
    // needs at least two tokens, a name and a type, and table constraints are refused. The names
    // keep the order in which they were written.
    for (Range r : ListElements(t, i + 1, m, "empty cluster column")) {
        if (StartsConstraint(t, r.b, r.e) || r.e < r.b + 2)
            Fail("a cluster column is a name and a type");
        key.push_back(NameOf(t[r.b]));
    }
    out.push_back(t[i]);
    Append(&out, ColumnList(t, i + 1, m, *owner, *name, tr));
    out.push_back(t[m]);
    // The callback lets ClusterOptions fetch the user's wording of a token range. It holds t by
    // reference, so it must not be kept beyond the life of these tokens.
    ClusterOptions(
        t, m + 1, n.name, key, [this, &t](std::size_t b, std::size_t x) { return SourceText(t, b, x); }, tr);
    tr->object_kind = "CLUSTER";
    return out;
}

// Reads the modifiers, then picks a method by the kind of object. Kinds of the first group return
// at once and fill in tr themselves. TABLE, VIEW, INDEX and CLUSTER return tokens instead, and
// share the ending that adds the statement and sets the object fields.
void DdlTranslator::Create(const Toks& t, CVN_Translation* tr)
{
    std::size_t i = 1, e = t.size();
    bool replace = false, unique = false, temporary = false, is_public = false;
    if (i + 1 < e && Is(t[i], "OR") && Is(t[i + 1], "REPLACE")) {
        replace = true;
        i += 2;
    }
    // Modifiers are taken in any order, whatever kind follows. FORCE, NOFORCE, BITMAP and GLOBAL
    // are read and dropped, so CREATE BITMAP INDEX makes an ordinary index and GLOBAL TEMPORARY
    // counts as TEMPORARY.
    while (i < e &&
           (Is(t[i], "FORCE") || Is(t[i], "NOFORCE") || Is(t[i], "UNIQUE") || Is(t[i], "BITMAP") ||
            Is(t[i], "PUBLIC") || Is(t[i], "GLOBAL") || Is(t[i], "TEMPORARY"))) {
        unique = unique || Is(t[i], "UNIQUE");
        temporary = temporary || Is(t[i], "TEMPORARY");
        is_public = is_public || Is(t[i], "PUBLIC");
        ++i;
    }
    if (i >= e)
        Fail("CREATE what?");
    // Set before the kind is looked at, so that the branches that return early carry the flag too.
    tr->flags |= CVN_TR_DDL;
    const Tok& kind = t[i++];
    if (Is(kind, "PROFILE") || Is(kind, "DIRECTORY"))
        Fail("CREATE " + cvn_upper(kind.text) + " is not supported");
    if (Is(kind, "ROLE"))
        return CreateRole(t, i, tr);
    if (Is(kind, "SEQUENCE"))
        return CreateSequence(t, i, tr);
    if (Is(kind, "TABLESPACE"))
        return CreateTablespace(t, i, tr);
    if (Is(kind, "USER"))
        return CreateUser(t, i, tr);
    if (Is(kind, "ROLLBACK"))
        return CreateRollbackSegment(t, i, is_public, tr);
    if (Is(kind, "SYNONYM"))
        return CreateSynonym(t, i, is_public, replace, tr);
    std::string owner, name;
    Toks out;
    if (Is(kind, "TABLE"))
        out = CreateTable(t, i, temporary, &owner, &name, tr);
    else if (Is(kind, "VIEW"))
        out = CreateView(t, i, replace, &owner, &name, tr);
    else if (Is(kind, "INDEX"))
        out = CreateIndex(t, i, unique, &owner, &name, tr);
    else if (Is(kind, "CLUSTER"))
        out = CreateCluster(t, i, &owner, &name, tr);
    else
        Fail("CREATE " + kind.text + " is not supported");
    if (out.empty())
        return;
    // Added last on purpose: statements a helper has already added, such as the DROP VIEW of OR
    // REPLACE, must run before the CREATE.
    tr->statements.push_back(Join(out));
    tr->object_change = CVN_ObjectChange::kCreate;
    tr->object_owner = owner;
    tr->object_name = name;
}

// ---------------------------------------------------------------------------
// DROP.

void DdlTranslator::Drop(const Toks& t, CVN_Translation* tr)
{
    std::size_t i = 1, e = t.size();
    tr->flags |= CVN_TR_DDL;
    // PUBLIC matters to synonyms alone; for the other kinds it is skipped without effect.
    const bool is_public = i < e && Is(t[i], "PUBLIC");
    if (is_public)
        ++i;
    if (i >= e)
        Fail("DROP what?");
    const Tok& kind = t[i++];
    std::string owner, name;
    Toks out{Ident("DROP")};
    if (Is(kind, "TABLESPACE"))
        return DropTablespace(t, i, tr);
    if (Is(kind, "USER"))
        return DropUser(t, i, tr);
    if (Is(kind, "ROLE"))
        return DropRole(t, i, tr);
    if (Is(kind, "ROLLBACK"))
        return DropRollbackSegment(t, i, tr);
    if (Is(kind, "SYNONYM"))
        return DropSynonym(t, i, is_public, tr);
    if (Is(kind, "TABLE") || Is(kind, "VIEW") || Is(kind, "INDEX")) {
        out.push_back(kind);
        const ObjectName n = ReadName(t, i, e);  // CASCADE CONSTRAINTS and PURGE have no counterpart
        // A view is looked up with the same mark as a table; just an index has its own.
        AppendName(&out, n, Is(kind, "INDEX") ? CVN_NAME_INDEX : CVN_NAME_TABLE, true);
        owner = n.owner;
        name = n.name;
        tr->statements.push_back(Join(out));
        tr->object_kind = cvn_upper(kind.text);
        // The values of a catalogue step are bound from ?2 on, with ?1 as the owner. A step with
        // an error code fails with it when it yields no row, so the query is phrased to return a
        // row in the good case: no enabled constraint relies on this index.
        if (Is(kind, "INDEX"))
            tr->catalogue.push_back(CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_CONSTRAINT WHERE"
                                                  " OWNER = ?1 AND INDEX_NAME = ?2 AND STATUS = 'ENABLED')",
                                                  {name}, CVN_INDEX_ENFORCES_KEY,
                                                  "index " + name + " is used by a primary or unique key"));
    } else if (Is(kind, "CLUSTER")) {
        // DROP CLUSTER name [INCLUDING TABLES [CASCADE CONSTRAINTS]]: without
        // INCLUDING TABLES its tables must be gone; with it the call
        // interface drops them (cascade). CASCADE CONSTRAINTS has no
        // counterpart, as for DROP TABLE.
        const ObjectName n = ReadName(t, i, e);
        std::size_t k = n.next;
        // The test needs both words. INCLUDING alone leaves k where it is and is refused by the
        // check for leftover tokens below.
        tr->cascade = k + 1 < e && Is(t[k], "INCLUDING") && Is(t[k + 1], "TABLES");
        if (tr->cascade)
            k += 2;
        if (tr->cascade && k + 1 < e && Is(t[k], "CASCADE") && Is(t[k + 1], "CONSTRAINTS"))
            k += 2;
        if (k != e)
            Fail("DROP CLUSTER name [INCLUDING TABLES [CASCADE CONSTRAINTS]] expected");
        // CreateCluster made an ordinary engine table for the key columns, so the engine is told
        // to drop a table although the object is recorded as a cluster.
        out.push_back(Ident("TABLE"));
        AppendName(&out, n, CVN_NAME_CLUSTER, true);
        owner = n.owner;
        name = n.name;
        tr->statements.push_back(Join(out));
        tr->object_kind = "CLUSTER";
        // Goes in ahead of the deletes below. With INCLUDING TABLES the check is left out, because
        // the tables are then expected to be there.
        if (!tr->cascade)
            tr->catalogue.push_back({"SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_STORAGE WHERE OWNER = ?1 AND"
                                     " CLUSTER_NAME = ?2)",
                                     {name},
                                     CVN_CLUSTER_NOT_EMPTY,
                                     "cluster " + name + " holds tables: drop them first or use INCLUDING TABLES"});
        // Removes the storage rows of the cluster and of its indexes. The indexes are found
        // through CVN_OBJECT, so their rows must still be there when this step runs. Code 0 means
        // that deleting nothing is no error.
        tr->catalogue.push_back({"DELETE FROM main.CVN_STORAGE WHERE OWNER = ?1 AND (SEGMENT_NAME = ?2 OR SEGMENT_NAME"
                                 " IN (SELECT NAME FROM main.CVN_OBJECT WHERE TYPE = 'INDEX' AND BASE_OWNER = ?1 AND"
                                 " BASE_NAME = ?2))",
                                 {name},
                                 0,
                                 {}});
        tr->catalogue.push_back({"DELETE FROM main.CVN_CLUSTER WHERE OWNER = ?1 AND NAME = ?2", {name}, 0, {}});
    } else if (Is(kind, "SEQUENCE")) {
        const ObjectName n = ReadName(t, i, e);
        owner = n.owner;
        name = n.name;
        // A sequence exists as a row alone, so dropping it is a DELETE on the layer's table and
        // not a DROP.
        tr->statements.push_back("DELETE FROM main.CVN_SEQUENCE WHERE NAME = " +
                                 MarkedName(CVN_NAME_SEQUENCE, true, owner, name));
        tr->object_kind = "SEQUENCE";
    } else {
        Fail("DROP " + cvn_upper(kind.text) + " is not supported");
    }
    // Reached by tables, views, indexes, clusters and sequences; the kinds that returned earlier
    // do not pass here.
    tr->object_change = CVN_ObjectChange::kDrop;
    tr->object_owner = owner;
    tr->object_name = name;
}

// ---------------------------------------------------------------------------
// ALTER.

void DdlTranslator::Alter(const Toks& t, CVN_Translation* tr)
{
    std::size_t i = 1, e = t.size();
    if (i >= e)
        Fail("ALTER what?");
    // Handled before the DDL flag is set, so ALTER SESSION is never marked as data definition.
    if (Is(t[i], "SESSION")) {
        if (i + 4 < e && Is(t[i + 1], "SET") && Is(t[i + 2], "CURRENT_SCHEMA") && IsOp(t[i + 3], "=") &&
            IsName(t[i + 4])) {
            tr->flags |= CVN_TR_SET_SCHEMA;
            tr->object_name = NameOf(t[i + 4]);
        } else if (i + 4 < e && Is(t[i + 1], "SET") &&
                   (Is(t[i + 2], "OPTIMIZER_GOAL") || Is(t[i + 2], "OPTIMIZER_MODE")) && IsOp(t[i + 3], "=") &&
                   (Is(t[i + 4], "RULE") || Is(t[i + 4], "CHOOSE") || Is(t[i + 4], "ALL_ROWS") ||
                    Is(t[i + 4], "FIRST_ROWS"))) {
            tr->flags |= CVN_TR_SET_OPTIMIZER;  // the optimizer mode the shared SQL area records
            tr->object_name = NameOf(t[i + 4]);
        } else {
            // Any other setting, even an unknown one, is accepted without effect and does not
            // fail, so programs that set session options at start keep running.
            tr->flags |= CVN_TR_NOOP;  // session settings and tracing
        }
        return;
    }
    tr->flags |= CVN_TR_DDL;
    if (Is(t[i], "SEQUENCE"))
        return AlterSequence(t, i + 1, tr);
    if (Is(t[i], "TABLESPACE"))
        return AlterTablespace(t, i + 1, tr);
    if (Is(t[i], "USER"))
        return AlterUser(t, i + 1, tr);
    if (Is(t[i], "ROLE"))
        return AlterRole(t, i + 1, tr);
    if (Is(t[i], "ROLLBACK"))
        return AlterRollbackSegment(t, i + 1, tr);
    // Passes i and not i + 1 as the other calls do: AlterSegment reads the keyword again to tell
    // an index from a cluster.
    if (Is(t[i], "INDEX") || Is(t[i], "CLUSTER"))
        return AlterSegment(t, i, tr);
    if (!Is(t[i], "TABLE"))
        Fail("ALTER " + cvn_upper(t[i].text) + " is not supported");
    AlterTable(t, i + 1, tr);
}

// ALTER INDEX|CLUSTER name physical clauses (an index: also REBUILD): the
// physical attributes recorded; the object must exist.
void DdlTranslator::AlterSegment(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const bool index = Is(t[i], "INDEX");
    const ObjectName n = ReadName(t, i + 1, e);
    i = n.next;
    // REBUILD is skipped and rebuilds nothing. Since physical clauses are required below, REBUILD
    // alone is refused.
    if (index && i < e && Is(t[i], "REBUILD"))
        ++i;
    PhysicalAttributes p;
    i = ReadPhysical(t, i, e, &p, false);
    if (i < e || p.values.empty())
        Fail(std::string("ALTER ") + (index ? "INDEX" : "CLUSTER") + " name with physical clauses expected");
    tr->object_owner = n.owner;
    tr->object_name = n.name;
    // An index is one of CREATE INDEX or one the engine keeps for a key.
    tr->catalogue.push_back({std::string("SELECT 1 FROM main.CVN_OBJECT WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ") +
                                 (index ? "'INDEX' UNION ALL SELECT 1 FROM main.CVN_CONSTRAINT WHERE OWNER = ?1 AND"
                                          " NAME = ?2 AND TYPE IN ('P', 'U') AND STATUS = 'ENABLED'"
                                        : "'CLUSTER'"),
                             {n.name},
                             index ? CVN_NO_SUCH_TABLE : CVN_NO_SUCH_CLUSTER,
                             std::string(index ? "index " : "cluster ") + n.name + " does not exist"});
    StorageWrites(n.name, p, false, tr);
}

// ALTER TABLE name clause ...: the clauses one after the other (ADD,
// MODIFY, DROP, RENAME, physical attributes).
void DdlTranslator::AlterTable(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    Toks table;
    const ObjectName n = ReadName(t, i, e);
    AppendName(&table, n, CVN_NAME_TABLE, true);
    const std::string& owner = n.owner;
    const std::string& name = n.name;
    i = n.next;
    tr->object_owner = owner;
    tr->object_name = name;
    // The blank at the end is part of the contract: AlterAdd and AddColumn append their clause
    // directly to this text.
    std::string head = "ALTER TABLE " + Join(table) + " ";
    // A clause ends at the next ADD, MODIFY or DROP outside brackets, or at e. In ADD (A NUMBER)
    // MODIFY B NOT NULL the ADD clause stops at MODIFY. RENAME is not in the list because it is
    // not looked for inside another clause.
    auto clause_end = [&](std::size_t from) {
        return FindTopLevel(t, from, e,
                            [&](std::size_t k) { return Is(t[k], "ADD") || Is(t[k], "MODIFY") || Is(t[k], "DROP"); });
    };
    while (i < e) {
        if (Is(t[i], "ADD")) {
            std::size_t ce = clause_end(i + 1);
            AlterAdd(t, i + 1, ce, head, owner, name, tr);
            i = ce;
        } else if (i + 1 < e && Is(t[i], "DROP") && Is(t[i + 1], "COLUMN")) {
            // Takes the whole rest of the statement, so DROP COLUMN has to be the last clause.
            tr->statements.push_back(head + Join(Slice(t, i, e)));
            i = e;
        } else if (i + 2 < e && Is(t[i], "DROP") && Is(t[i + 1], "CONSTRAINT") && IsName(t[i + 2])) {
            DropConstraint(NameOf(t[i + 2]), tr);
            // Searching from behind the constraint's name also skips words that follow it, such as
            // CASCADE.
            i = clause_end(i + 3);
        } else if (Is(t[i], "RENAME")) {
            Toks rest = Slice(t, i, e);
            if (rest.size() >= 3 && Is(rest[1], "TO")) {
                const ObjectName to = ReadName(rest, 2, rest.size());
                // An owner before the new name is allowed if it repeats the one written before the
                // table. ALTER TABLE A.T RENAME TO A.U passes, RENAME TO B.U fails.
                if (!to.owner.empty() && to.owner != owner)
                    Fail("a table is renamed within its owner");
                Toks renamed;
                // Rebuilds the new name with the table's owner in place of the one written, so
                // that a bare new name is resolved under the same owner as the table.
                AppendName(&renamed, ObjectName{to.link, to.link_token, owner, to.name, to.token, to.next},
                           CVN_NAME_NEW_TABLE);
                tr->statements.push_back(head + "RENAME TO " + Join(renamed));
                // Storage rows are keyed by segment name and would otherwise stay under the old
                // one. ?2 is the old name and ?3 the new one.
                tr->catalogue.push_back({"UPDATE main.CVN_STORAGE SET SEGMENT_NAME = ?3 WHERE OWNER = ?1 AND"
                                         " SEGMENT_NAME = ?2",
                                         {name, to.name},
                                         0,
                                         {}});
                tr->object_change = CVN_ObjectChange::kRename;
                tr->object_kind = "TABLE";
                tr->new_name = to.name;
            } else {
                // Other forms, such as RENAME COLUMN A TO B, go to the engine as written.
                tr->statements.push_back(head + Join(rest));
            }
            i = e;
        } else if (Is(t[i], "MODIFY")) {
            std::size_t ce = clause_end(i + 1);
            AlterModify(t, i + 1, ce, owner, name, tr);
            i = ce;
        } else if (PhysicalAttributes p; (i = ReadPhysical(t, i, e, &p, false), !p.values.empty())) {
            // The condition above has already moved i past the physical clauses. It assigns i even
            // when it finds none, which is why the branches after it test i < e again.
            StorageWrites(name, p, false, tr);
        } else if (i < e && Is(t[i], "DROP")) {
            i = clause_end(i + 1);  // DROP PRIMARY KEY: no counterpart
        } else if (i < e) {
            Fail("unknown clause " + t[i].text + " of ALTER TABLE");
        }
    }
    // True when the clauses left nothing to carry out, for example ALTER TABLE T DROP PRIMARY KEY.
    // Each place a clause can leave work must be listed here; a new one that is forgotten would
    // have its work marked as nothing to do.
    if (tr->statements.empty() && tr->constraints.empty() && tr->dropped_constraint.empty() &&
        tr->column_changes.empty() && tr->catalogue.empty())
        tr->flags |= CVN_TR_NOOP;
}

// ALTER TABLE ... MODIFY: a column made NOT NULL (or given a named
// constraint) gets that constraint; a new type, size or default is
// recorded as a column change, which the call interface carries out on the
// table's definition once the stored values are checked.
void DdlTranslator::AlterModify(const Toks& t, std::size_t b, std::size_t e, const std::string& owner,
                                const std::string& table, CVN_Translation* tr)
{
    // Narrows the range to the inside of the brackets, so the one-column form without brackets and
    // the list form share the loop below.
    if (b < e && IsOp(t[b], "(")) {
        e = Match(t, b, e);
        ++b;
    }
    for (Range r : ListElements(t, b, e, "empty column definition")) {
        if (!IsName(t[r.b]))
            continue;
        // Remembers how many constraints there were, so that only those added by this element are
        // enforced. If an earlier ADD clause left two, the loop starts at index 2 and does not
        // enforce them again.
        std::size_t before = tr->constraints.size();
        // The translated element is dropped; the call is made for what it records in tr. Type and
        // default are handled by ColumnChange below.
        ColumnElement(t, r.b, r.e, owner, table, tr);  // records the column's constraints
        for (std::size_t c = before; c < tr->constraints.size(); ++c)
            if (tr->constraints[c].enabled)
                Enforce(tr->constraints[c], tr);
        ColumnChange(t, r.b, r.e, table, tr);
    }
}

// The type and default of a MODIFY element "column [type] [DEFAULT expr]
// [constraints]", translated as a column definition is.
void DdlTranslator::ColumnChange(const Toks& t, std::size_t b, std::size_t e, const std::string& table,
                                 CVN_Translation* tr)
{
    // The value e means "not found" for all three. The type starts behind the column name and ends
    // at the first part found; the default runs from DEFAULT to the next part.
    std::size_t type_end = e, default_b = e, default_e = e;
    auto part = [&](std::size_t k) {
        // NULL starts a part only when it stands alone. After DEFAULT it is the default's value,
        // and after NOT it belongs to NOT NULL. Looking at t[k - 1] is valid because the search
        // starts at b + 1.
        return StartsConstraint(t, k, e) || Is(t[k], "DEFAULT") ||
            (Is(t[k], "NULL") && !Is(t[k - 1], "DEFAULT") && !Is(t[k - 1], "NOT"));
    };
    // For QTY NUMBER DEFAULT 0 NULL, counting from QTY as 0, DEFAULT at 2 sets type_end and
    // default_b to 2, and NULL at 4 sets default_e to 4. The type is then NUMBER and the default
    // clause DEFAULT 0. With DEFAULT NULL at the end, default_e stays at e.
    for (std::size_t k = FindTopLevel(t, b + 1, e, part); k < e; k = FindTopLevel(t, k + 1, e, part)) {
        type_end = std::min(type_end, k);
        if (Is(t[k], "DEFAULT"))
            default_b = k;
        else if (default_b != e && default_e == e)
            default_e = k;
    }
    CVN_ColumnChange change;
    change.column = NameOf(t[b]);
    // TableElement expects a whole column definition, so the column name is put in front of the
    // piece and the first token of the result is cut off again.
    auto translated = [&](std::size_t from, std::size_t to) {
        Toks element{t[b]};
        Append(&element, Slice(t, from, to));
        Toks out = TableElement(element, 0, element.size());
        return Join(Slice(out, 1, out.size()));
    };
    if (type_end > b + 1)
        change.type = translated(b + 1, type_end);
    if (default_b != e)
        change.default_clause = translated(default_b, default_e);
    // An element with nothing but constraints, such as MODIFY A NOT NULL, ends here; AlterModify
    // has already dealt with those.
    if (change.type.empty() && change.default_clause.empty())
        return;
    tr->flags |= CVN_TR_DDL;
    // One table name serves all column changes of the statement, since ALTER TABLE names a single
    // table.
    tr->changed_table = cvn_upper(table);
    tr->column_changes.push_back(std::move(change));
}

namespace {
// One ADD COLUMN. A numeric column's default that is no number fails with
// 1722 when the table has rows (the engine would report its check of the
// existing rows without saying which).
void AddColumn(const Toks& element, const std::string& head, const std::string& owner, const std::string& table,
               CVN_Translation* tr)
{
    // Without a DEFAULT the search returns the element's size, and the test d + 1 < element.size()
    // then skips the check.
    const std::size_t d =
        FindTopLevel(element, 0, element.size(), [&](std::size_t k) { return Is(element[k], "DEFAULT"); });
    if (element.size() > 1 && CVN_IsNumberType(element[1].text) && d + 1 < element.size()) {
        const std::size_t de = IsOp(element[d + 1], "(") ? Match(element, d + 1, element.size()) + 1 : d + 2;
        // Must come before ADD COLUMN, so that a bad default is reported with its own error before
        // the engine sees it. LIMIT 1 is enough because the default is the same for every row, and
        // on an empty table the function is not called.
        tr->statements.push_back("SELECT cvn_numchk(" + Join(Slice(element, d + 1, de)) + ") FROM " +
                                 MarkedName(CVN_NAME_TABLE, false, owner, table) + " LIMIT 1");
    }
    tr->statements.push_back(head + "ADD COLUMN " + Join(element));
}

}  // namespace

// ALTER TABLE ... ADD: columns (one engine statement each) and constraints.
void DdlTranslator::AlterAdd(const Toks& t, std::size_t b, std::size_t e, const std::string& head,
                             const std::string& owner, const std::string& table, CVN_Translation* tr)
{
    if (b >= e)
        Fail("ADD what?");
    // Without brackets the whole clause is one constraint definition, so it is passed on
    // undivided.
    if (StartsConstraint(t, b, e))
        return AddConstraints(t, b, e, owner, table, tr);
    // In the bracketed form the list ends at the closing bracket, otherwise at the end of the
    // clause.
    std::size_t en = e;
    if (IsOp(t[b], "(")) {
        en = Match(t, b, e);
        ++b;
    }
    for (Range r : ListElements(t, b, en, "empty column definition")) {
        // A list may mix columns and constraints, as in ADD (A NUMBER, UNIQUE (A)), so each
        // element is tested by itself and handled in the order written.
        if (StartsConstraint(t, r.b, r.e))
            AddConstraints(t, r.b, r.e, owner, table, tr);
        else
            AddColumn(ColumnElement(t, r.b, r.e, owner, table, tr), head, owner, table, tr);
    }
}

// ---------------------------------------------------------------------------
// ANALYZE, TRUNCATE.

void DdlTranslator::Analyze(const Toks& t, CVN_Translation* tr)
{
    std::size_t i = 1, e = t.size();
    tr->flags |= CVN_TR_DDL;
    if (i >= e || !(Is(t[i], "TABLE") || Is(t[i], "INDEX") || Is(t[i], "CLUSTER")))
        Fail("ANALYZE TABLE or INDEX expected");
    bool cluster = Is(t[i], "CLUSTER");
    const ObjectName n = ReadName(t, i + 1, e);
    Toks name;
    AppendName(&name, n, Is(t[i], "INDEX") ? CVN_NAME_INDEX : CVN_NAME_TABLE, true);
    i = n.next;
    bool stats = false;
    // COMPUTE or ESTIMATE anywhere behind the name asks for statistics. A sample size after
    // ESTIMATE is not read, so both words lead to the same engine statement.
    for (std::size_t k = i; k < e; ++k)
        if (Is(t[k], "COMPUTE") || Is(t[k], "ESTIMATE"))
            stats = true;
    if (cluster || !stats) {
        tr->flags |= CVN_TR_NOOP;  // DELETE STATISTICS, VALIDATE STRUCTURE, clusters
        return;
    }
    tr->statements.push_back("ANALYZE " + Join(name));
    tr->object_kind = "ANALYZE";  // the layer then records the server's statistics
    tr->object_owner = n.owner;
    tr->object_name = n.name;
}

// SQLite has no TRUNCATE, so the table is emptied by a DELETE without WHERE. TableRef's return
// value is not used, so words after the name, such as REUSE STORAGE, are ignored. The DDL flag is
// set although the statement sent is a DELETE.
void DdlTranslator::Truncate(const Toks& t, CVN_Translation* tr)
{
    if (t.size() < 3 || !Is(t[1], "TABLE"))
        Fail("TRUNCATE TABLE name expected");
    Toks name;
    TableRef(t, 2, t.size(), &name);
    tr->statements.push_back("DELETE FROM " + Join(name));
    tr->flags |= CVN_TR_DDL;
}

}  // namespace cvn_dialect
