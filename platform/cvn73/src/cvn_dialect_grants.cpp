// Translation of roles, GRANT and REVOKE into rows of the layer's privilege
// catalogue: CVN_ROLE (the roles), CVN_PRIV (KIND 'S' a system privilege,
// 'R' a role, 'T' a privilege on an object) and CVN_COL_PRIV (a privilege on
// some columns of a table), which the dictionary views DBA_ROLES,
// DBA_SYS_PRIVS, DBA_ROLE_PRIVS, DBA_TAB_PRIVS and DBA_COL_PRIVS read.
// Privileges are recorded, not enforced: whoever can open the database file
// can read and write it.
#include <algorithm>
#include <string_view>

#include "cvn_dialect_tokens.h"
#include "cvn_internal.h"

namespace cvn_dialect {

namespace {

// The system privileges GRANT knows (the words joined by one blank),
// each between bars.
const char kSystemPrivileges[] =
    "|CREATE SESSION|ALTER SESSION|RESTRICTED SESSION|ALTER SYSTEM|AUDIT SYSTEM|BECOME USER|"
    "CREATE TABLE|CREATE ANY TABLE|ALTER ANY TABLE|DROP ANY TABLE|LOCK ANY TABLE|COMMENT ANY TABLE|"
    "SELECT ANY TABLE|INSERT ANY TABLE|UPDATE ANY TABLE|DELETE ANY TABLE|BACKUP ANY TABLE|CREATE VIEW|"
    "CREATE ANY VIEW|DROP ANY VIEW|CREATE SEQUENCE|CREATE ANY SEQUENCE|ALTER ANY SEQUENCE|"
    "DROP ANY SEQUENCE|SELECT ANY SEQUENCE|CREATE SYNONYM|CREATE ANY SYNONYM|DROP ANY SYNONYM|"
    "CREATE PUBLIC SYNONYM|DROP PUBLIC SYNONYM|CREATE CLUSTER|CREATE ANY CLUSTER|ALTER ANY CLUSTER|"
    "DROP ANY CLUSTER|CREATE ANY INDEX|ALTER ANY INDEX|DROP ANY INDEX|CREATE PROCEDURE|"
    "CREATE ANY PROCEDURE|ALTER ANY PROCEDURE|DROP ANY PROCEDURE|EXECUTE ANY PROCEDURE|CREATE TRIGGER|"
    "CREATE ANY TRIGGER|ALTER ANY TRIGGER|DROP ANY TRIGGER|CREATE TABLESPACE|ALTER TABLESPACE|"
    "MANAGE TABLESPACE|DROP TABLESPACE|UNLIMITED TABLESPACE|CREATE USER|ALTER USER|DROP USER|"
    "CREATE ROLE|ALTER ANY ROLE|DROP ANY ROLE|GRANT ANY ROLE|GRANT ANY PRIVILEGE|"
    "CREATE ROLLBACK SEGMENT|ALTER ROLLBACK SEGMENT|DROP ROLLBACK SEGMENT|CREATE DATABASE LINK|"
    "CREATE PUBLIC DATABASE LINK|DROP PUBLIC DATABASE LINK|ANALYZE ANY|ALTER DATABASE|CREATE PROFILE|"
    "ALTER PROFILE|DROP PROFILE|FORCE TRANSACTION|FORCE ANY TRANSACTION|CREATE SNAPSHOT|"
    "CREATE ANY SNAPSHOT|";

// The privileges on tables, views and sequences; ALL is all of them.
const char* const kObjectPrivileges[] = {"ALTER",  "DELETE",     "EXECUTE", "INDEX",
                                         "INSERT", "REFERENCES", "SELECT",  "UPDATE"};

bool IsSystemPrivilege(const std::string& words)
{
    return words.find('|') == std::string::npos &&
        std::string_view(kSystemPrivileges).find("|" + words + "|") != std::string_view::npos;
}

bool IsObjectPrivilege(const std::string& word)
{
    return std::find_if(std::begin(kObjectPrivileges), std::end(kObjectPrivileges),
                        [&](const char* w) { return word == w; }) != std::end(kObjectPrivileges);
}

// A privilege as written: its words joined by one blank (upper case) and the
// columns of a column list, in order.
struct Privilege {
    std::string words;
    std::vector<std::string> columns;
};

// The privileges of t[b, e) (comma-separated, each with an optional column
// list).
std::vector<Privilege> Privileges(const Toks& t, std::size_t b, std::size_t e)
{
    std::vector<Privilege> out;
    for (Range r : ListElements(t, b, e, "privilege expected")) {
        Privilege p;
        std::size_t k = r.b;
        for (; k < r.e && !IsOp(t[k], "("); ++k) {
            if (!IsName(t[k]))
                Fail("privilege expected");
            p.words += (p.words.empty() ? "" : " ") + NameOf(t[k]);
        }
        if (k < r.e) {
            const std::size_t close = Match(t, k, r.e);
            if (close + 1 != r.e)
                Fail("privilege (column, ...) expected");
            for (Range c : ListElements(t, k + 1, close, "column name expected")) {
                if (c.e != c.b + 1 || !IsName(t[c.b]))
                    Fail("column name expected");
                p.columns.push_back(NameOf(t[c.b]));
            }
        }
        if (p.words == "ALL PRIVILEGES")
            p.words = "ALL";
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::string> Grantees(const Toks& t, std::size_t b, std::size_t e)
{
    std::vector<std::string> out;
    for (Range r : ListElements(t, b, e, "grantee expected")) {
        if (r.e != r.b + 1 || !IsName(t[r.b]))
            Fail("a grantee is a user, a role or PUBLIC");
        out.push_back(NameOf(t[r.b]));
    }
    return out;
}

std::string RoleName(const Toks& t, std::size_t i, std::size_t e)
{
    if (i >= e || !IsName(t[i]))
        Fail("role name expected");
    const std::string name = NameOf(t[i]);
    if (name.empty() || name.size() > 30)
        Fail("a role name has 1 to 30 characters");
    return name;
}

void GranteeMustExist(const std::string& grantee, CVN_Translation* tr)
{
    if (grantee == "PUBLIC")
        return;
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_USER_ATTR WHERE NAME = ?2 UNION ALL SELECT 1 FROM"
                                          " main.CVN_USER WHERE NAME = ?2 UNION ALL SELECT 1 FROM main.CVN_ROLE WHERE"
                                          " NAME = ?2",
                                          {grantee}, CVN_NO_SUCH_GRANTEE,
                                          "user or role " + grantee + " does not exist"));
}

// The catalogue row of one privilege granted or revoked. ?2 grantee, ?3
// kind, ?4 privilege, ?5/?6 the object's owner as written and name.
void PrivilegeRow(bool grant, bool option, const std::string& grantee, const std::string& kind,
                  const std::string& privilege, const std::string& owner, const std::string& object, bool checked,
                  CVN_Translation* tr)
{
    const std::vector<std::string> values = {grantee, kind, privilege, owner, object};
    if (grant) {
        tr->catalogue.push_back(CatalogueStep(
            "INSERT INTO main.CVN_PRIV (GRANTEE, KIND, PRIVILEGE, OWNER, TABLE_NAME, GRANTOR, WITH_OPTION) VALUES"
            " (?2, ?3, ?4, CASE WHEN ?3 = 'T' THEN ifnull(?5, ?1) ELSE '' END, ifnull(?6, ''), ?1, " +
                std::string(option ? "'YES'" : "'NO'") +
                ") ON CONFLICT (GRANTEE, KIND, PRIVILEGE, OWNER, TABLE_NAME) DO UPDATE SET WITH_OPTION ="
                " max(WITH_OPTION, excluded.WITH_OPTION)",
            values));
        return;
    }
    const int code = kind == "T" ? CVN_NOT_GRANTED : kind == "R" ? CVN_ROLE_NOT_GRANTED : CVN_PRIVILEGE_NOT_GRANTED;
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_PRIV WHERE GRANTEE = ?2 AND KIND = ?3 AND PRIVILEGE ="
                                          " ?4 AND OWNER = CASE WHEN ?3 = 'T' THEN ifnull(?5, ?1) ELSE '' END AND"
                                          " TABLE_NAME = ifnull(?6, '')",
                                          values, checked ? code : 0, privilege + " was not granted to " + grantee));
}

// The rows of a privilege on columns of the object (?5 owner as written, ?6
// name): GRANT checks that each column exists; REVOKE takes them all.
void ColumnPrivilegeRows(bool grant, bool option, const std::string& grantee, const Privilege& p,
                         const std::string& owner, const std::string& object, CVN_Translation* tr)
{
    if (!grant) {
        tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_COL_PRIV WHERE GRANTEE = ?2 AND PRIVILEGE = ?3 AND"
                                              " OWNER = ifnull(?4, ?1) AND TABLE_NAME = ?5",
                                              {grantee, p.words, owner, object}));
        return;
    }
    for (const std::string& column : p.columns) {
        const std::vector<std::string> values = {grantee, p.words, owner, object, column};
        tr->catalogue.push_back(CatalogueStep(
            "SELECT 1 FROM main.CVN_OBJECT o CROSS JOIN pragma_table_info(o.ENGINE_NAME, 'main') c WHERE o.OWNER ="
            " ifnull(?4, ?1) AND o.NAME = ?5 AND o.TYPE IN ('TABLE', 'VIEW') AND c.name = ?6",
            values, CVN_INVALID_IDENTIFIER, column + " is no column of " + object));
        tr->catalogue.push_back(CatalogueStep(
            "INSERT INTO main.CVN_COL_PRIV (GRANTEE, PRIVILEGE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, GRANTABLE)"
            " VALUES (?2, ?3, ifnull(?4, ?1), ?5, ?6, ?1, " +
                std::string(option ? "'YES'" : "'NO'") +
                ") ON CONFLICT (GRANTEE, PRIVILEGE, OWNER, TABLE_NAME, COLUMN_NAME) DO UPDATE SET GRANTABLE ="
                " max(GRANTABLE, excluded.GRANTABLE)",
            values));
    }
}

// GRANT role TO a role: neither the role itself nor one the role holds
// (directly or through other roles), which would make a circle.
void NoCircle(const std::string& role, const std::string& grantee, CVN_Translation* tr)
{
    tr->catalogue.push_back(CatalogueStep(
        "SELECT 1 WHERE NOT EXISTS (WITH RECURSIVE held (NAME) AS (SELECT ?2 UNION SELECT p.PRIVILEGE FROM"
        " main.CVN_PRIV p JOIN held h ON p.GRANTEE = h.NAME WHERE p.KIND = 'R') SELECT 1 FROM held WHERE NAME = ?3)",
        {role, grantee}, CVN_CIRCULAR_ROLE_GRANT, "granting " + role + " to " + grantee + " makes a circle of roles"));
}

// [NOT IDENTIFIED | IDENTIFIED BY password | IDENTIFIED EXTERNALLY] of a
// role at t[i, e): what DBA_ROLES.PASSWORD_REQUIRED shows. A password is not
// kept (roles are not enabled by a session here); a statement with one is
// kept by no cache.
std::string RoleIdentification(const Toks& t, std::size_t i, std::size_t e, const char* syntax, CVN_Translation* tr)
{
    std::string required = "NO";
    if (i + 1 < e && Is(t[i], "NOT") && Is(t[i + 1], "IDENTIFIED")) {
        i += 2;
    } else if (i + 1 < e && Is(t[i], "IDENTIFIED") && Is(t[i + 1], "EXTERNALLY")) {
        required = "EXTERNAL";
        i += 2;
    } else if (i < e && Is(t[i], "IDENTIFIED")) {
        if (i + 2 >= e || !Is(t[i + 1], "BY") || !IsName(t[i + 2]) || Is(t[i + 2], "NULL") ||
            NameOf(t[i + 2]).empty() || NameOf(t[i + 2]).size() > 30)
            Fail("IDENTIFIED BY password expected: a password is an identifier of 1 to 30 characters");
        tr->flags |= CVN_TR_SECRET;
        required = "YES";
        i += 3;
    }
    if (i != e)
        Fail(syntax);
    return required;
}

}  // namespace

// GRANT privileges|roles TO grantees [WITH ADMIN OPTION]
// GRANT privileges|ALL ON [owner.]object TO grantees [WITH GRANT OPTION],
// INSERT, UPDATE and REFERENCES also on a list of columns
// REVOKE ... FROM grantees [CASCADE CONSTRAINTS]: the same rows deleted (one
// not granted: 1927 on an object, 1951 a role, 1952 a system privilege;
// REVOKE ALL takes what there is); a privilege on an object goes with its
// column grants, and REVOKE takes no column list (1750).
void GrantOrRevoke(const Toks& t, CVN_Translation* tr)
{
    const bool grant = Is(t[0], "GRANT");
    std::size_t e = t.size();
    tr->flags |= CVN_TR_DDL;
    const std::size_t to = FindTopLevel(t, 1, e, [&](std::size_t k) { return Is(t[k], grant ? "TO" : "FROM"); });
    if (to == e)
        Fail(grant ? "GRANT ... TO grantee expected" : "REVOKE ... FROM grantee expected");
    const std::size_t on = FindTopLevel(t, 1, to, [&](std::size_t k) { return Is(t[k], "ON"); });
    bool option = false;
    if (grant && e >= to + 4 && Is(t[e - 3], "WITH") && Is(t[e - 1], "OPTION")) {
        if (!Is(t[e - 2], on == to ? "ADMIN" : "GRANT"))
            Fail(on == to ? "WITH ADMIN OPTION expected" : "WITH GRANT OPTION expected");
        option = true;
        e -= 3;
    } else if (!grant && on != to && e >= to + 4 && Is(t[e - 2], "CASCADE") && Is(t[e - 1], "CONSTRAINTS")) {
        e -= 2;  // the foreign keys the REFERENCES privilege allowed are not tracked
    }
    const std::vector<Privilege> privileges = Privileges(t, 1, on);
    const std::vector<std::string> grantees = Grantees(t, to + 1, e);
    std::string owner, object;
    if (on != to) {
        const ObjectName n = ReadName(t, on + 1, to);
        if (n.next != to || !n.link.empty())
            Fail("ON [owner.]object expected");
        owner = n.owner;
        object = n.name;
        tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_OBJECT WHERE OWNER = ifnull(?2, ?1) AND NAME ="
                                              " ?3 AND TYPE IN ('TABLE', 'VIEW', 'SEQUENCE')",
                                              {owner, object}, CVN_NO_SUCH_TABLE,
                                              object + " is no table, view or sequence"));
    }
    for (const Privilege& q : privileges) {
        const std::string& p = q.words;
        if (!q.columns.empty() && (on == to || (p != "INSERT" && p != "UPDATE" && p != "REFERENCES")))
            Fail("only INSERT, UPDATE and REFERENCES on a table take a column list");
        if (!q.columns.empty() && !grant)
            tr->catalogue.push_back(CatalogueStep("SELECT 1 WHERE 0", {}, CVN_REVOKE_BY_COLUMN,
                                                  p + " is revoked on the whole table, not by column"));
        if (on != to && p != "ALL" && !IsObjectPrivilege(p))
            tr->catalogue.push_back(CatalogueStep("SELECT 1 WHERE 0", {}, CVN_INVALID_PRIVILEGE,
                                                  p + " is no privilege on a table, view or sequence"));
        if (on == to && !IsSystemPrivilege(p))  // a role
            tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_ROLE WHERE NAME = ?2", {p}, CVN_NO_SUCH_ROLE,
                                                  "role " + p + " does not exist"));
    }
    for (const std::string& grantee : grantees) {
        if (grant)
            GranteeMustExist(grantee, tr);
        for (const Privilege& q : privileges) {
            const std::string& p = q.words;
            if (on == to) {
                const bool system = IsSystemPrivilege(p);
                if (grant && !system)
                    NoCircle(p, grantee, tr);
                PrivilegeRow(grant, option, grantee, system ? "S" : "R", p, {}, {}, true, tr);
            } else if (!q.columns.empty()) {
                ColumnPrivilegeRows(grant, option, grantee, q, owner, object, tr);
            } else if (p != "ALL" && grant) {
                PrivilegeRow(grant, option, grantee, "T", p, owner, object, true, tr);
            } else if (p != "ALL") {  // the whole table's grant or its column grants
                tr->catalogue.push_back(CatalogueStep(
                    "SELECT 1 FROM main.CVN_PRIV WHERE GRANTEE = ?2 AND KIND = 'T' AND PRIVILEGE = ?3 AND OWNER ="
                    " ifnull(?4, ?1) AND TABLE_NAME = ?5 UNION ALL SELECT 1 FROM main.CVN_COL_PRIV WHERE GRANTEE = ?2"
                    " AND PRIVILEGE = ?3 AND OWNER = ifnull(?4, ?1) AND TABLE_NAME = ?5",
                    {grantee, p, owner, object}, CVN_NOT_GRANTED, p + " was not granted to " + grantee));
                PrivilegeRow(false, false, grantee, "T", p, owner, object, false, tr);
                ColumnPrivilegeRows(false, false, grantee, q, owner, object, tr);
            } else {
                for (const char* x : kObjectPrivileges) {
                    PrivilegeRow(grant, option, grantee, "T", x, owner, object, false, tr);
                    if (!grant)
                        ColumnPrivilegeRows(false, false, grantee, {x, {}}, owner, object, tr);
                }
            }
        }
    }
    tr->object_kind = "GRANT";
}

// CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY password | IDENTIFIED
// EXTERNALLY]: t[i] is the name.
void CreateRole(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = RoleName(t, i++, e);
    const std::string required =
        RoleIdentification(t, i, e, "CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY password] expected", tr);
    tr->catalogue.push_back(CatalogueStep(
        "SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM main.CVN_ROLE WHERE NAME = ?2) AND NOT EXISTS (SELECT 1 FROM"
        " main.CVN_USER_ATTR WHERE NAME = ?2) AND NOT EXISTS (SELECT 1 FROM main.CVN_USER WHERE NAME = ?2)",
        {name}, CVN_ROLE_EXISTS, "role name " + name + " conflicts with another user or role name"));
    tr->catalogue.push_back(
        CatalogueStep("INSERT INTO main.CVN_ROLE (NAME, PASSWORD_REQUIRED) VALUES (?2, ?3)", {name, required}));
    tr->object_kind = "ROLE";
    tr->object_name = name;
}

// ALTER ROLE name NOT IDENTIFIED | IDENTIFIED BY password | IDENTIFIED
// EXTERNALLY: t[i] is the name.
void AlterRole(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = RoleName(t, i++, e);
    if (i == e)
        Fail("ALTER ROLE name NOT IDENTIFIED | IDENTIFIED BY password expected");
    const std::string required =
        RoleIdentification(t, i, e, "ALTER ROLE name NOT IDENTIFIED | IDENTIFIED BY password expected", tr);
    tr->catalogue.push_back(CatalogueStep("UPDATE main.CVN_ROLE SET PASSWORD_REQUIRED = ?3 WHERE NAME = ?2",
                                          {name, required}, CVN_NO_SUCH_ROLE, "role " + name + " does not exist"));
    tr->object_kind = "ROLE";
    tr->object_name = name;
}

// DROP ROLE name: the role, its grants and its grants to others go; the
// roles every database has stay (1031).
void DropRole(const Toks& t, std::size_t i, CVN_Translation* tr)
{
    const std::size_t e = t.size();
    const std::string name = RoleName(t, i++, e);
    if (i != e)
        Fail("DROP ROLE name expected");
    tr->catalogue.push_back(CatalogueStep("SELECT 1 FROM main.CVN_ROLE WHERE NAME = ?2", {name}, CVN_NO_SUCH_ROLE,
                                          "role " + name + " does not exist"));
    tr->catalogue.push_back(CatalogueStep("SELECT 1 WHERE ?2 NOT IN (" + std::string(kCvnBuiltInRoles) + ")", {name},
                                          CVN_PRIVILEGES, "role " + name + " is built in"));
    tr->catalogue.push_back(
        CatalogueStep("DELETE FROM main.CVN_PRIV WHERE GRANTEE = ?2 OR (KIND = 'R' AND PRIVILEGE = ?2)", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_COL_PRIV WHERE GRANTEE = ?2", {name}));
    tr->catalogue.push_back(CatalogueStep("DELETE FROM main.CVN_ROLE WHERE NAME = ?2", {name}));
    tr->object_kind = "ROLE";
    tr->object_name = name;
}

}  // namespace cvn_dialect
