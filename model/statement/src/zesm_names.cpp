// The name helpers of the statement model (zesm_names.h).
#include "zesm_names.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "zeob_hierarchy.h"

namespace {

// The terminals of the statement grammar spelled with letters, the size
// suffixes K and M included.
const char* const kReservedWords[] = {
    "K",
    "M",
    "AS",
    "IS",
    "BY",
    "AT",
    "OF",
    "IN",
    "TO",
    "IF",
    "OR",
    "ON",
    "ID",
    "ALL",
    "ASC",
    "RAW",
    "INT",
    "DEC",
    "UDR",
    "SET",
    "FOR",
    "ROW",
    "USE",
    "VAR",
    "END",
    "AND",
    "NOT",
    "SQL",
    "ANY",
    "UID",
    "AVG",
    "MAX",
    "MIN",
    "SUM",
    "OUT",
    "KEY",
    "LOG",
    "ADD",
    "OFF",
    "OLD",
    "NEW",
    "DAY",
    "DML",
    "ARE",
    "DESC",
    "TYPE",
    "SIZE",
    "RULE",
    "FULL",
    "HASH",
    "COST",
    "REAL",
    "LONG",
    "DATE",
    "CHAR",
    "FILE",
    "WORK",
    "FROM",
    "LIST",
    "BIND",
    "INTO",
    "PLAN",
    "LOCK",
    "MODE",
    "OPEN",
    "ROLE",
    "NONE",
    "READ",
    "ONLY",
    "THEN",
    "ELSE",
    "LOOP",
    "EXIT",
    "WHEN",
    "GOTO",
    "NULL",
    "TRUE",
    "LIKE",
    "CASE",
    "SOME",
    "WITH",
    "USER",
    "BODY",
    "DROP",
    "LINK",
    "VIEW",
    "NEXT",
    "TIME",
    "EACH",
    "HOUR",
    "WEEK",
    "YEAR",
    "LEVEL",
    "ROWID",
    "REUSE",
    "GROUP",
    "INDEX",
    "CACHE",
    "FLOAT",
    "CLOSE",
    "FORCE",
    "USING",
    "TABLE",
    "FETCH",
    "SHARE",
    "WRITE",
    "WHILE",
    "RAISE",
    "FALSE",
    "WHERE",
    "ORDER",
    "UNION",
    "MINUS",
    "START",
    "PRIOR",
    "COUNT",
    "BEGIN",
    "CHECK",
    "ALTER",
    "GRANT",
    "QUOTA",
    "CYCLE",
    "MOUNT",
    "UNTIL",
    "DBMAC",
    "DBLOW",
    "AFTER",
    "ADMIN",
    "SHIFT",
    "MONTH",
    "DEPTH",
    "NOWAIT",
    "UNIQUE",
    "ROWNUM",
    "DELETE",
    "SELECT",
    "UPDATE",
    "USE_NL",
    "NOCOST",
    "NUMBER",
    "DOUBLE",
    "STRING",
    "COMMIT",
    "CURSOR",
    "INSERT",
    "VALUES",
    "EXCEPT",
    "ELSEIF",
    "RETURN",
    "ESCAPE",
    "IGNORE",
    "EXISTS",
    "SINGLE",
    "HAVING",
    "STDDEV",
    "RECORD",
    "PRAGMA",
    "OTHERS",
    "ENABLE",
    "CREATE",
    "REVOKE",
    "PUBLIC",
    "TABLES",
    "MODIFY",
    "EXTENT",
    "DEGREE",
    "NOSORT",
    "OPTION",
    "ONLINE",
    "GROUPS",
    "SCHEMA",
    "THREAD",
    "MEMBER",
    "BACKUP",
    "CANCEL",
    "CHANGE",
    "RENAME",
    "DBHIGH",
    "BEFORE",
    "REMARK",
    "MISSED",
    "CURRVAL",
    "NEXTVAL",
    "ROWTYPE",
    "LOGFILE",
    "CLUSTER",
    "ORDERED",
    "NOCACHE",
    "DEFAULT",
    "NUMERIC",
    "BOOLEAN",
    "NATURAL",
    "VARCHAR",
    "VARYING",
    "INTEGER",
    "DECIMAL",
    "RELEASE",
    "COMMENT",
    "CONNECT",
    "DECLARE",
    "EXECUTE",
    "EXPLAIN",
    "PREPARE",
    "SEGMENT",
    "REVERSE",
    "BETWEEN",
    "CURRENT",
    "REPLACE",
    "SYSDATE",
    "PACKAGE",
    "FOREIGN",
    "CASCADE",
    "PRIMARY",
    "DISABLE",
    "STORAGE",
    "PROFILE",
    "SYNONYM",
    "TRIGGER",
    "PCTFREE",
    "PCTUSED",
    "NOFORCE",
    "OFFLINE",
    "INITIAL",
    "OPTIMAL",
    "NOCYCLE",
    "NOORDER",
    "MAXSIZE",
    "CONVERT",
    "RECOVER",
    "QUARTER",
    "PROGRAM",
    "REQUEST",
    "ELAPSED",
    "DISTINCT",
    "ROWLABEL",
    "DATAFILE",
    "ALL_ROWS",
    "PARALLEL",
    "SMALLINT",
    "MLSLABEL",
    "POSITIVE",
    "VARCHAR2",
    "DATABASE",
    "DESCRIBE",
    "ROLLBACK",
    "VARIANCE",
    "CONSTANT",
    "FUNCTION",
    "TRIGGERS",
    "TRUNCATE",
    "SEQUENCE",
    "SNAPSHOT",
    "CONTENTS",
    "ALLOCATE",
    "INSTANCE",
    "HASHKEYS",
    "INITRANS",
    "MAXTRANS",
    "FREELIST",
    "MAXVALUE",
    "MINVALUE",
    "CONTINUE",
    "WORKLOAD",
    "INDICATOR",
    "INDEX_ASC",
    "AND_EQUAL",
    "USE_MERGE",
    "PUSH_SUBQ",
    "PRECISION",
    "CHARACTER",
    "STATEMENT",
    "VARIABLES",
    "IMMEDIATE",
    "EXCLUSIVE",
    "SAVEPOINT",
    "INTERSECT",
    "EXCEPTION",
    "PROCEDURE",
    "INCLUDING",
    "INSTANCES",
    "PERMANENT",
    "TEMPORARY",
    "UNLIMITED",
    "FREELISTS",
    "INCREMENT",
    "RESETLOGS",
    "AUTOMATIC",
    "ROW_COUNT",
    "REDO_SIZE",
    "SORT_DISK",
    "SORT_ROWS",
    "FREQUENCY",
    "FIRST_ROWS",
    "INDEX_DESC",
    "USE_CONCAT",
    "NOPARALLEL",
    "IDENTIFIED",
    "DISCONNECT",
    "DESCRIPTOR",
    "CONSTRAINT",
    "REFERENCES",
    "EXCEPTIONS",
    "DEFERRABLE",
    "TABLESPACE",
    "EXTERNALLY",
    "MINEXTENTS",
    "MAXEXTENTS",
    "NOMAXVALUE",
    "NOMINVALUE",
    "ARCHIVELOG",
    "AUTOEXTEND",
    "PRIVILEGES",
    "SCHEMA_UID",
    "STATISTICS",
    "UGA_MEMORY",
    "PGA_MEMORY",
    "IMPORTANCE",
    "TRANSACTION",
    "CONSTRAINTS",
    "RECOVERABLE",
    "PCTINCREASE",
    "CONTROLFILE",
    "MAXLOGFILES",
    "NORESETLOGS",
    "GLOBAL_NAME",
    "REFERENCING",
    "APPLICATION",
    "SQL_HASH_ID",
    "CURRENT_UID",
    "SORT_MEMORY",
    "STATEMENT_ID",
    "MAXDATAFILES",
    "MAXINSTANCES",
    "NOARCHIVELOG",
    "COMMIT_ABORT",
    "REDO_ENTRIES",
    "UNRECOVERABLE",
    "AUTHORIZATION",
    "MAXLOGMEMBERS",
    "MAXLOGHISTORY",
    "BUSINESS_UNIT",
    "CURSOR_NUMBER",
    "DB_BLOCK_GETS",
    "TIMESTAMP_END",
    "SESSION_INDEX",
    "BINARY_INTEGER",
    "EXCEPTION_INIT",
    "TUNING_SESSION",
    "LIB_CACHE_ADDR",
    "OPTIMIZER_MODE",
    "PHYSICAL_READS",
    "SESSION_SERIAL",
    "CORVAN_CMD_TYPE",
    "DB_BLOCK_CHANGE",
    "CONSISTENT_GETS",
    "T_SCAN_ROWS_GOT",
    "TIMESTAMP_START",
    "TIMESTAMP_NANO_END",
    "TIMESTAMP_NANO_START",
    "JOIN",
    "LEFT",
    "CAST",
    "RIGHT",
    "INNER",
    "OUTER",
    "CROSS",
};

// The set is built on the first call and kept until the program ends. It holds views of the string
// literals in kReservedWords, not copies, which works because literals live as long as the
// program. A word added to the array is picked up here with no other change.
const std::unordered_set<std::string_view>& ReservedWords()
{
    static const std::unordered_set<std::string_view> words(std::begin(kReservedWords), std::end(kReservedWords));
    return words;
}

}  // namespace

// The match is exact and case-sensitive: SELECT is found, select is not, and neither is a word
// with a blank after it.
bool zesm_is_reserved_word(std::string_view word)
{
    return ReservedWords().count(word) != 0;
}

// Turns two bit masks into one action. The tests run in order of priority and the first that
// applies decides, so reordering them changes the result when several bits are set. With flags 0,
// status 0x18 gives ZESM_CREATE because 0x8 is tested before 0x10, and status 0x30 gives ZESM_DROP
// because 0x20 comes first.
long zesm_status(unsigned long flags, unsigned long status)
{
    // With this flag set, status bit 0x800 alone decides and the other status bits are ignored.
    if (flags & 0x40000)
        return (status & 0x800) ? ZESM_CREATE : ZESM_NO_ACTION;
    // Bits 0x20 and 0x8 together cancel out: status 0x28 gives ZESM_NO_ACTION, while 0x20 without
    // 0x8 gives ZESM_DROP.
    if (status & 0x20)
        return (status & 0x8) ? ZESM_NO_ACTION : ZESM_DROP;
    if (status & 0x8)
        return ZESM_CREATE;
    // Reached only when neither 0x20 nor 0x8 is set, so the 0x20000 flag cannot override a create
    // or a drop.
    if ((status & 0x10) || (flags & 0x20000))
        return ZESM_ALTER;
    return ZESM_NO_ACTION;
}

// Returns 1 when the name must be written in quotes. A name that is not plain needs them whatever
// no_keyword_check says; a nonzero no_keyword_check only lets a plain name that is a reserved word
// go without.
long zesm_is_quoted(const ZEST_String& name, long no_keyword_check)
{
    if (!zeob_is_plain_name(name))
        return 1;
    return no_keyword_check == 0 && zesm_is_reserved_word(name.View()) ? 1 : 0;
}

// Writes the name into out as SQL text, quoted only where zesm_is_quoted asks for it, and returns
// out so that the call can stand inside an expression.
ZEST_String& zesm_build_sql_name(ZEST_String& out, const ZEST_String& name, long no_keyword_check)
{
    if (!zesm_is_quoted(name, no_keyword_check))
        return out.Copy(name);
    std::string quoted("\"");
    // A quote inside the name is doubled so that it does not end the quoted name early: A"B
    // becomes "A""B".
    for (char c : name.View()) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return out.Copy(ZEST_String(std::string_view(quoted)));
}

// Quotes each half on its own, since quotes around the whole would turn the dot into part of one
// name. Owner HR and name SELECT give HR."SELECT" when the keyword check is on. An empty owner
// leaves out the dot as well. Neither owner nor name may be the same object as out, which is
// cleared before they are read.
ZEST_String& zesm_build_sql_name(ZEST_String& out, const ZEST_String& owner, const ZEST_String& name,
                                 long no_keyword_check)
{
    ZEST_String part;
    out.Copy("");
    if (!owner.IsEmpty()) {
        out += zesm_build_sql_name(part, owner, no_keyword_check);
        out += ".";
    }
    return out += zesm_build_sql_name(part, name, no_keyword_check);
}

ZEST_String& zesm_edit(ZEST_String& name)
{
    // Trailing blanks go. A name that then needs no quotes is a plain
    // identifier: it has no leading blank and no lower-case letter, so
    // trimming its front and upper-casing it leave it as it is.
    const std::string_view text = name.View();
    // Only blanks count, so a trailing tab stays. For "EMP" followed by two blanks, end is 2 and
    // keep is 3. An empty or all-blank name finds nothing, and keep becomes 0.
    const std::size_t end = text.find_last_not_of(' ');
    const std::size_t keep = end == std::string_view::npos ? 0 : end + 1;
    if (keep != text.size())
        name.Copy(ZEST_String(text.substr(0, keep)));
    return name;
}

// Tells whether the name begins with one of the listed prefixes, compared case-sensitively. A name
// shorter than a prefix, the empty one included, does not match it.
long zesm_is_system_entity(const ZEST_String& name)
{
    static const char* const kPrefixes = "V$,X$";
    std::string_view prefixes(kPrefixes);
    // Each pass takes the text up to the next comma and drops it from the view. The last prefix
    // has no comma after it, so the view is set to empty there, which ends the loop.
    while (!prefixes.empty()) {
        const std::size_t comma = prefixes.find(',');
        const std::string_view prefix = prefixes.substr(0, comma);
        if (name.View().substr(0, prefix.size()) == prefix)
            return 1;
        prefixes = comma == std::string_view::npos ? std::string_view() : prefixes.substr(comma + 1);
    }
    return 0;
}

std::string zesm_text_closing(std::string_view text)
{
    // The scanner's states, outermost first: a hint (with the two
    // characters that end it) may hold a comment or a quoted text; nothing
    // else nests.
    std::string hint;
    enum { kText, kQuote, kName, kBlock, kLine } inner = kText;
    // Near the end of the text substr returns fewer characters, so the comparison fails instead of
    // reading past the end.
    const auto at = [&](std::size_t i, std::string_view word) { return text.substr(i, word.size()) == word; };
    // Outside quotes and comments only a quote, '/', '-' or '*' (which ends
    // a hint) opens or closes anything: the bytes between are skipped.
    const auto plain = [](char c) { return c != '\'' && c != '"' && c != '/' && c != '-' && c != '*'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (inner == kText) {
            while (i < text.size() && plain(text[i]))
                ++i;
            if (i == text.size())
                break;
        }
        const char c = text[i];
        switch (inner) {
        case kQuote:
        case kName: {
            const char quote = inner == kQuote ? '\'' : '"';
            if (c == quote) {
                // A doubled quote stands for one quote inside the text, so both are passed and the
                // state stays. A quote that is the last character closes the text.
                if (i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
                else
                    inner = kText;
            }
            continue;
        }
        case kBlock:
            if (at(i, "*/")) {
                inner = kText;
                // Steps over the slash, which could otherwise be taken with a following star as
                // the start of a new comment.
                ++i;
            }
            continue;
        case kLine:
            if (c == '\n')
                inner = kText;
            continue;
        case kText: break;
        }
        // A lone '-', '/' or '*', as in A-B, matches none of the tests below and is passed over.
        if (c == '\'' || c == '"') {
            inner = c == '\'' ? kQuote : kName;
        } else if (!hint.empty() && at(i, hint)) {
            // The end of a hint is tested before the openings because a hint that ends in "--"
            // would otherwise seem to start a line comment there.
            hint.clear();
            ++i;
        } else if (at(i, "/*+") || at(i, "--+")) {
            hint = at(i, "/*+") ? "*/" : "--";
            i += 2;
        } else if (at(i, "/*")) {
            inner = kBlock;
            ++i;
        } else if (at(i, "--")) {
            inner = kLine;
            ++i;
        }
    }
    // Indexed by the scanner's state, so the entries must keep the order of the enum above.
    static const char* const closing[] = {"", "'", "\"", "*/", "\n"};
    // The inner construct is closed before the hint that holds it.
    return closing[inner] + hint;
}

// True when the text holds no carriage return and no form feed. Line feeds and tabs do not matter,
// and an empty text gives true.
bool zesm_layout_keeps_text(std::string_view text)
{
    return text.find_first_of("\r\f") == std::string_view::npos;
}
