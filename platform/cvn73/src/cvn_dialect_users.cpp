// Translation of user administration into writes of the layer's user
// catalogue (CVN_USER_ATTR: default and temporary tablespace; CVN_TS_QUOTA:
// quotas) plus the log-on user itself (CVN_USER, written by the call
// interface from the translation's password, which no cache keeps).
#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

namespace {

// Reads the user name at t[*i] and leaves *i on the token after it, where the callers look for
// their clauses. Running out of tokens is refused in the same way as a token that is no name, and
// the length check also catches a quoted empty name.
std::string UserName(const Toks& t, std::size_t* i, std::size_t e)
{
    if (*i >= e || !IsName(t[*i]))
        Fail("user name expected");
    const std::string name = NameOf(t[(*i)++]);
    if (name.empty() || name.size() > 30)
        Fail("a user name has 1 to 30 characters");
    return name;
}

// A log-on user made by the administration program (no catalogue row yet)
// gets its row, with the defaults.
CVN_CatalogueWrite KnownUser(const std::string& name)
{
    // Inserts nothing when CVN_USER has no such name, and OR IGNORE leaves an existing row alone,
    // so the step can run before each ALTER or DROP. The new USER_ID is one above the highest: 5
    // after 1 and 4, and 1 in an empty table. The listed values bind from ?2 on.
    return CatalogueStep(
        "INSERT OR IGNORE INTO main.CVN_USER_ATTR (NAME, USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE,"
        " CREATED) SELECT u.NAME, (SELECT ifnull(max(USER_ID), 0) + 1 FROM main.CVN_USER_ATTR), 'SYSTEM',"
        " 'SYSTEM', u.CREATED FROM main.CVN_USER u WHERE u.NAME = ?2",
        {name});
}

// Queues a probe that yields a row only if the tablespace exists; the error code and text are for
// the case without one. Callers queue it ahead of the write that uses the name.
void TablespaceMustExist(const std::string& tablespace, CVN_Translation* tr)
{
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_TABLESPACE WHERE NAME = ?2", {tablespace},
                                          CVN_NO_SUCH_TABLESPACE, "tablespace " + tablespace + " does not exist"));
}

// The clauses of CREATE/ALTER USER after the name: IDENTIFIED BY, DEFAULT
// TABLESPACE, TEMPORARY TABLESPACE, QUOTA n[K|M]|UNLIMITED ON t; catalogue
// writes for the user `name` (the CVN_USER_ATTR row exists by then).
void UserClauses(const Toks& t, std::size_t i, const std::string& name, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    // Each branch leaves i just past its clause, so clauses may come in any order. A repeated one
    // queues its write again, and the later value wins.
    while (i < e) {
        if (Is(t[i], "IDENTIFIED")) {
            // An identifier of 1 to 30 characters, as written; "", the
            // reserved word NULL (also what '' reads as) and any other form
            // are refused (the text names no value).
            if (i + 2 >= e || !Is(t[i + 1], "BY") || !IsName(t[i + 2]) || Is(t[i + 2], "NULL"))
                Fail("IDENTIFIED BY password expected: a password is an identifier of 1 to 30 characters");
            const Tok& w = t[i + 2];
            // An unquoted password is taken from the token's text, not through NameOf as user and
            // tablespace names are.
            tr->password = w.kind == T::kQuoted ? NameOf(w) : w.text;
            if (tr->password.empty() || tr->password.size() > 30)
                Fail("a password is an identifier of 1 to 30 characters");
            // Set only here, so an ALTER USER that changes just a quota is not marked.
            tr->flags |= CVN_TR_SECRET;
            i += 3;
        } else if ((Is(t[i], "DEFAULT") || Is(t[i], "TEMPORARY")) && i + 1 < e && Is(t[i + 1], "TABLESPACE")) {
            // A column name cannot be a bound parameter, so it is joined into the SQL text; it is
            // one of two fixed words, while the user's own names are bound.
            const char* column = Is(t[i], "DEFAULT") ? "DEFAULT_TABLESPACE" : "TEMPORARY_TABLESPACE";
            i += 2;
            if (i >= e || !IsName(t[i]))
                Fail("tablespace name expected");
            const std::string ts = NameOf(t[i++]);
            TablespaceMustExist(ts, tr);
            tr->catalogue.push_back(CatalogueStep(
                std::string("UPDATE main.CVN_USER_ATTR SET ") + column + " = ?3 WHERE NAME = ?2", {name, ts}));
        } else if (Is(t[i], "QUOTA")) {
            ++i;
            // The limit as SQL text: "-1" for UNLIMITED, otherwise the decimal size, so joining it
            // into the statement below adds digits only.
            std::string max;
            if (i < e && Is(t[i], "UNLIMITED")) {
                max = "-1";
                ++i;
            } else {
                max = std::to_string(SizeAt(t, &i, e, "QUOTA (or UNLIMITED)"));
            }
            if (i + 1 >= e || !Is(t[i], "ON") || !IsName(t[i + 1]))
                Fail("QUOTA ... ON tablespace expected");
            const std::string ts = NameOf(t[i + 1]);
            i += 2;
            TablespaceMustExist(ts, tr);
            // QUOTA 0 removes the row instead of storing a zero limit. Any other limit starts a
            // new row with BYTES 0, but on an existing row changes MAX_BYTES alone, so the
            // recorded usage survives.
            if (max == "0")
                tr->catalogue.push_back(CatalogueStep(
                    "DELETE FROM main.CVN_TS_QUOTA WHERE USERNAME = ?2 AND TABLESPACE_NAME = ?3", {name, ts}));
            else
                tr->catalogue.push_back(CatalogueStep(
                    "INSERT INTO main.CVN_TS_QUOTA (USERNAME, TABLESPACE_NAME, BYTES, MAX_BYTES) VALUES (?2, ?3, 0, " +
                        max + ") ON CONFLICT (USERNAME, TABLESPACE_NAME) DO UPDATE SET MAX_BYTES = excluded.MAX_BYTES",
                    {name, ts}));
        } else {
            Fail("unknown clause " + t[i].text + " of a user");
        }
    }
}

}  // namespace

void CreateUser(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = UserName(t, &i, e);
    // Only looks at the word: i stays on IDENTIFIED, and UserClauses parses the whole clause. The
    // password must therefore come first here, though not in ALTER USER.
    if (i >= e || !Is(t[i], "IDENTIFIED"))
        Fail("CREATE USER name IDENTIFIED BY password expected");
    // Users and roles share one name space. CVN_USER is searched as well because a log-on user may
    // have no CVN_USER_ATTR row yet.
    tr->catalogue.push_back(
        CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_USER_ATTR WHERE NAME = ?2) AND"
                      " NOT EXISTS (SELECT 1 FROM main.CVN_USER WHERE NAME = ?2) AND"
                      " NOT EXISTS (SELECT 1 FROM main.CVN_ROLE WHERE NAME = ?2)",
                      {name}, CVN_USER_EXISTS, "user name " + name + " conflicts with another user or role name"));
    // max() without GROUP BY gives one row even on an empty table, so the first user is inserted
    // too, with USER_ID 1.
    tr->catalogue.push_back(
        CatalogueStep("INSERT INTO main.CVN_USER_ATTR (NAME, USER_ID, DEFAULT_TABLESPACE,"
                      " TEMPORARY_TABLESPACE, CREATED) SELECT ?2, ifnull(max(USER_ID), 0) + 1, 'SYSTEM',"
                      " 'SYSTEM', datetime('now', 'localtime') FROM main.CVN_USER_ATTR",
                      {name}));
    // Must follow the insert: the tablespace clauses are UPDATEs by name and would match no row
    // before it.
    UserClauses(t, i, name, tr);
    tr->object_kind = "USER";
    tr->object_name = name;
}

void AlterUser(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = UserName(t, &i, e);
    if (i >= e)
        Fail("ALTER USER name what?");
    // Comes before the existence check, which would otherwise report a log-on user without a
    // catalogue row as missing. For an unknown name it adds nothing and the check still fails.
    tr->catalogue.push_back(KnownUser(name));
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_USER_ATTR WHERE NAME = ?2", {name}, CVN_NO_SUCH_USER,
                                          "user " + name + " does not exist"));
    UserClauses(t, i, name, tr);
    tr->object_kind = "USER";
    tr->object_name = name;
}

void DropUser(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = UserName(t, &i, e);
    tr->cascade = i < e && Is(t[i], "CASCADE");
    // CASCADE may only be the last token: with it i + 1 must equal e, without it i must, so any
    // other trailing word is refused.
    if (i + (tr->cascade ? 1 : 0) != e)
        Fail("DROP USER name [CASCADE] expected");
    tr->catalogue.push_back(KnownUser(name));
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_USER_ATTR WHERE NAME = ?2", {name}, CVN_NO_SUCH_USER,
                                          "user " + name + " does not exist"));
    // With CASCADE this check is left out and tr->cascade carries the request; the deletes below
    // do not touch CVN_OBJECT.
    if (!tr->cascade)
        tr->catalogue.push_back(
            CatalogueStep("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_OBJECT WHERE OWNER = ?2)", {name},
                          CVN_CASCADE_NEEDED, "user " + name + " owns objects: CASCADE drops them"));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_TS_QUOTA WHERE USERNAME = ?2", {name}));
    // Clears both sides: what was granted to the user, and the grants recorded under the user as
    // owner.
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_PRIV WHERE GRANTEE = ?2 OR OWNER = ?2", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_COL_PRIV WHERE GRANTEE = ?2 OR OWNER = ?2", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_USER_ATTR WHERE NAME = ?2", {name}));
    // Were this row left behind, CREATE USER would report the name as taken, and the next ALTER
    // USER would bring the catalogue row back through KnownUser.
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_USER WHERE NAME = ?2", {name}));
    tr->object_kind = "USER";
    tr->object_name = name;
}

}  // namespace cvn_dialect
