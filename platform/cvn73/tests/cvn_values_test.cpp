// Values and constraints as the server has them: text compared with and
// computed with numbers (also in lists and bound), date arithmetic, the invalid-number
// error, concatenation with NULL,
// disabled and added constraints, savepoints, synonyms through a link, and a
// database link first used inside an open transaction.
#include <sys/stat.h>

#include <variant>

#include "cvn_dialect.h"
#include "cvn_secret.h"
#include "cvn_test_env.h"

namespace {

struct ValueCase {
    const char* name;
    std::vector<std::string> setup;  // statements run first; each must succeed
    std::string sql;
    std::string rows;  // "a|b;c|d" or "ERROR code"
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

const ValueCase kCases[] = {
    // Text compared with a number is compared as a number.
    {"parallel_tables", {}, "SELECT COUNT(*) FROM TABS WHERE OWNER <> 'SYS' AND (DEGREE > 1 OR INSTANCES > 1)", "3"},
    {"text_equals_number", {}, "SELECT TABLE_NAME FROM TABS WHERE DEGREE = 1 ORDER BY 1", "EMP;REGIONS"},
    {"number_left_of_text", {}, "SELECT TABLE_NAME FROM TABS WHERE 4 <= DEGREE ORDER BY 1", "DEPT;JOBS;OBJ$"},
    {"negative_number", {}, "SELECT COUNT(*) FROM TABS WHERE DEGREE > -1", "5"},
    {"text_between_numbers", {}, "SELECT TABLE_NAME FROM TABS WHERE DEGREE BETWEEN 2 AND 9 ORDER BY 1", "DEPT;OBJ$"},
    {"expression_compared", {}, "SELECT COUNT(*) FROM TABS WHERE NVL(DEGREE, '0') > 5", "2"},
    {"qualified_column", {}, "SELECT T.TABLE_NAME FROM TABS T WHERE T.DEGREE >= 10", "JOBS"},
    {"numeric_column_unchanged", {}, "SELECT TABLE_NAME FROM TABS WHERE N = 10 OR N < 2 ORDER BY N", "EMP;JOBS"},
    {"rownum_still_limits", {}, "SELECT COUNT(*) FROM (SELECT N FROM TABS WHERE ROWNUM <= 2)", "2"},
    {"update_assigns_number",
     {"UPDATE TABS SET DEGREE = 3 WHERE N = 1"},
     "SELECT DEGREE + 0 FROM TABS WHERE N = 1",
     "3"},
    // A text column IN a list of numbers compares numbers.
    {"text_in_numbers", {}, "SELECT TABLE_NAME FROM TABS WHERE DEGREE IN (1, 4) ORDER BY 1", "DEPT;EMP;REGIONS"},
    {"text_not_in_numbers", {}, "SELECT COUNT(*) FROM TABS WHERE DEGREE NOT IN (1, -4, +8)", "2"},
    {"numeric_column_in_numbers", {}, "SELECT TABLE_NAME FROM TABS WHERE N IN (3, 20) ORDER BY N", "OBJ$;REGIONS"},
    {"bad_text_in_numbers", {}, "SELECT COUNT(*) FROM BAD WHERE V IN (1, 2)", "ERROR 1722"},
    {"text_in_texts_unchanged", {}, "SELECT COUNT(*) FROM TABS WHERE DEGREE IN ('1', '10')", "2"},
    // Date arithmetic: days added and between dates.
    {"date_plus_days", {}, "SELECT TO_CHAR(STARTED + 2, 'YYYY-MM-DD HH24:MI') FROM EVENTS", "2026-02-01 12:00"},
    {"date_plus_fraction", {}, "SELECT TO_CHAR(STARTED + 0.25, 'YYYY-MM-DD HH24:MI') FROM EVENTS", "2026-01-30 18:00"},
    {"days_plus_date", {}, "SELECT TO_CHAR(1 + STARTED, 'YYYY-MM-DD HH24:MI') FROM EVENTS", "2026-01-31 12:00"},
    {"date_minus_days", {}, "SELECT TO_CHAR(ENDED - 1.5, 'YYYY-MM-DD HH24:MI') FROM EVENTS", "2026-01-31 06:00"},
    {"date_minus_date", {}, "SELECT ENDED - STARTED, (ENDED - 0.25) - STARTED FROM EVENTS", "2.25|2"},
    {"leap_day", {}, "SELECT TO_CHAR(TO_DATE('2028-02-28', 'YYYY-MM-DD') + 1, 'MM/DD') FROM DUAL", "02/29"},
    // Each field zero-padded to its width, or without padding under FM.
    {"date_fields_padded_and_filled",
     {},
     "SELECT TO_CHAR(TO_DATE('0005-03-07 04:05:06', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY/MM/DD HH24:MI:SS DDD J'), "
     "TO_CHAR(TO_DATE('2026-03-07 14:05', 'YYYY-MM-DD HH24:MI'), 'FMMM/DD/YY HH12:MI D') FROM DUAL",
     "0005/03/07 04:05:06 066 1722952|3/7/26 2:5 7"},
    // TO_DATE reads every element of a mask: a Julian day number (J) and a
    // day of the year (DDD) name the day; a weekday, a year, a month or a
    // day beside them must agree; what it cannot read is an error.
    {"to_date_masks",
     {},
     "SELECT TO_CHAR(TO_DATE('2440588', 'J'), 'YYYY-MM-DD'), TO_CHAR(TO_DATE('1722952', 'J'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('1721426 10:30', 'J HH24:MI'), 'YYYY-MM-DD HH24:MI'), "
     "TO_CHAR(TO_DATE('5373484', 'J'), 'YYYY-MM-DD'), TO_CHAR(TO_DATE('2024 060', 'YYYY DDD'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('2023 060', 'YYYY DDD'), 'YYYY-MM-DD'), TO_CHAR(TO_DATE('366 2024', 'DDD YYYY'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('2024-03-01 061', 'YYYY-MM-DD DDD'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('2440588 1970', 'J YYYY'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('Sat 2026-03-07', 'DY YYYY-MM-DD'), 'YYYY-MM-DD'), "
     "TO_CHAR(TO_DATE('7 2026-03-07', 'D YYYY-MM-DD'), 'YYYY-MM-DD') FROM DUAL",
     "1970-01-01|0005-03-07|0001-01-01 10:30|9999-12-31|2024-02-29|2023-03-01|2024-12-31|2024-03-01|1970-01-01|"
     "2026-03-07|2026-03-07"},
    {"to_date_day_of_year_of_this_year",
     {},
     "SELECT COUNT(*) FROM DUAL WHERE TO_CHAR(TO_DATE('001', 'DDD'), 'YYYY-MM-DD') = TO_CHAR(SYSDATE, 'YYYY') || "
     "'-01-01'",
     "1"},
    {"to_date_julian_before_the_first_date", {}, "SELECT TO_DATE('1721425', 'J') FROM DUAL", "ERROR 1854"},
    {"to_date_julian_after_the_last_date", {}, "SELECT TO_DATE('5373485', 'J') FROM DUAL", "ERROR 1854"},
    {"to_date_day_of_year_past_its_year", {}, "SELECT TO_DATE('2023 366', 'YYYY DDD') FROM DUAL", "ERROR 1848"},
    {"to_date_day_of_year_zero", {}, "SELECT TO_DATE('2024 000', 'YYYY DDD') FROM DUAL", "ERROR 1848"},
    {"to_date_julian_and_year_differ", {}, "SELECT TO_DATE('2440588 1971', 'J YYYY') FROM DUAL", "ERROR 1835"},
    {"to_date_day_of_year_and_day_differ",
     {},
     "SELECT TO_DATE('2024-03-02 061', 'YYYY-MM-DD DDD') FROM DUAL",
     "ERROR 1835"},
    {"to_date_weekday_differs", {}, "SELECT TO_DATE('Mon 2026-03-07', 'DY YYYY-MM-DD') FROM DUAL", "ERROR 1835"},
    {"to_date_unknown_element", {}, "SELECT TO_DATE('2026 1', 'YYYY Q') FROM DUAL", "ERROR 1861"},
    {"date_difference_compared",
     {},
     "SELECT COUNT(*) FROM EVENTS WHERE ENDED - STARTED > 2 AND ENDED > STARTED + 1",
     "1"},
    {"sysdate_arithmetic", {}, "SELECT SYSDATE - SYSDATE, COUNT(*) FROM DUAL WHERE SYSDATE + 1 > SYSDATE", "0|1"},
    {"date_update",
     {"UPDATE EVENTS SET ENDED = ENDED + 1 WHERE ID = 1"},
     "SELECT TO_CHAR(ENDED, 'YYYY-MM-DD HH24:MI') FROM EVENTS",
     "2026-02-02 18:00"},
    {"date_plus_null", {}, "SELECT COUNT(*) FROM EVENTS WHERE STARTED + NULL IS NULL", "1"},
    {"date_plus_date", {}, "SELECT STARTED + ENDED FROM EVENTS", "ERROR 975"},
    {"number_minus_date", {}, "SELECT 1 - STARTED FROM EVENTS", "ERROR 932"},
    {"arithmetic_precedence", {}, "SELECT 1 + N * 2 - 3, (N + 1) * 2, N - -1 FROM TABS WHERE N = 2", "2|6|3"},
    // Text in arithmetic is computed as a number.
    {"text_times_number", {}, "SELECT DEGREE * 2 FROM TABS WHERE TABLE_NAME = 'DEPT'", "8"},
    {"text_plus_text", {}, "SELECT DEGREE + INSTANCES FROM TABS WHERE TABLE_NAME = 'REGIONS'", "3"},
    {"text_divided", {}, "SELECT DEGREE / 8 FROM TABS WHERE TABLE_NAME = 'DEPT'", "0.5"},
    // A text that is no number: the invalid-number error, not 0.
    {"bad_text_compared", {}, "SELECT COUNT(*) FROM BAD WHERE V > 1", "ERROR 1722"},
    {"bad_text_compared_right", {}, "SELECT COUNT(*) FROM BAD WHERE 1 = V", "ERROR 1722"},
    {"bad_text_in_arithmetic", {}, "SELECT V + 1 FROM BAD", "ERROR 1722"},
    {"bad_text_to_number", {}, "SELECT TO_NUMBER(V) FROM BAD", "ERROR 1722"},
    {"null_text_is_no_error", {}, "SELECT COUNT(*) FROM BAD WHERE W > 1", "0"},
    // Concatenation leaves NULL out; all NULL gives NULL.
    {"concat_with_null", {}, "SELECT 'a' || NULL FROM DUAL", "a"},
    {"concat_with_empty_text", {}, "SELECT NULL || 'b' || '' FROM DUAL", "b"},
    {"concat_all_null", {}, "SELECT COUNT(*) FROM DUAL WHERE NULL || '' IS NULL", "1"},
    {"concat_columns_and_numbers",
     {},
     "SELECT OWNER || '.' || TABLE_NAME || '(' || (N * 1.5) || ')' FROM TABS WHERE N = 2",
     "SCOTT.DEPT(3)"},
    {"concat_of_functions",
     {},
     "SELECT LOWER(OWNER) || SUBSTR(W, 1, 2) || CASE WHEN N > 1 THEN 'x' END FROM TABS, BAD WHERE N = 1",
     "scott"},
    {"concat_after_case_and_call", {}, "SELECT CASE WHEN 1 = 1 THEN 'c' END || UPPER('d') || 'e' FROM DUAL", "cDe"},
    // Constraints declared DISABLE are recorded but not enforced.
    {"disabled_constraints_not_enforced",
     {"CREATE TABLE C1 (A NUMBER CONSTRAINT C1_CK CHECK (A > 0) DISABLE, B NUMBER NOT NULL DISABLE, "
      "CONSTRAINT C1_UK UNIQUE (A) DISABLE, CONSTRAINT C1_FK FOREIGN KEY (A) REFERENCES DEPT (DEPTNO) DISABLE)",
      "INSERT INTO C1 VALUES (-1, NULL)", "INSERT INTO C1 VALUES (-1, NULL)"},
     "SELECT COUNT(*) FROM C1",
     "2"},
    {"disabled_constraints_recorded",
     {"CREATE TABLE C1 (A NUMBER CONSTRAINT C1_CK CHECK (A > 0) DISABLE, B NUMBER CONSTRAINT C1_B_NN NOT NULL, "
      "CONSTRAINT C1_UK UNIQUE (A) DISABLE)"},
     "SELECT NAME, TYPE, STATUS, COLUMNS, CONDITION FROM CVN_CONSTRAINT WHERE TABLE_NAME = 'C1' ORDER BY NAME",
     "C1_B_NN|C|ENABLED|[\"B\"]|B IS NOT NULL;C1_CK|C|DISABLED|[\"A\"]|A > 0;C1_UK|U|DISABLED|[\"A\"]|-999"},
    {"enabled_constraint_enforced",
     {"CREATE TABLE C2 (A NUMBER CONSTRAINT C2_CK CHECK (A > 0) ENABLE)"},
     "INSERT INTO C2 VALUES (-1)",
     "ERROR 2290"},
    // ALTER TABLE ... MODIFY (...) ADD (CONSTRAINT ...) is carried out.
    {"modify_then_add_primary_key",
     {"ALTER TABLE EMP MODIFY (EMPNO NOT NULL) ADD (CONSTRAINT EMP_PK PRIMARY KEY (EMPNO))"},
     "INSERT INTO EMP VALUES (1, 'JONES', 100, 10)",
     "ERROR 1"},
    {"modify_not_null_enforced",
     {"ALTER TABLE EMP MODIFY (ENAME VARCHAR2(20) NOT NULL, SAL NUMBER)"},
     "INSERT INTO EMP VALUES (4, NULL, 100, 10)",
     "ERROR 1400"},
    {"modify_not_null_violated_by_rows",
     {"INSERT INTO EMP VALUES (4, NULL, 100, 10)"},
     "ALTER TABLE EMP MODIFY (ENAME NOT NULL)",
     "ERROR 2293"},
    // ALTER TABLE ... MODIFY of types, sizes and defaults takes effect when
    // the stored values fit.
    {"modify_size",
     {"ALTER TABLE EMP MODIFY (ENAME VARCHAR2(30))", "ALTER TABLE EMP MODIFY ENAME VARCHAR2(5)"},
     "SELECT DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'ENAME'",
     "VARCHAR2|5"},
    {"modify_size_too_small", {}, "ALTER TABLE EMP MODIFY (ENAME VARCHAR2(4))", "ERROR 1441"},
    {"modify_type_of_column_with_values", {}, "ALTER TABLE EMP MODIFY (ENAME NUMBER)", "ERROR 1439"},
    {"modify_precision_with_values", {}, "ALTER TABLE EMP MODIFY (SAL NUMBER(5,2))", "ERROR 1440"},
    {"modify_type_of_empty_column",
     {"UPDATE EMP SET SAL = NULL", "ALTER TABLE EMP MODIFY (SAL VARCHAR2(12), DEPTNO NUMBER)"},
     "SELECT DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME IN ('SAL', "
     "'DEPTNO') ORDER BY COLUMN_ID",
     "VARCHAR2|12;NUMBER|22"},
    {"modify_precision_up_with_values",
     {"UPDATE EMP SET SAL = NULL", "ALTER TABLE EMP MODIFY (SAL NUMBER(5,2))", "UPDATE EMP SET SAL = 1.5",
      "ALTER TABLE EMP MODIFY (SAL NUMBER(7,2))"},
     "SELECT DATA_PRECISION, DATA_SCALE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'SAL'",
     "7|2"},
    {"modify_default",
     {"ALTER TABLE EMP MODIFY (SAL DEFAULT 1000)", "INSERT INTO EMP (EMPNO, ENAME) VALUES (3, 'X')"},
     "SELECT SAL FROM EMP WHERE EMPNO = 3",
     "1000"},
    {"modify_default_sysdate",
     {"ALTER TABLE EVENTS MODIFY (STARTED DATE DEFAULT SYSDATE)", "INSERT INTO EVENTS (ID) VALUES (2)"},
     "SELECT COUNT(*) FROM EVENTS WHERE ID = 2 AND STARTED IS NOT NULL",
     "1"},
    {"modify_keeps_not_null",
     {"ALTER TABLE EMP MODIFY (EMPNO NUMBER)"},
     "INSERT INTO EMP (ENAME) VALUES ('Y')",
     "ERROR 1400"},
    {"added_check_enforced",
     {"ALTER TABLE EMP ADD CONSTRAINT EMP_SAL_CK CHECK (SAL < 6000)"},
     "UPDATE EMP SET SAL = 7000 WHERE EMPNO = 1",
     "ERROR 2290"},
    {"added_check_lets_valid_rows",
     {"ALTER TABLE EMP ADD (CONSTRAINT EMP_SAL_CK CHECK (SAL < 6000))", "INSERT INTO EMP VALUES (3, 'X', NULL, 10)"},
     "SELECT COUNT(*) FROM EMP",
     "3"},
    {"added_check_violated_by_rows", {}, "ALTER TABLE EMP ADD CONSTRAINT EMP_SAL_CK CHECK (SAL < 1000)", "ERROR 2293"},
    {"added_foreign_key_child",
     {"ALTER TABLE EMP ADD (CONSTRAINT EMP_FK FOREIGN KEY (DEPTNO) REFERENCES DEPT (DEPTNO))"},
     "INSERT INTO EMP VALUES (3, 'X', 1, 99)",
     "ERROR 2291"},
    {"added_foreign_key_parent",
     {"ALTER TABLE EMP ADD (CONSTRAINT EMP_FK FOREIGN KEY (DEPTNO) REFERENCES DEPT)"},
     "DELETE FROM DEPT WHERE DEPTNO = 10",
     "ERROR 2292"},
    {"added_foreign_key_violated_by_rows",
     {"DELETE FROM DEPT WHERE DEPTNO = 20"},
     "ALTER TABLE EMP ADD CONSTRAINT EMP_FK FOREIGN KEY (DEPTNO) REFERENCES DEPT (DEPTNO)",
     "ERROR 2293"},
    {"added_disabled_constraint_recorded_only",
     {"ALTER TABLE EMP ADD CONSTRAINT EMP_SAL_CK CHECK (SAL < 10) DISABLE"},
     "SELECT STATUS FROM CVN_CONSTRAINT WHERE NAME = 'EMP_SAL_CK'",
     "DISABLED"},
    {"dropped_constraint_no_longer_enforced",
     {"ALTER TABLE EMP ADD CONSTRAINT EMP_SAL_CK CHECK (SAL < 6000)", "ALTER TABLE EMP DROP CONSTRAINT EMP_SAL_CK",
      "UPDATE EMP SET SAL = 7000 WHERE EMPNO = 1"},
     "SELECT COUNT(*) FROM CVN_CONSTRAINT WHERE NAME = 'EMP_SAL_CK'",
     "0"},
    {"dropped_table_forgets_constraints",
     {"CREATE TABLE C3 (A NUMBER PRIMARY KEY)", "DROP TABLE C3"},
     "SELECT COUNT(*) FROM CVN_CONSTRAINT WHERE TABLE_NAME = 'C3'",
     "0"},
    // Savepoints.
    {"rollback_to_savepoint",
     {"INSERT INTO BAD VALUES ('1', NULL)", "SAVEPOINT S1", "INSERT INTO BAD VALUES ('2', NULL)",
      "ROLLBACK TO SAVEPOINT S1", "INSERT INTO BAD VALUES ('3', NULL)", "COMMIT"},
     "SELECT V FROM BAD ORDER BY V",
     "1;3;abc"},
    {"unknown_savepoint", {"INSERT INTO BAD VALUES ('1', NULL)"}, "ROLLBACK TO S9", "ERROR 1086"},
    // A subquery as the first of several arguments.
    {"subquery_then_more_arguments", {}, "SELECT NVL((SELECT MAX(N) FROM TABS WHERE N > 100), 0), 1 FROM DUAL", "0|1"},
    // The user dictionary of any database, and the statistics of ANALYZE.
    {"user_tables_and_columns",
     {},
     "SELECT C.COLUMN_NAME, C.DATA_TYPE, C.DATA_LENGTH, C.NULLABLE FROM USER_TABLES T, USER_TAB_COLUMNS C "
     "WHERE T.TABLE_NAME = 'EMP' AND C.TABLE_NAME = T.TABLE_NAME ORDER BY C.COLUMN_ID",
     "EMPNO|NUMBER|22|N;ENAME|VARCHAR2|10|Y;SAL|NUMBER|22|Y;DEPTNO|NUMBER|22|Y"},
    {"user_ind_columns",
     {"CREATE INDEX TABS_OWNER_NAME ON TABS (OWNER, TABLE_NAME DESC)"},
     "SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'TABS_OWNER_NAME' ORDER BY "
     "2",
     "OWNER|1|ASC;TABLE_NAME|2|DESC"},
    // What the session's unqualified sequence names reach, as drawn so far.
    {"user_sequences",
     {"CREATE SEQUENCE S_UP START WITH 5 INCREMENT BY 2 MAXVALUE 100 CYCLE", "CREATE SEQUENCE S_DOWN INCREMENT BY -1",
      "CREATE SEQUENCE S_GONE", "DROP SEQUENCE S_GONE", "SELECT S_UP.NEXTVAL FROM DUAL",
      "SELECT S_UP.NEXTVAL FROM DUAL"},
     "SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER "
     "FROM USER_SEQUENCES ORDER BY 1",
     "S_DOWN|-1e+26|-1|-1|N|N|0|-1;S_UP|1|100|2|Y|N|0|9"},
    {"analyze_records_statistics",
     {"ANALYZE TABLE SCOTT.TABS COMPUTE STATISTICS"},
     "SELECT T.NUM_ROWS, C.NUM_DISTINCT, I.DISTINCT_KEYS FROM CVN_TAB_STATS T, CVN_COL_STATS C, CVN_IND_STATS I "
     "WHERE T.TABLE_NAME = 'TABS' AND C.TABLE_NAME = 'TABS' AND C.COLUMN_NAME = 'OWNER' AND I.INDEX_NAME = 'TABS_N'",
     "5|3|5"},
    {"analyze_index_counts_its_table",
     {"ANALYZE INDEX TABS_N ESTIMATE STATISTICS SAMPLE 10 ROWS"},
     "SELECT NUM_ROWS FROM CVN_TAB_STATS WHERE TABLE_NAME = 'TABS'",
     "5"},
    // A synonym for an object behind a link is accepted (without effect).
    {"synonym_through_link",
     {"CREATE SYNONYM REMOTE_EMP FOR SCOTT.EMP@NOLINK"},
     "CREATE PUBLIC SYNONYM R2 FOR EMP@NOLINK.WORLD",
     ""},
};

class ValueTable : public ::testing::TestWithParam<ValueCase> { };

TEST_P(ValueTable, GivesTheServersResult)
{
    const ValueCase& c = GetParam();
    CvnTestEnv env;
    env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    for (const std::string& s : c.setup) {
        std::string r = Rows(logon, s);
        ASSERT_EQ(r.rfind("ERROR", 0), std::string::npos) << s << ": " << logon.ErrorText(logon.ReturnCode());
    }
    EXPECT_EQ(Rows(logon, c.sql), c.rows) << c.sql << "\n" << logon.ErrorText(logon.ReturnCode());
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(Values, DateMasksGiveTheSameResultsAtEachExecution)
{
    // Constant masks run again, a mask per row from a column, and an unknown
    // mask, which fails each time it is run.
    CvnTestEnv env;
    env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    for (const char* setup : {"CREATE TABLE MASKS (M VARCHAR2(20))", "INSERT INTO MASKS VALUES ('YYYY')",
                              "INSERT INTO MASKS VALUES ('MM')", "INSERT INTO MASKS VALUES ('\"day\" DD')"})
        ASSERT_EQ(Rows(logon, setup).rfind("ERROR", 0), std::string::npos) << setup;
    const std::string date = "TO_DATE('2026-03-07 14:05', 'YYYY-MM-DD HH24:MI')";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Rows(logon, "SELECT TO_CHAR(" + date + ", 'DD.MM.YYYY HH24:MI') FROM DUAL"), "07.03.2026 14:05");
        EXPECT_EQ(Rows(logon, "SELECT TO_CHAR(" + date + ", 'YYYY/MM') FROM DUAL"), "2026/03");
        EXPECT_EQ(Rows(logon, "SELECT TO_CHAR(" + date + ", M) FROM MASKS ORDER BY M"), "day 07;03;2026");
        EXPECT_EQ(Rows(logon, "SELECT TO_CHAR(TO_DATE('07.03.2026', 'DD.MM.YYYY'), 'YYYY-MM-DD') FROM DUAL"),
                  "2026-03-07");
        EXPECT_EQ(Rows(logon, "SELECT TO_CHAR(" + date + ", 'DD QQQ') FROM DUAL"), "ERROR 1861");
    }
}

// Sets the time zone for one scope and puts the old one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* z = std::getenv("TZ"))
            m_old = z, m_had = true;
        Set(zone);
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;
    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(Values, SysdateIsTheEnginesLocalTime)
{
    // The layer's conversion of a data statement's SYSDATE against the
    // engine's own local time for the same instants: around clock changes,
    // outside the years the engine asks the C library for (converted in a
    // year of the same place in the leap cycle), and the same instant again
    // after a zone change.
    CvnTestEnv env;
    env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    const char* const instants[] = {
        "2026-12-17 08:00:00",     "2026-03-29 00:59:59.400", "2026-03-29 00:59:59.500", "2026-03-29 00:59:59.999",
        "2026-03-29 01:00:00",     "2026-10-25 00:59:59.499", "2026-10-25 00:59:59.500", "2026-11-01 05:59:59.700",
        "2026-04-04 15:29:59.600", "1969-07-20 20:17:40",     "1970-06-01 12:00:00",     "2038-01-19 03:14:08",
        "2050-07-01 12:00:00.900", "2024-02-29 23:59:59.999", "2000-01-01 00:00:00",     "2038-01-17 23:59:59.999",
        "2038-01-18 00:00:00.001", "1969-12-31 23:59:59.999", "1970-01-01 00:00:00",     "2040-01-01 12:00:00",
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata"}) {
        const ZoneScope scope(zone);
        for (const char* at : instants) {
            SCOPED_TRACE(std::string(zone) + " " + at);
            const std::string engine = Rows(logon, std::string("SELECT datetime('") + at + "', 'localtime') FROM DUAL");
            ASSERT_EQ(engine.size(), 19u) << engine;
            // Twice: the second answer comes from the kept text.
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(Rows(logon, std::string("SELECT cvn_sysdate(julianday('") + at + "')) FROM DUAL"), engine);
        }
    }
    {
        // One instant in two zones, one after the other: the kept text is
        // not the other zone's.
        const ZoneScope scope("UTC");
        const std::string sql = "SELECT cvn_sysdate(julianday('2026-07-01 12:00:00')) FROM DUAL";
        EXPECT_EQ(Rows(logon, sql), "2026-07-01 12:00:00");
        ZoneScope::Set("Europe/Berlin");
        EXPECT_EQ(Rows(logon, sql), "2026-07-01 14:00:00");
        ZoneScope::Set("America/New_York");
        EXPECT_EQ(Rows(logon, sql), "2026-07-01 08:00:00");
    }
    EXPECT_EQ(Rows(logon, "SELECT NVL(cvn_sysdate(NULL), 'none') FROM DUAL"), "none");
    // SYSDATE itself: the time of the statement, the same for each of its
    // uses, the local time now.
    const std::string before = Rows(logon, "SELECT datetime('now', 'localtime') FROM DUAL");
    const std::string now = Rows(logon, "SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL");
    const std::string after = Rows(logon, "SELECT datetime('now', 'localtime') FROM DUAL");
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM DUAL WHERE SYSDATE = SYSDATE AND SYSDATE - SYSDATE = 0"), "1");
}

TEST(Values, SysdateInADefinitionIsTheEnginesExpression)
{
    // A column default and a view keep the engine's own expression, so that
    // a connection without the layer's functions can still use them.
    CvnTestEnv env;
    const std::string path = env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    {
        CVN_Logon logon;
        ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
        for (const char* ddl : {"CREATE TABLE STAMPS (A NUMBER, D DATE DEFAULT SYSDATE NOT NULL)",
                                "CREATE VIEW STAMPED AS SELECT A, SYSDATE NOW FROM STAMPS"})
            ASSERT_EQ(Exec(logon, ddl), CVN_OK) << ddl << ": " << logon.ErrorText(logon.ReturnCode());
        ASSERT_EQ(Exec(logon, "INSERT INTO STAMPS (A) VALUES (1)"), CVN_OK);
        ASSERT_EQ(Exec(logon, "COMMIT"), CVN_OK);
    }
    // The engine's names of the table and the view, then a row by the
    // default and the view read on a plain engine connection.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto one = [db](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string value = "ERROR";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            value = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                : rc == SQLITE_DONE  ? ""
                                     : "ERROR";
        }
        if (value == "ERROR")
            value += std::string(" ") + sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return value;
    };
    const std::string table = one("SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%STAMPS%'");
    const std::string view = one("SELECT name FROM sqlite_schema WHERE type = 'view' AND sql LIKE '%STAMPS%'");
    ASSERT_FALSE(table.empty());
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(one("INSERT INTO \"" + table + "\" (A) VALUES (2)"), "");
    EXPECT_EQ(one("SELECT COUNT(*) FROM \"" + table + "\" WHERE length(D) = 19"), "2");
    EXPECT_EQ(one("SELECT COUNT(*) FROM \"" + view + "\" WHERE length(NOW) = 19"), "2");
    sqlite3_close(db);
}

// ANALYZE counts a column's distinct values and an index's distinct keys as
// the engine's DISTINCT does: an integer and a real of one value are one
// value (also at the ends of the integers' range), a text, a blob and a
// number of the same bytes are three; NULL is no value of a column but one
// key of an index; a column of another collation counts by it. A row's
// length is the bytes of its values' text forms. The tables are the
// engine's own, made beside the layer, so that a column keeps every value as
// it was given.
TEST(Values, AnalyzeCountsDistinctValuesAsTheEngineCompares)
{
    CvnTestEnv env;
    const std::string path = env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE MIXED (V, X REAL);"
                     "INSERT INTO MIXED VALUES (NULL, NULL), (1, 1), (1.0, 1.5), ('1', 1.5), (x'31', -0.0),"
                     " (0, 0), (-0.0, 2), (2.5, 2.5), (2.5, 9.3e18), (9007199254740993, 1e300),"
                     " (9007199254740992.0, -1e300), (9007199254740992, NULL), (9223372036854775807, 2),"
                     " (9.3e18, 3), ('abc', 3.0), (x'616263', 4), (1e300, 5), (-9223372036854775808, 6),"
                     " (-9223372036854775808.0, 7), (NULL, NULL), (1, 1.0);"
                     "CREATE INDEX MIXED_VX ON MIXED (V, X);"
                     "CREATE TABLE CASELESS (W TEXT COLLATE NOCASE);"
                     "INSERT INTO CASELESS VALUES ('a'), ('A'), ('b'), (NULL), ('\xc3\xa4'), ('\xc3\x84'), ('a ');"
                     "CREATE INDEX CASELESS_W ON CASELESS (W);"
                     "CREATE TABLE SIZES (A, B REAL, C, D, E, F, G, H);"
                     "INSERT INTO SIZES VALUES (-9223372036854775808, 2, 0.1, 1.5e-7, -0.0, 't\xc3\xa4', x'00ff',"
                     " 1e300);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK) << logon.ErrorText(logon.ReturnCode());
    for (const char* table : {"MIXED", "CASELESS", "SIZES"})
        ASSERT_EQ(Exec(logon, std::string("ANALYZE TABLE ") + table + " COMPUTE STATISTICS"), CVN_OK) << table;
    // SIZES' row: 8 + "-9223372036854775808" "2.0" "0.1" "1.5e-07" "0.0" and 3, 2 and 8 bytes.
    EXPECT_EQ(Rows(logon, "SELECT TABLE_NAME, NUM_ROWS, AVG_ROW_LEN FROM CVN_TAB_STATS ORDER BY 1"),
              "CASELESS|7|2;MIXED|21|12;SIZES|1|57");
    EXPECT_EQ(Rows(logon, "SELECT COLUMN_NAME, NUM_DISTINCT FROM CVN_COL_STATS WHERE TABLE_NAME <> 'SIZES' ORDER BY 1"),
              "V|13;W|5;X|13");
    EXPECT_EQ(Rows(logon, "SELECT INDEX_NAME, DISTINCT_KEYS FROM CVN_IND_STATS ORDER BY 1"),
              "CASELESS_W|6;MIXED_VX|19");
}

// The plan of a translated query on the raw engine (the layer's functions
// replaced by stand-ins that do nothing).
std::string PlanOf(const std::string& db_path, const std::string& corvan_sql)
{
    CVN_Translation tr;
    std::string error;
    EXPECT_EQ(CVN_TranslateSql(corvan_sql, &tr, &error), CVN_OK) << error;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    auto one = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); };
    sqlite3_create_function(db, "cvn_numchk", 1, SQLITE_UTF8, nullptr, one, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + tr.statements.at(0)).c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
    else
        plan = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return plan;
}

TEST(Values, NumericColumnsKeepTheirIndex)
{
    CvnTestEnv env;
    std::string path = env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    EXPECT_NE(PlanOf(path, "SELECT OWNER FROM TABS WHERE N = 10").find("USING INDEX TABS_N"), std::string::npos);
    EXPECT_NE(PlanOf(path, "SELECT OWNER FROM TABS WHERE N > 1 AND N <= 5").find("USING INDEX TABS_N"),
              std::string::npos);
    EXPECT_NE(PlanOf(path, "SELECT OWNER FROM TABS WHERE 10 = N").find("USING INDEX TABS_N"), std::string::npos);
    EXPECT_NE(PlanOf(path, "SELECT OWNER FROM TABS WHERE N IN (1, 10)").find("USING INDEX TABS_N"), std::string::npos);
}

// Runs a query with binds of numbers (long long or double) and texts, in
// the order given; returns its rows as Rows does. With sql empty, the
// statement the cursor parsed last runs again without a parse.
using Bound = std::variant<long long, double, std::string>;
std::string BoundRows(CVN_Cursor& c, const std::string& sql, const std::vector<Bound>& binds)
{
    int code = sql.empty() ? CVN_OK : c.Parse(sql);
    for (std::size_t i = 0; code == CVN_OK && i < binds.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        if (const auto* v = std::get_if<long long>(&binds[i]))
            code = c.Bind(n, v, 8, CVN_EXT_INTEGER);
        else if (const auto* d = std::get_if<double>(&binds[i]))
            code = c.Bind(n, d, 8, CVN_EXT_FLOAT);
        else
            code = c.Bind(n, std::get<std::string>(binds[i]).c_str(),
                          static_cast<int>(std::get<std::string>(binds[i]).size() + 1), CVN_EXT_STRING);
    }
    if (code == CVN_OK)
        code = c.Execute();
    std::string out;
    while (code == CVN_OK && (code = c.Fetch()) == CVN_OK) {
        std::string_view v;
        c.ColumnText(1, &v);
        out += (out.empty() ? "" : ";") + std::string(v);
    }
    return code != CVN_OK && code != CVN_NO_DATA ? "ERROR " + std::to_string(code) : out;
}

// A text column compared with a bound number compares numbers (1722 for a
// text that is none); with a bound text it compares texts.
TEST(Values, BoundNumbersCompareAsNumbers)
{
    CvnTestEnv env;
    const std::string path = env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK);
    const struct {
        const char* sql;
        std::vector<Bound> binds;
        const char* rows;
    } cases[] = {
        {"SELECT TABLE_NAME FROM TABS WHERE DEGREE = :1 ORDER BY 1", {1LL}, "EMP;REGIONS"},
        {"SELECT TABLE_NAME FROM TABS WHERE DEGREE > :1 ORDER BY 1", {4LL}, "JOBS;OBJ$"},
        {"SELECT TABLE_NAME FROM TABS WHERE :1 <= DEGREE ORDER BY 1", {8.0}, "JOBS;OBJ$"},
        {"SELECT T.TABLE_NAME FROM TABS T WHERE :1 <= T.DEGREE ORDER BY 1", {8.0}, "JOBS;OBJ$"},
        {"SELECT TABLE_NAME FROM TABS WHERE DEGREE = :1", {std::string("1")}, "REGIONS"},
        {"SELECT TABLE_NAME FROM TABS WHERE OWNER = :1 AND DEGREE >= :2", {std::string("SCOTT"), 2LL}, "DEPT"},
        {"SELECT TABLE_NAME FROM TABS WHERE N = :1 OR DEGREE = :1 ORDER BY 1", {10LL}, "JOBS"},
        {"SELECT COUNT(*) FROM BAD WHERE V = :1", {1LL}, "ERROR 1722"},
        {"SELECT COUNT(*) FROM BAD WHERE V = :1", {std::string("abc")}, "1"},
        {"SELECT COUNT(*) FROM TABS WHERE DEGREE + 0 = :1", {4LL}, "1"},
    };
    for (const auto& c : cases) {
        CVN_Cursor cursor;
        ASSERT_EQ(cursor.Open(logon), CVN_OK);
        EXPECT_EQ(BoundRows(cursor, c.sql, c.binds), c.rows) << c.sql;
    }
    // One cursor, the same text bound as a number and then as a text.
    CVN_Cursor cursor;
    ASSERT_EQ(cursor.Open(logon), CVN_OK);
    const std::string sql = "SELECT COUNT(*) FROM TABS WHERE DEGREE = :1";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(BoundRows(cursor, sql, {1LL}), "2");
        EXPECT_EQ(BoundRows(cursor, sql, {std::string("1")}), "1");
    }
    // One parse run again and again: each execution compares as its binds
    // are (numbers, texts, each mix), whatever the execution before bound.
    const std::string two = "SELECT COUNT(*) FROM TABS WHERE DEGREE = :1 OR DEGREE = :2";
    ASSERT_EQ(BoundRows(cursor, two, {1LL, 4LL}), "3");
    const struct {
        std::vector<Bound> binds;
        const char* rows;
    } runs[] = {
        {{std::string("1"), 4LL}, "2"},
        {{std::string("1"), std::string("4")}, "1"},
        {{1LL, std::string("4")}, "2"},
        {{1LL, 4LL}, "3"},
        {{std::string("1"), std::string("4")}, "1"},
        {{1LL, 4LL}, "3"},
    };
    for (const auto& r : runs)
        EXPECT_EQ(BoundRows(cursor, "", r.binds), r.rows);
    // A numeric column compared with a bound number keeps its index.
    CVN_Translation tr;
    std::string error;
    ASSERT_EQ(CVN_TranslateSql("SELECT OWNER FROM TABS WHERE N = :1", &tr, &error), CVN_OK) << error;
    ASSERT_EQ(tr.numeric_binds.size(), 1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    auto one = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); };
    sqlite3_create_function(db, "cvn_numchk", 1, SQLITE_UTF8, nullptr, one, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + CVN_NumericVariant(tr, {0})).c_str(), -1, &st, nullptr),
              SQLITE_OK);
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_NE(plan.find("USING INDEX TABS_N"), std::string::npos) << plan;
}

// A numeric column of a table the layer creates refuses a text that is no
// number, as the server does (1722 at INSERT, UPDATE, INSERT ... SELECT, a
// default, a column made numeric by MODIFY); nothing is stored. NULL and
// texts holding numbers are taken as numbers.
TEST(Values, NumberColumnsRefuseTextThatIsNoNumber)
{
    CvnTestEnv env;
    env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK);
    ASSERT_EQ(Exec(logon,
                   "CREATE TABLE NT (ID NUMBER, N NUMBER(8,2), I INTEGER, F FLOAT, D NUMBER DEFAULT 'k', "
                   "S VARCHAR2(10))"),
              CVN_OK);
    const char* rows[] = {"1, 1, 1, 1, 1", "2, 2.5, '12', ' 3.5', NULL", "3, NULL, NULL, NULL, NULL",
                          "4, '7', '+5', '.5', 0"};
    for (const char* row : rows)
        ASSERT_EQ(Exec(logon, std::string("INSERT INTO NT (ID, N, I, F, D) VALUES (") + row + ")"), CVN_OK) << row;
    EXPECT_EQ(Rows(logon, "SELECT ID, N, I, F FROM NT WHERE N = 7 OR I = 12 ORDER BY ID"), "2|2.5|12|3.5;4|7|5|0.5");
    ASSERT_EQ(Exec(logon, "UPDATE NT SET S = 'abc' WHERE ID = 1"), CVN_OK);
    ASSERT_EQ(Exec(logon, "CREATE TABLE TX (A VARCHAR2(10))"), CVN_OK);
    ASSERT_EQ(Exec(logon, "INSERT INTO TX VALUES ('x')"), CVN_OK);
    const char* refused[] = {
        "INSERT INTO NT (ID, N, D) VALUES (5, 'abc', 1)",
        "INSERT INTO NT (ID, I, D) VALUES (5, '1x', 1)",
        "INSERT INTO NT (ID, F, D) VALUES (5, '0x10', 1)",
        "INSERT INTO NT (ID) VALUES (5)",  // the default 'k'
        "UPDATE NT SET N = 'x1' WHERE ID = 1",
        "UPDATE NT SET I = S WHERE ID = 1",
        "INSERT INTO NT (ID, N, D) SELECT 6, A, 1 FROM TX",
        "ALTER TABLE TX ADD (Z NUMBER DEFAULT 'k')",
    };
    for (const char* sql : refused)
        EXPECT_EQ(Exec(logon, sql), 1722) << sql;
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*), SUM(ID), COUNT(N) FROM NT WHERE N IS NULL OR N IN (1, 2.5, 7)"), "4|10|3");
    // A column made numeric refuses text from then on; made text again, it
    // takes it.
    ASSERT_EQ(Exec(logon, "CREATE TABLE TM (A VARCHAR2(10))"), CVN_OK);
    ASSERT_EQ(Exec(logon, "ALTER TABLE TM MODIFY (A NUMBER)"), CVN_OK);
    EXPECT_EQ(Exec(logon, "INSERT INTO TM VALUES ('q')"), 1722);
    EXPECT_EQ(Exec(logon, "INSERT INTO TM VALUES ('42')"), CVN_OK);
    ASSERT_EQ(Exec(logon, "DELETE FROM TM"), CVN_OK);
    ASSERT_EQ(Exec(logon, "ALTER TABLE TM MODIFY (A VARCHAR2(10))"), CVN_OK);
    EXPECT_EQ(Exec(logon, "INSERT INTO TM VALUES ('q')"), CVN_OK);
    ASSERT_EQ(Exec(logon, "ALTER TABLE TX ADD (Y NUMBER DEFAULT '3')"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT A, Y FROM TX WHERE Y = 3"), "x|3");
}

// A table of a database made before numeric columns refused text (its
// definition lacks the refusal) may hold text in a NUMBER column: there a
// comparison with a number checks each row it reads (1722 for the text), a
// bound number included. In a table that refuses text, a bound comparison
// goes without the check; the check stays where the compared name could
// come from elsewhere (the older table in a join, a derived table).
TEST(Values, NumberColumnsOfOlderTablesKeepTheCheck)
{
    CvnTestEnv env;
    const std::string path = env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    {
        CVN_Logon logon;
        ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK);
        ASSERT_EQ(Exec(logon, "CREATE TABLE OLDT (ID NUMBER, N NUMBER)"), CVN_OK);
        ASSERT_EQ(Exec(logon, "CREATE TABLE NEWT (ID NUMBER, N NUMBER, S VARCHAR2(8))"), CVN_OK);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* older =
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_schema SET sql = replace(sql, 'CONSTRAINT \"cvn$number\" CHECK (+\"N\" < '''')', "
        "'') WHERE type = 'table' AND name LIKE '%OLDT';"
        "PRAGMA writable_schema = OFF;";
    ASSERT_EQ(sqlite3_exec(db, older, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // A text slipped past the refusal shows that NEWT's comparisons go
    // without the check (they find no row for it instead of failing).
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE '%NEWT'", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::string newt = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    const std::string slipped =
        "PRAGMA ignore_check_constraints = ON; INSERT INTO \"" + newt + "\" VALUES (9, 'zzz', 'x');";
    ASSERT_EQ(sqlite3_exec(db, slipped.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK);
    for (const char* row : {"1, 1", "2, 2.5", "3, NULL"}) {
        ASSERT_EQ(Exec(logon, std::string("INSERT INTO OLDT VALUES (") + row + ")"), CVN_OK) << row;
        ASSERT_EQ(Exec(logon, std::string("INSERT INTO NEWT VALUES (") + row + ", 'abc')"), CVN_OK) << row;
    }
    CVN_Cursor cursor;
    ASSERT_EQ(cursor.Open(logon), CVN_OK);
    const struct {
        const char* sql;
        std::vector<Bound> binds;
        const char* rows;  // before OLDT takes a text
        const char* rows_after;
    } cases[] = {
        {"SELECT ID FROM OLDT WHERE N < :1 ORDER BY ID", {3LL}, "1;2", "ERROR 1722"},
        {"SELECT ID FROM NEWT WHERE N < :1 ORDER BY ID", {3LL}, "1;2", "1;2"},
        {"SELECT ID FROM NEWT WHERE :1 = N", {2.5}, "2", "2"},
        {"SELECT COUNT(*) FROM OLDT WHERE N > :1", {0LL}, "2", "ERROR 1722"},
        {"SELECT NEWT.ID FROM NEWT, OLDT WHERE NEWT.ID = OLDT.ID AND OLDT.N = :1", {1LL}, "1", "ERROR 1722"},
        {"SELECT ID FROM (SELECT ID, S AS N FROM NEWT) WHERE N = :1", {1LL}, "ERROR 1722", "ERROR 1722"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoundRows(cursor, c.sql, c.binds), c.rows) << c.sql;
    ASSERT_EQ(Exec(logon, "INSERT INTO OLDT VALUES (4, 'abc')"), CVN_OK);
    EXPECT_EQ(Exec(logon, "INSERT INTO NEWT VALUES (4, 'abc', 'x')"), 1722);
    for (const auto& c : cases)
        EXPECT_EQ(BoundRows(cursor, c.sql, c.binds), c.rows_after) << c.sql;
}

// A MODIFY refused for one column changes none of them.
TEST(Values, RefusedModifyChangesNothing)
{
    CvnTestEnv env;
    env.MakeDatabase("values", ReadFile(std::string(ZE_TEST_DATA) + "/values.sql"));
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@values"), CVN_OK);
    EXPECT_EQ(Exec(logon, "ALTER TABLE EMP MODIFY (ENAME VARCHAR2(30) DEFAULT 'x', SAL NUMBER(5,2))"), 1440);
    EXPECT_EQ(Rows(logon,
                   "SELECT DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = "
                   "'ENAME'"),
              "10");
    EXPECT_EQ(Exec(logon, "ALTER TABLE EMP MODIFY (NOPE NUMBER)"), 904);
    EXPECT_EQ(Exec(logon, "ALTER TABLE NOPE MODIFY (A NUMBER)"), 942);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM EMP"), "2");  // the session goes on
}

TEST(Values, RefusesMalformedSavepointsAndConstraintNames)
{
    const char* bad[] = {"SAVEPOINT", "SAVEPOINT A B", "ROLLBACK TO", "ROLLBACK WORK TO SAVEPOINT",
                         "ALTER TABLE T ADD CONSTRAINT \"X'); DROP TABLE T; --\" CHECK (A > 0)"};
    for (const char* sql : bad) {
        CVN_Translation tr;
        std::string error;
        EXPECT_EQ(CVN_TranslateSql(sql, &tr, &error), CVN_INVALID_SQL) << sql;
    }
}

class LinkInTransaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.MakeDatabase("target",
                         "CREATE TABLE V$SESSION (SID NUMBER, STATUS VARCHAR2(8));\n"
                         "INSERT INTO V$SESSION VALUES (1, 'ACTIVE');",
                         "SYSTEM", "manager");
        repo = env.MakeDatabase("repo", "CREATE TABLE ZE_OBJECT (ZE_ID NUMBER);");
        std::string error;
        ASSERT_EQ(CVN_DefineLink(repo, "prod", "target", "system", "manager", &error), CVN_OK) << error;
    }
    CvnTestEnv env;
    std::string repo;
};

TEST_F(LinkInTransaction, ALinkOpensForTheFirstTimeInsideATransaction)
{
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    ASSERT_EQ(Exec(logon, "INSERT INTO ZE_OBJECT VALUES (1)"), CVN_OK);  // the repository transaction is open
    EXPECT_EQ(Rows(logon, "SELECT SID FROM V$SESSION@PROD WHERE STATUS = 'ACTIVE'"), "1");
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM ZE_OBJECT"), "1");  // the transaction went on
    ASSERT_EQ(logon.Rollback(), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM ZE_OBJECT"), "0");
}

TEST_F(LinkInTransaction, ALinkWhoseCredentialsFailIsNotAttached)
{
    ASSERT_EQ(chmod(CVN_KeyFilePath().c_str(), 0644), 0);  // the sealed password cannot be opened
    CVN_Logon logon;
    ASSERT_EQ(logon.LogOn("scott/tiger@repo"), CVN_OK);
    ASSERT_EQ(Exec(logon, "INSERT INTO ZE_OBJECT VALUES (1)"), CVN_OK);
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM V$SESSION@PROD"), "ERROR 2019");
    EXPECT_NE(logon.ErrorText(CVN_NO_SUCH_LINK).find("0600"), std::string::npos);  // its own reason
    // The target's tables are not reachable by their bare names either.
    EXPECT_EQ(Rows(logon, "SELECT COUNT(*) FROM PROD.V$SESSION"), "ERROR 942");
}

}  // namespace
