// An example analysis for zetune's road on the demo setting. The knowledge
// base proper is not part of the suite; this small rule file shows what an
// analysis does with zeglue's writers, and gives the road's implementation
// step something to write. zetune runs the rule zetune_analysis when the
// caller names no bootstrap rules of their own (kb_rule_bootstrap_file).
//
// For the session being analysed (gl_master_id[0]) and its database, each
// recommendation compares with what the session collected and is made only
// where the target differs, so that once the administrator has applied the
// implementation files the next analysis finds nothing left to do:
//  - open_cursors raised on every instance whose statistics samples
//    measured the cursors open per session and whose setting leaves the
//    busiest session less than four times the cursors it had open (the
//    peak is that of a few samples, and sessions open cursors in bursts):
//    to four times the peak rounded up to a multiple of 50, at least 100;
//    never lowered (a rejected recommendation is kept by the session and
//    marks the same finding of the next analysis rejected); the finding
//    names the parameter's own kind. Instances
//    that the collection found to reach one running instance (the same
//    identity: database name and creation, start-up) are judged once, as
//    the instance reached directly (else the first), on the samples of all
//    of them, and the reason names the other ways; so one running instance
//    gets one recommendation and one parameter file. An instance whose
//    identity the collection did not record counts as one of its own;
//  - MINEXTENTS 2 and PCTINCREASE 10 for the tablespace USERS (each value
//    only when it differs), when one of its segments has grown past its
//    first extent;
//  - TOOLS as the default tablespace of the user HR, when TOOLS exists, HR
//    has another one and HR's segments there lie beside other schemas',
//    and HR has a quota there to carry over (the user file gives HR on
//    TOOLS the quota it has on its present default tablespace: without one
//    its next CREATE would fail on a server that enforces quotas);
//  - the indexes the workload asks for: its statements analysed, an index
//    <table>_<column>_IX on each column that an index on it would serve
//    (see below) in statements that run at least 10 times a day in all, on
//    a table of neither SYS nor SYSTEM that no index leads with and that
//    holds 1,000 rows or more as collected (a full read of a smaller one
//    costs a few blocks, less than the upkeep of an index; a table without
//    collected rows gives no evidence), followed by the column the most
//    frequent of those statements orders that table by (on the demo
//    OE.ORDERS (CUSTOMER_ID, ORDER_DATE) and OE.ORDER_ITEMS (PRODUCT_ID));
//    a name that the schema holds already (an index this run proposed, one
//    of the target, a table) gets a number before "_IX", the first free
//    one. A session without a workload gets none. Each goes where
//    schema::index_place puts it (ZEID_CvnIndex::Place): the tablespace
//    where its schema keeps its indexes (OE_INDEX for OE), else its
//    owner's default tablespace, else another, each only with room for it
//    and the owner's quota there, with an INITIAL sized from the table's
//    collected rows and the key's width; where none has room, the reason
//    says so (and warning 25020 is pending).
//
// A comparison that an index on its column serves: "=" (or IN) of the
// column against a value, in a WHERE or HAVING clause:
//  - of the column itself: a side that is an expression on the column
//    (ORDER_TOTAL + 0 = :1, CUST_EMAIL || '' = :1, the usual ways to
//    switch an index off) or a function of it (UPPER(CUST_EMAIL) = :1)
//    gives no lookup of that column;
//  - on a table occurrence that no FULL or NO_INDEX hint of its statement
//    part names (by its alias, else its table's name): the plan reads it
//    whole, whatever indexes it has;
//  - not against another column of the same row (MIN_PRICE = LIST_PRICE
//    is no join: neither side has a value to look up); a join of two table
//    occurrences counts for both of its columns;
//  - on a selective column: its values select at most 5 percent of the
//    rows, a value selecting rows / distinct values as collected (the
//    column statistics; its table's rows when every value is distinct):
//    one value wants 20 distinct values or more, an IN list of n values
//    20 times n; a column of a few values (ORDER_MODE: 2 values) is read
//    faster by a full scan, and a column without collected statistics
//    gives no evidence;
//  - under OR, only when every comparison that OR joins directly is served
//    too, and the comparisons of its table occurrence there (an OR chain,
//    IN lists) select at most 5 percent of the rows together (the sum of
//    values times rows a value): an OR returns the rows of all its
//    branches, and one branch no index serves, or branches that select
//    most of the table, read the whole table anyway. The same holds for a
//    comparison under AND beside such an OR in one statement part (the
//    analysis records a comparison's connective, AND 4 or OR 5, not how
//    the connectives nest: an AND beside an OR is taken as its branch);
//  - of the comparisons with a value that AND joins on one table
//    occurrence, only the one of the most distinct values (the lower
//    column id among equals): one index finds the rows and the others test
//    them. None of them when an index of the table (not one this run
//    proposed) already starts with one of them: the statement has its
//    index (CUST_LAST_NAME = :1 AND CUST_FIRST_NAME = :2 beside an index on
//    (CUST_LAST_NAME, CUST_FIRST_NAME), CUSTOMER_ID = :1 AND ORDER_ID = :2
//    beside the primary key on ORDER_ID). Nor one whose column such an
//    index holds after columns that the statement compares with "=" against
//    a value beside it (COUNTRY_ID = :1 AND CITY = :2 beside the index on
//    (COUNTRY_ID, CITY): the index covers the statement from its leading
//    column, whatever COUNTRY_ID's few values). A weaker column gets an
//    index only where it is the best of its own statements;
//  - a join's column (compared with another table occurrence's, no value)
//    only where its own table occurrence is not found: by a comparison with
//    a value that an index serves, or by an equi-join on the first column
//    of one of its table's indexes from an occurrence that is found itself
//    (so on, transitively). A table found by its own key (the lines of one
//    order, ORDER_ID = :1) reaches the joined table through that table's
//    index, and an index on its join column would not be read: in ORDERS O,
//    ORDER_ITEMS I, PRODUCTS P WHERE O.ORDER_ID = :1 AND I.ORDER_ID =
//    O.ORDER_ID AND P.PRODUCT_ID = I.PRODUCT_ID the order is read by its
//    key, its lines through ORDER_ITEMS_PK and each product through
//    PRODUCTS_PK, and ORDER_ITEMS (PRODUCT_ID) would serve nothing.
//    Otherwise the join's columns are judged each alone.
//  - not in a statement that reads a table of another database
//    (table@link): no index of this database serves it, and the analysis
//    leaves its request out by name.
// Frequencies are brought to one period, a day, before they are added:
// a request runs its frequency times per run of its transaction, the
// transaction its frequency times per run of its program, the program its
// frequency times per cycle, and a cycle is 1/24 day (HOUR), 1/3 day
// (SHIFT: three shifts around the clock), a day, 7 days (WEEK), 365.25/12
// days (MONTH), 365.25/4 days (QUARTER) or 365.25 days (YEAR). A program
// of a file without a cycle (NONE) is taken as a day's. A shared SQL
// area's executions add up since its instance started: they are spread
// over the days from that start-up (V$INSTANCE) to the reading, at least
// one day (118 executions in the 373 days since start-up: 0.3 a day); an
// area whose instance showed no start-up counts as a day's. A statement
// that both a workload file and a shared SQL area give (the same stored
// statement) counts once, at the larger of its two figures a day: the
// area measures the same runs the file describes. The reason gives the
// area's executions, its days and its figure, and for such a statement
// both figures and which one counted.
// Each recommendation is a finding that the analyst may reject on the
// Review Recommendations page (rejectable): the implementation files then
// leave it out. Each finding's audit text repeats it and gives
// the collected or measured figures it rests on, which the analysis report
// shows under it; a rule without such figures recommends nothing, and an
// analysis that recommends nothing says so and what it compared. Objects the collection did not bring are left
// alone.

// Object kinds, statuses, flags and cycles are written with the names
// common::init declares (ZE_K_OBJ_DATABASE, ZEOB_K_STATUS_INVALID,
// ZEID_K_PROPOSED, ZEWK_CYCLE_HOUR ...); statements that test them get
// them bound or written in by SPRINTF. Collected values read here:
// a tablespace's default MINEXTENTS (ZE_NUM_ATTR_05) and PCTINCREASE
// (ZE_NUM_ATTR_07), a user's default tablespace (ZE_STR_ATTR_01).
RULE zetune_analysis ()
{
    ze_char_t *child = 'SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND ZE_PARENT = :3';
    ze_char_t *next_instance =
        'SELECT IFNULL(MIN(ZE_ID), 0) FROM ZE_OBJECT WHERE ZE_TYPE = :1 AND ZE_PARENT = :2 AND ZE_ID > :3';
    ze_char_t *text = '';
    ze_char_t *name = '';
    ze_int_t session = 0;
    ze_int_t database = 0;
    ze_int_t instance = 0;
    ze_int_t tablespace = 0;
    ze_int_t user = 0;
    ze_int_t table = 0;
    ze_int_t index = 0;
    ze_int_t n = 0;
    ze_int_t minextents = 0;
    ze_int_t pctincrease = 0;
    ze_int_t recom_minextents = 0;
    ze_int_t recom_pctincrease = 0;
    ze_int_t stmt = 0;
    ze_int_t column = 0;
    ze_int_t part = 0;
    ze_char_t *order = '';
    ze_char_t *index_name = '';
    ze_char_t *owner = '';
    ze_char_t *setting = '';
    ze_char_t *others = '';
    ze_int_t peak = 0;
    ze_int_t allowed = 0;
    ze_int_t room = 0;
    ze_char_t *raised = '';
    ze_int_t samples = 0;
    ze_int_t segments = 0;
    ze_int_t extents = 0;
    ze_int_t grown = 0;
    ze_int_t most = 0;
    ze_int_t findings = 0;
    ze_int_t statements = 0;
    ze_int_t instances = 0;
    ze_int_t number = 0;
    // The other instance objects J of the database that reach the running
    // instance of the instance object I (the identity the collection
    // recorded, ZE_STR_ATTR_07), and whether one of them comes first: the
    // one reached directly (no link, ZE_STR_ATTR_01), then the lower id.
    // The database takes an empty text for NULL ('' included), so LENGTH
    // tells a recorded identity.
    ze_char_t *same_instance = '';
    ze_char_t *direct_i = "(CASE WHEN IFNULL(I.ZE_STR_ATTR_01, '-999') = '-999' THEN 1 ELSE 0 END)";
    ze_char_t *direct_j = "(CASE WHEN IFNULL(J.ZE_STR_ATTR_01, '-999') = '-999' THEN 1 ELSE 0 END)";
    ze_char_t *judged_before = '';
    ze_char_t *one_instance = '';
    ze_char_t *also_reached = '';
    ze_char_t *also = '';
    // The walks below read one row per step through an index (the MIN of
    // an indexed column past the last one), so that a workload of n
    // statements costs n steps, not n times the workload.
    // The session's statements, the valid requests' only, by id.
    ze_char_t *next_statement = '';
    // The columns that WHERE clauses compare with "=" (operator 1), by id.
    // A column belongs to one session's schemas, so only this session's
    // statements compare it; the loop skips those its statements do not
    // run (another session's).
    ze_char_t *next_column =
        'SELECT IFNULL((SELECT MIN(ZE_COLUMN) FROM ZE_SQL_WHERE_COLUMN WHERE ZE_OPERATOR = 1 '
        'AND ZE_COLUMN > :1), 0)';
    // A column worth an index: of a table (not a view) of neither SYS nor
    // SYSTEM of 1,000 rows or more as collected, led by no index of its
    // table.
    ze_char_t *indexable =
        'SELECT COUNT(*) FROM ZE_OBJECT K, ZE_OBJECT T, ZE_OBJECT S, ZE_TABLE Z WHERE K.ZE_ID = :1 '
        'AND T.ZE_ID = K.ZE_PARENT AND T.ZE_NUM_ATTR_01 = 1 AND S.ZE_ID = T.ZE_PARENT '
        'AND Z.ZE_TABLE = T.ZE_ID AND Z.ZE_CARD >= 1000 '
        "AND S.ZE_NAME NOT IN ('SYS', 'SYSTEM') AND NOT EXISTS (SELECT 1 FROM ZE_INDEX X, ZE_INDEX_COLUMN A "
        'WHERE X.ZE_LSCHEMA = S.ZE_ID AND X.ZE_TABLE_NAME = T.ZE_NAME AND A.ZE_INDEX = X.ZE_INDEX '
        'AND A.ZE_POSITION = 1 AND A.ZE_COLUMN_NAME = K.ZE_NAME)';
    // Whether the table's schema holds an object of the name already: an
    // index this run proposed, one the target has, or a table (one name
    // space).
    ze_char_t *proposed =
        'SELECT COUNT(*) FROM ZE_OBJECT T, ZE_OBJECT I WHERE T.ZE_ID = :1 '
        'AND I.ZE_PARENT = T.ZE_PARENT AND I.ZE_NAME = :2';
    // A where row W that an index on its column serves (see the top): "="
    // of the column itself (the walk records a column inside a function or
    // an expression as another operator) against a value, not another
    // column of the same table occurrence, on an occurrence no FULL or
    // NO_INDEX hint keeps from an index (flag 0x10); its values (one, or
    // an IN list's, ZE_CARTESIAN) selecting at most 5 percent of the rows:
    // 20 distinct values or more a value. Under AND or OR (retrieval
    // modes 4 and 5) only when no comparison of its statement part
    // directly under OR is another kind, and under OR only when the
    // comparisons of its table occurrence there select at most 5 percent
    // of the rows together. Among the comparisons of one table occurrence
    // with a value joined by AND, only the one of the most distinct values
    // (the lower column id among equals), and none when an index of the
    // table that this run did not propose (ZEID_K_PROPOSED) starts with one
    // of them, nor one whose column such an index holds after columns each
    // compared with "=" against a value beside it. A join's column only
    // where its table occurrence is not found: by such a comparison with a
    // value, or through an index whose first column it is joined on from
    // an occurrence that is found (found_from).
    ze_char_t *qualifies = '%1.ZE_OPERATOR = 1 AND NOT (%1.ZE_RHS_COLUMN <> 0 AND %1.ZE_RHS_CONTEXT = %1.ZE_CONTEXT) '
                           'AND (%1.ZE_FLAGS & 16) = 0 AND %1.ZE_CARDINALITY >= 20 * MAX(1, %1.ZE_CARTESIAN)';
    ze_char_t *qualifies_b = '';
    ze_char_t *qualifies_w = '';
    ze_char_t *found_from = '';
    ze_char_t *serves = '';
    // How often a request R of transaction X of program P runs a day (see
    // the top).
    ze_char_t *per_day = '';
    // The session's valid requests (:1) whose statements compare the
    // column (:2) in a way an index on it serves, with their transactions
    // and programs.
    ze_char_t *requests = '';
    // How often those requests run a day in all, whole times, read as text:
    // a busy workload's figure (and a table's rows, a column's distinct
    // values) passes what an integer of the rules holds.
    ze_char_t *column_frequency = '';
    ze_char_t *frequency = '';
    // The statement of those requests that runs most often a day.
    ze_char_t *most_frequent = '';
    // How many days a shared SQL area's executions cover: the time from
    // its instance's start-up to the reading, at least one day (its
    // program's ZE_NUM_ATTR_04 holds the seconds, -1 where the instance
    // showed no start-up, 0 for a program of a file); and how often a
    // request of program P runs in that time.
    ze_char_t *area_days = '(CASE WHEN P.ZE_NUM_ATTR_04 > 86400 THEN P.ZE_NUM_ATTR_04 / 86400.0 ELSE 1.0 END)';
    ze_char_t *runs = '(R.ZE_ABS_FREQ * X.ZE_NUM_ATTR_02 * P.ZE_NUM_ATTR_02)';
    // Per statement of those requests (its stored text, blanks and line
    // breaks apart and in capitals: a file's statement is stored laid out,
    // an area's as it ran; the empty text is written SUBSTR('x', 2), as the
    // database's dialect reads '' as NULL), S its first stored id, F how
    // often a day the workload files give it, A how often a day the shared
    // SQL areas ran it. One statement counts once, at the larger of the two.
    ze_char_t *statement_rates = '';
    ze_char_t *same_text = "(SELECT UPPER(REPLACE(REPLACE(REPLACE(REPLACE(Z.ZE_STATEMENT, ' ', SUBSTR('x', 2)), "
                           "char(10), SUBSTR('x', 2)), char(13), SUBSTR('x', 2)), char(9), SUBSTR('x', 2))) "
                           "FROM ZE_SQL Z WHERE Z.ZE_SQL_ID = R.ZE_SQL_ID)";
    // A figure a day as the reasons show it (the figure written in for
    // %1): whole where it is whole to one decimal, else to one decimal,
    // below 0.1 to three.
    ze_char_t *shown = '(CASE WHEN %1 < 0.1 THEN CAST(ROUND(%1, 3) AS TEXT) WHEN ROUND(%1, 1) = ROUND(%1) '
                       'THEN CAST(CAST(ROUND(%1) AS INTEGER) AS TEXT) ELSE CAST(ROUND(%1, 1) AS TEXT) END)';
    ze_char_t *shown_f = '';
    ze_char_t *shown_a = '';
    ze_char_t *shown_rate = '';
    // What the shared SQL areas count of the column's statements, per
    // area, and the statements both a file and an area give.
    ze_char_t *area_counts = '';
    ze_char_t *both_given = '';
    ze_char_t *counted = '';
    // Where a proposed index goes (schema::index_place), and the figures
    // its reason gives.
    ze_int_t placed = 0;
    ze_char_t *placed_in = '';
    ze_char_t *initial = '';
    ze_char_t *key_bytes = '';
    ze_char_t *schema_name = '';
    // The first statement part of a statement (:1) whose comparison of the
    // column (:2) an index serves, and the column's distinct values there.
    ze_char_t *served_part = '';
    ze_char_t *served_values = '';
    ze_char_t *rows = '';
    ze_char_t *values = '';

    ADD_PACKAGE ('db', 'zeglue');
    ADD_PACKAGE ('common', 'zeglue');
    ADD_PACKAGE ('instance', 'zeglue');
    ADD_PACKAGE ('storage', 'zeglue');
    ADD_PACKAGE ('schema', 'zeglue');
    ADD_PACKAGE ('sql', 'zeglue');
    ENABLE_PACKAGE ('*');
    common::init ();

    SPRINTF (same_instance, 'J.ZE_PARENT = I.ZE_PARENT AND J.ZE_TYPE = %1 AND J.ZE_ID <> I.ZE_ID '
                            'AND LENGTH(I.ZE_STR_ATTR_07) > 0 AND J.ZE_STR_ATTR_07 = I.ZE_STR_ATTR_07',
             ZE_K_OBJ_INSTANCE);
    SPRINTF (next_statement, 'SELECT IFNULL((SELECT MIN(R.ZE_SQL_ID) FROM ZE_REQUEST R, ZE_OBJECT O '
                             'WHERE R.ZE_TUNE = :1 AND R.ZE_SQL_ID > :2 AND O.ZE_ID = R.ZE_REQUEST '
                             'AND (O.ZE_STATUS & %1) = 0), 0)',
             ZEOB_K_STATUS_INVALID);
    SPRINTF (per_day, '(CASE P.ZE_NUM_ATTR_03 WHEN %1 THEN 7.0 WHEN %2 THEN 30.4375 WHEN %3 THEN 91.3125 '
                      'WHEN %4 THEN 365.25 ELSE 1.0 END)',
             ZEWK_CYCLE_WEEK, ZEWK_CYCLE_MONTH, ZEWK_CYCLE_QUARTER, ZEWK_CYCLE_YEAR);
    SPRINTF (per_day, 'R.ZE_ABS_FREQ * X.ZE_NUM_ATTR_02 * P.ZE_NUM_ATTR_02 '
                      '* (CASE P.ZE_NUM_ATTR_03 WHEN %1 THEN 24.0 WHEN %2 THEN 3.0 ELSE 1.0 END) / %3',
             ZEWK_CYCLE_HOUR, ZEWK_CYCLE_SHIFT, per_day);
    SPRINTF (qualifies_b, qualifies, 'B');
    SPRINTF (qualifies_w, qualifies, 'W');
    // The table occurrences (contexts) of W's statement part that are
    // found, from those with a comparison with a value an index serves, on
    // through each equi-join (AND'ed or alone) whose column on the next
    // occurrence leads an index of its table that this run did not propose.
    SPRINTF (found_from, 'WITH RECURSIVE F(C) AS (SELECT B.ZE_CONTEXT FROM ZE_SQL_WHERE_COLUMN B '
                         'WHERE B.ZE_SQL_ID = W.ZE_SQL_ID AND B.ZE_EXPRESSION = W.ZE_EXPRESSION AND B.ZE_RETR_MODE = 4 '
                         'AND B.ZE_RHS_COLUMN = 0 AND %1 UNION SELECT J.ZE_CONTEXT FROM F, ZE_SQL_WHERE_COLUMN J, '
                         'ZE_OBJECT K, ZE_OBJECT T, ZE_INDEX X, ZE_INDEX_COLUMN A WHERE J.ZE_SQL_ID = W.ZE_SQL_ID '
                         'AND J.ZE_EXPRESSION = W.ZE_EXPRESSION AND J.ZE_RHS_CONTEXT = F.C AND J.ZE_CONTEXT <> F.C '
                         'AND J.ZE_OPERATOR = 1 AND J.ZE_RETR_MODE IN (2, 4) AND (J.ZE_FLAGS & 16) = 0 '
                         'AND K.ZE_ID = J.ZE_COLUMN AND T.ZE_ID = K.ZE_PARENT AND X.ZE_LSCHEMA = T.ZE_PARENT '
                         'AND X.ZE_TABLE_NAME = T.ZE_NAME AND (X.ZE_FLAGS & %2) = 0 AND A.ZE_INDEX = X.ZE_INDEX '
                         'AND A.ZE_POSITION = 1 AND A.ZE_COLUMN_NAME = K.ZE_NAME) SELECT 1 FROM F WHERE F.C = W.ZE_CONTEXT',
             qualifies_b, ZEID_K_PROPOSED);
    SPRINTF (serves, '%3 AND (W.ZE_RETR_MODE <> 5 OR W.ZE_RHS_COLUMN <> 0 OR (SELECT SUM(MAX(1, B.ZE_CARTESIAN) * 1.0 '
                     '/ B.ZE_CARDINALITY) FROM ZE_SQL_WHERE_COLUMN B WHERE B.ZE_SQL_ID = W.ZE_SQL_ID '
                     'AND B.ZE_EXPRESSION = W.ZE_EXPRESSION AND B.ZE_CONTEXT = W.ZE_CONTEXT AND B.ZE_RETR_MODE = 5 '
                     'AND B.ZE_RHS_COLUMN = 0 AND B.ZE_CARDINALITY > 0) * 20 <= 1.000001) '
                     'AND (W.ZE_RETR_MODE NOT IN (4, 5) OR NOT EXISTS (SELECT 1 '
                     'FROM ZE_SQL_WHERE_COLUMN B WHERE B.ZE_SQL_ID = W.ZE_SQL_ID AND B.ZE_EXPRESSION = W.ZE_EXPRESSION '
                     'AND B.ZE_RETR_MODE = 5 AND B.ZE_COLUMN > 0 AND NOT (%1))) '
                     'AND (W.ZE_RETR_MODE <> 4 OR W.ZE_RHS_COLUMN <> 0 OR (NOT EXISTS (SELECT 1 '
                     'FROM ZE_SQL_WHERE_COLUMN B WHERE B.ZE_SQL_ID = W.ZE_SQL_ID AND B.ZE_EXPRESSION = W.ZE_EXPRESSION '
                     'AND B.ZE_CONTEXT = W.ZE_CONTEXT AND B.ZE_RETR_MODE = 4 AND B.ZE_RHS_COLUMN = 0 AND %1 '
                     'AND B.ZE_COLUMN <> W.ZE_COLUMN AND (B.ZE_CARDINALITY > W.ZE_CARDINALITY '
                     'OR (B.ZE_CARDINALITY = W.ZE_CARDINALITY AND B.ZE_COLUMN < W.ZE_COLUMN) '
                     'OR EXISTS (SELECT 1 FROM ZE_OBJECT K, ZE_OBJECT T, ZE_INDEX X, ZE_INDEX_COLUMN A '
                     'WHERE K.ZE_ID = B.ZE_COLUMN AND T.ZE_ID = K.ZE_PARENT AND X.ZE_LSCHEMA = T.ZE_PARENT '
                     'AND X.ZE_TABLE_NAME = T.ZE_NAME AND (X.ZE_FLAGS & %2) = 0 AND A.ZE_INDEX = X.ZE_INDEX '
                     'AND A.ZE_POSITION = 1 AND A.ZE_COLUMN_NAME = K.ZE_NAME))) '
                     'AND NOT EXISTS (SELECT 1 FROM ZE_OBJECT K, ZE_OBJECT T, ZE_INDEX X, ZE_INDEX_COLUMN A '
                     'WHERE K.ZE_ID = W.ZE_COLUMN AND T.ZE_ID = K.ZE_PARENT AND X.ZE_LSCHEMA = T.ZE_PARENT '
                     'AND X.ZE_TABLE_NAME = T.ZE_NAME AND (X.ZE_FLAGS & %2) = 0 AND A.ZE_INDEX = X.ZE_INDEX '
                     'AND A.ZE_COLUMN_NAME = K.ZE_NAME AND A.ZE_POSITION > 1 AND NOT EXISTS (SELECT 1 '
                     'FROM ZE_INDEX_COLUMN E WHERE E.ZE_INDEX = X.ZE_INDEX AND E.ZE_POSITION < A.ZE_POSITION '
                     'AND NOT EXISTS (SELECT 1 FROM ZE_SQL_WHERE_COLUMN B, ZE_OBJECT L WHERE B.ZE_SQL_ID = W.ZE_SQL_ID '
                     'AND B.ZE_EXPRESSION = W.ZE_EXPRESSION AND B.ZE_CONTEXT = W.ZE_CONTEXT AND B.ZE_RETR_MODE = 4 '
                     'AND B.ZE_RHS_COLUMN = 0 AND B.ZE_OPERATOR = 1 AND L.ZE_ID = B.ZE_COLUMN '
                     'AND L.ZE_NAME = E.ZE_COLUMN_NAME))))) '
                     'AND (W.ZE_RHS_COLUMN = 0 OR NOT EXISTS (%4))',
             qualifies_b, ZEID_K_PROPOSED, qualifies_w, found_from);
    SPRINTF (requests, 'FROM ZE_REQUEST R, ZE_OBJECT Q, ZE_OBJECT X, ZE_OBJECT P WHERE R.ZE_TUNE = :1 '
                       'AND Q.ZE_ID = R.ZE_REQUEST AND (Q.ZE_STATUS & %2) = 0 AND X.ZE_ID = Q.ZE_PARENT '
                       'AND P.ZE_ID = X.ZE_PARENT AND R.ZE_SQL_ID IN (SELECT W.ZE_SQL_ID FROM ZE_SQL_WHERE_COLUMN W '
                       'WHERE W.ZE_COLUMN = :2 AND %1)',
             serves, ZEOB_K_STATUS_INVALID);
    SPRINTF (statement_rates, 'SELECT MIN(R.ZE_SQL_ID) S, SUM(CASE WHEN P.ZE_NUM_ATTR_04 = 0 THEN %1 ELSE 0 END) F, '
                              'SUM(CASE WHEN P.ZE_NUM_ATTR_04 <> 0 THEN %2 / %3 ELSE 0 END) A %4 GROUP BY %5',
             per_day, runs, area_days, requests, same_text);
    SPRINTF (column_frequency, 'SELECT IFNULL(CAST(SUM(MAX(F, A)) AS INTEGER), 0) FROM (%1)', statement_rates);
    SPRINTF (most_frequent, 'SELECT IFNULL(MIN(S), 0) FROM (%1) G WHERE MAX(F, A) = (SELECT MAX(MAX(F, A)) FROM (%1) H)',
             statement_rates);
    SPRINTF (shown_f, shown, 'F');
    SPRINTF (shown_a, shown, 'A');
    SPRINTF (text, '(SUM(%1) / %2)', runs, area_days);
    SPRINTF (shown_rate, shown, text);
    SPRINTF (area_counts, "SELECT IFNULL(GROUP_CONCAT(T, ' '), '') FROM (SELECT CASE WHEN P.ZE_NUM_ATTR_04 > 0 "
                          "THEN 'The shared SQL area of ' || (SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = P.ZE_PARENT) "
                          "|| ' counts ' || CAST(SUM(%1) AS INTEGER) || ' executions in the ' || CASE WHEN %2 < 1.5 THEN 'day' "
                          "ELSE CAST(ROUND(%2) AS INTEGER) || ' days' END || ' since start-up: ' || %3 || ' a day.' ELSE 'The shared SQL area of ' || "
                          "(SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = P.ZE_PARENT) || ' counts ' || "
                          "CAST(SUM(%1) AS INTEGER) || ' executions since a start-up its instance did not show: "
                          "taken as one day''s.' END T %4 AND P.ZE_NUM_ATTR_04 <> 0 GROUP BY P.ZE_ID ORDER BY P.ZE_ID)",
             runs, area_days, shown_rate, requests);
    SPRINTF (both_given, "SELECT IFNULL(GROUP_CONCAT(T, '; '), '') FROM (SELECT CASE WHEN F >= A THEN 'the file''s ' "
                         "|| %1 || ' (the area''s ' || %2 || ')' ELSE 'the area''s ' || %2 || ' (the file''s ' || %1 "
                         "|| ')' END T FROM (%3) WHERE F > 0 AND A > 0 ORDER BY S)",
             shown_f, shown_a, statement_rates);
    SPRINTF (served_part, 'SELECT IFNULL(MIN(W.ZE_EXPRESSION), 0) FROM ZE_SQL_WHERE_COLUMN W WHERE W.ZE_SQL_ID = :1 '
                          'AND W.ZE_COLUMN = :2 AND %1',
             serves);
    SPRINTF (served_values, 'SELECT IFNULL(CAST(MIN(W.ZE_CARDINALITY) AS INTEGER), 0) FROM ZE_SQL_WHERE_COLUMN W '
                            'WHERE W.ZE_SQL_ID = :1 AND W.ZE_COLUMN = :2 AND %1',
             serves);

    SPRINTF (judged_before, 'SELECT COUNT(*) FROM ZE_OBJECT I, ZE_OBJECT J WHERE I.ZE_ID = :1 AND %1 '
                            'AND (%3 > %2 OR (%3 = %2 AND J.ZE_ID < I.ZE_ID))',
             same_instance, direct_i, direct_j);
    // The instance objects of one running instance: I and the others.
    SPRINTF (one_instance, '(SELECT :1 UNION SELECT J.ZE_ID FROM ZE_OBJECT I, ZE_OBJECT J WHERE I.ZE_ID = :1 AND %1)',
             same_instance);
    SPRINTF (also_reached, "SELECT IFNULL(GROUP_CONCAT(N, ', '), '') FROM (SELECT J.ZE_NAME N FROM ZE_OBJECT I, "
                           'ZE_OBJECT J WHERE I.ZE_ID = :1 AND %1 ORDER BY J.ZE_ID)',
             same_instance);

    session = gl_master_id[0];
    database = db::integer ('SELECT IFNULL(MIN(ZE_ID), 0) FROM ZE_OBJECT WHERE ZE_TYPE = :1 AND ZE_PARENT = :2',
                            ZE_K_OBJ_DATABASE, session);

    common::audit_open (session);

    // The instances: open_cursors raised where a statistics sample measured
    // the cursors open per session (without a measurement there is nothing
    // to rest the change on), the collected setting is a number below four
    // times the peak.
    // An instance object that reaches the running instance of one judged
    // before it is left to that one.
    instance = db::integer (next_instance, ZE_K_OBJ_INSTANCE, database, 0);
    WHILE (instance > 0) {
        IF (db::integer (judged_before, instance) == 0) {
            instances = instances + 1;
            SPRINTF (text, 'SELECT COUNT(ZE_MAX_OPEN_CURSORS) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE IN %1 '
                           'AND ZE_MAX_OPEN_CURSORS >= 0',
                     one_instance);
            samples = db::integer (text, instance);
            SPRINTF (text, 'SELECT IFNULL(MAX(ZE_MAX_OPEN_CURSORS), 0) FROM ZE_INSTANCE_STATS WHERE ZE_INSTANCE IN %1',
                     one_instance);
            peak = db::integer (text, instance);
            allowed = db::integer ('SELECT IFNULL(MIN(CASE WHEN CAST(CAST(ZE_VALUE AS INTEGER) AS TEXT) = ZE_VALUE '
                                   'THEN CAST(ZE_VALUE AS INTEGER) END), -1) FROM ZE_INSTANCE_PARAMS '
                                   'WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2',
                                   instance, 'open_cursors');
            room = peak * 4;
            n = 0;
            IF (samples > 0)
                IF (allowed >= 0)
                    IF (allowed < room) n = 1;
            IF (n > 0) {
                name = db::text ('SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = :1', instance);
                raised = db::text ('SELECT MAX(100, CAST((4 * :1 + 49) / 50 AS INTEGER) * 50)', peak);
                SPRINTF (text, 'The instance %1 allows %2 open cursors per session (open_cursors as collected); '
                               'the busiest session of its statistics samples had %3 cursors open (the peak of '
                               '"opened cursors current"), more than a quarter of what it allows. %4 gives the '
                               'busiest sessions room for four times as many.',
                         name, allowed, peak, raised);
                also = db::text (also_reached, instance);
                IF (also)
                    SPRINTF (text, '%1 The instance %2 reaches the same running instance as %3 (the database and '
                                   'start-up the collection read through both): one recommendation for both.',
                             text, also, name);
                SPRINTF (name, 'Change open_cursors to %2 on the instance %1', name, raised);
                common::finding_start (instance, ZE_K_OBJ_IP_OPEN_CURSORS, 'open_cursors', name, true);
                common::audit_write (ZEAU_K_BULLET, name);
                common::audit_write (ZEAU_K_PARAGRAPH, text);
                common::audit_blank ();
                common::finding_end ();
                instance::param_recommend (instance, 'open_cursors', raised);
                findings = findings + 1;
            }
        }
        instance = db::integer (next_instance, ZE_K_OBJ_INSTANCE, database, instance);
    }

    // The tablespace USERS: MINEXTENTS 2 and PCTINCREASE 10, each where the
    // collected default storage differs, when its collected segments
    // (type 501, extents in ZE_NUM_ATTR_04) show growth: one of them past
    // its first extent. Status 2064 (0x810): collected, to be altered;
    // changed flags 0x2: the default storage.
    tablespace = db::integer (child, 'USERS', ZE_K_OBJ_TABLESPACE, database);
    grown = 0;
    IF (tablespace > 0)
        grown = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 '
                             'AND ZE_NUM_ATTR_04 > 1',
                             tablespace, ZE_K_OBJ_SEGMENT);
    IF (grown > 0) {
        minextents = db::integer ('SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = :1', tablespace);
        pctincrease = db::integer ('SELECT ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_ID = :1', tablespace);
        recom_minextents = -999;
        recom_pctincrease = -999;
        IF (minextents != 2) recom_minextents = 2;
        IF (pctincrease != 10) recom_pctincrease = 10;
        IF ((recom_minextents != -999) || (recom_pctincrease != -999)) {
            segments = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2',
                                    tablespace, ZE_K_OBJ_SEGMENT);
            extents = db::integer ('SELECT IFNULL(SUM(ZE_NUM_ATTR_04), 0) FROM ZE_OBJECT WHERE ZE_PARENT = :1 '
                                   'AND ZE_TYPE = :2 AND ZE_NUM_ATTR_04 > 0',
                                   tablespace, ZE_K_OBJ_SEGMENT);
            most = db::integer ('SELECT IFNULL(MAX(ZE_NUM_ATTR_04), 0) FROM ZE_OBJECT WHERE ZE_PARENT = :1 '
                                'AND ZE_TYPE = :2',
                                tablespace, ZE_K_OBJ_SEGMENT);
            name = 'Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10';
            common::finding_start (tablespace, ZE_K_OBJ_TABLESPACE, 'default storage', name, true);
            common::audit_write (ZEAU_K_BULLET, name);
            SPRINTF (text, 'The tablespace USERS holds %1 segments with %2 extents collected; %3 of them have grown past '
                           'their first extent, the largest to %4 extents. ',
                     segments, extents, grown, most);
            // What the present values do, then what the proposed ones do.
            IF (minextents == 1) {
                setting = 'one extent';
            } ELSE {
                SPRINTF (setting, '%1 extents', minextents);
            }
            IF (pctincrease == 0) {
                SPRINTF (text, '%1USERS now gives new segments MINEXTENTS %2 and PCTINCREASE 0: %3 at creation, '
                               'and every further extent as large as the one before, however much the segment '
                               'grows. ',
                         text, minextents, setting);
            } ELSE {
                SPRINTF (text, '%1USERS now gives new segments MINEXTENTS %2 and PCTINCREASE %3: %4 at creation, '
                               'and every further extent %3 percent larger than the one before, so that a growing '
                               'segment takes ever larger extents. ',
                         text, minextents, pctincrease, setting);
            }
            SPRINTF (text, '%1MINEXTENTS 2 and PCTINCREASE 10 give two extents at creation and every further extent '
                           '10 percent larger than the one before: the number of extents stays small without '
                           'wasting space.',
                     text);
            common::audit_write (ZEAU_K_PARAGRAPH, text);
            common::audit_blank ();
            common::finding_end ();
            storage::tablespace_recommend (tablespace, 2064, 2, -999, -999, recom_pctincrease, recom_minextents,
                                           -999);
            findings = findings + 1;
        }
    }

    // The user HR: TOOLS as its default tablespace, when TOOLS exists, HR's
    // collected default tablespace is another one, and the collected
    // segments show HR's objects there beside other schemas' (a segment's
    // owner in ZE_STR_ATTR_02).
    user = db::integer (child, 'HR', ZE_K_OBJ_DB_USER, database);
    tablespace = db::integer (child, 'TOOLS', ZE_K_OBJ_TABLESPACE, database);
    IF ((user > 0) && (tablespace > 0)) {
        n = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = :1 '
                         'AND (ZE_STR_ATTR_01 IS NULL OR ZE_STR_ATTR_01 <> :2)',
                         user, 'TOOLS');
        setting = db::text ('SELECT ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = :1', user);
        tablespace = db::integer (child, setting, ZE_K_OBJ_TABLESPACE, database);
        segments = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :3 '
                                'AND ZE_STR_ATTR_02 = :2',
                                tablespace, 'HR', ZE_K_OBJ_SEGMENT);
        others = db::text ("SELECT GROUP_CONCAT(O, ', ') FROM (SELECT DISTINCT ZE_STR_ATTR_02 O FROM ZE_OBJECT "
                           'WHERE ZE_PARENT = :1 AND ZE_TYPE = :3 AND ZE_STR_ATTR_02 <> :2 ORDER BY 1)',
                           tablespace, 'HR', ZE_K_OBJ_SEGMENT);
        grown = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :3 '
                             'AND ZE_STR_ATTR_02 <> :2',
                             tablespace, 'HR', ZE_K_OBJ_SEGMENT);
        IF ((segments == 0) || (grown == 0)) n = 0;
        // A quota of HR to carry over to TOOLS (type 507: a user's quota,
        // named by its tablespace), or one it has there already.
        SPRINTF (text, 'SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = %1 '
                       'AND ZE_NAME IN (:2, :3)',
                 ZE_K_OBJ_DB_USER_QUOTA);
        IF (db::integer (text, user, setting, 'TOOLS') == 0)
            n = 0;
        IF (n > 0) {
            name = 'Change the default tablespace of HR to TOOLS';
            common::finding_start (user, ZE_K_OBJ_DB_USER, 'default tablespace', name, true);
            common::audit_write (ZEAU_K_BULLET, name);
            SPRINTF (text, 'The user HR creates its objects in the tablespace %1, which holds %2 segments of HR '
                           'beside %3 of other schemas (%4). ' "TOOLS keeps HR's objects apart from theirs; HR "
                           'takes the quota it has on %1 there.',
                     setting, segments, grown, others);
            common::audit_write (ZEAU_K_PARAGRAPH, text);
            common::audit_blank ();
            common::finding_end ();
            storage::user_recommend (user, 2064, 2, 'TOOLS', '-999');
            findings = findings + 1;
        }
    }

    // The workload's indexes. Every statement of the session's requests
    // (the invalid ones apart) is analysed first. Then each column that a
    // WHERE clause of those statements compares with "=" (operator 1) in a
    // way an index on it serves, whose table is an application's (not SYS's
    // or SYSTEM's) and has no index that begins with it, and whose
    // statements run at least 10 times a day in all (the requests'
    // absolute frequencies brought to a day and summed), gets an index
    // <table>_<column>_IX: on the column, then on the first ORDER BY column
    // of that table in the most frequent statement part comparing it.
    stmt = db::integer (next_statement, session, 0);
    WHILE (stmt > 0) {
        statements = statements + 1;
        n = sql::analyze (stmt);
        stmt = db::integer (next_statement, session, stmt);
    }
    column = db::integer (next_column, 0);
    WHILE (column > 0) {
        frequency = db::text (column_frequency, session, column);
        n = db::integer ('SELECT CAST(:1 AS INTEGER) >= 10', frequency);
        IF (n > 0)
            IF (db::integer (indexable, column) == 0) n = 0;
        IF (n > 0) {
            table = db::integer ('SELECT ZE_PARENT FROM ZE_OBJECT WHERE ZE_ID = :1', column);
            name = db::text ('SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = :1', column);
            stmt = db::integer (most_frequent, session, column);
            part = db::integer (served_part, stmt, column);
            values = db::text (served_values, stmt, column);
            rows = db::text ('SELECT IFNULL((SELECT CAST(ZE_CARD AS INTEGER) FROM ZE_TABLE WHERE ZE_TABLE = :1), 0)',
                             table);
            order = db::text ('SELECT K.ZE_NAME FROM ZE_SQL_ORDER_BY_COLUMN O, ZE_OBJECT K, ZE_OBJECT C '
                              'WHERE O.ZE_SQL_ID = :1 AND O.ZE_EXPRESSION = :2 AND K.ZE_ID = O.ZE_COLUMN '
                              'AND C.ZE_ID = :3 AND K.ZE_PARENT = C.ZE_PARENT AND K.ZE_ID <> C.ZE_ID '
                              'ORDER BY O.ZE_POSITION',
                              stmt, part, column);
            index_name = db::text ("SELECT SUBSTR(T.ZE_NAME || '_' || K.ZE_NAME, 1, 27) || '_IX' "
                                   'FROM ZE_OBJECT K, ZE_OBJECT T WHERE K.ZE_ID = :1 AND T.ZE_ID = K.ZE_PARENT',
                                   column);
            // Two names cut to 27 characters may be one: a number before
            // the suffix keeps each proposal of the run apart.
            number = 1;
            WHILE (db::integer (proposed, table, index_name) > 0) {
                number = number + 1;
                index_name = db::text ("SELECT SUBSTR(T.ZE_NAME || '_' || K.ZE_NAME, 1, 26 - LENGTH(:2)) || '_' "
                                       "|| :2 || '_IX' FROM ZE_OBJECT K, ZE_OBJECT T WHERE K.ZE_ID = :1 "
                                       'AND T.ZE_ID = K.ZE_PARENT',
                                       column, number);
            }
            owner = db::text ("SELECT S.ZE_NAME || '.' || T.ZE_NAME FROM ZE_OBJECT T, ZE_OBJECT S "
                              'WHERE T.ZE_ID = :1 AND S.ZE_ID = T.ZE_PARENT',
                              table);
            IF (order) {
                index = schema::index_propose (table, index_name, name, order);
                SPRINTF (text, 'Create the index %1 on %2 (%3, %4)', index_name, owner, name, order);
            } ELSE {
                index = schema::index_propose (table, index_name, name);
                SPRINTF (text, 'Create the index %1 on %2 (%3)', index_name, owner, name);
            }
            IF (index > 0) {
                placed = schema::index_place (index);
                common::finding_start (index, ZE_K_OBJ_INDEX, 'columns', text, true);
                common::audit_write (ZEAU_K_BULLET, text);
                SPRINTF (text, 'The workload compares %1 of %2 with "=" in statements that run %3 times a day, '
                               'but no index of %2 starts with %1 or with another column of 20 distinct values or '
                               'more that those statements compare with "=" beside it. %1 holds %4 distinct values '
                               'in %5 rows: an index on %1 finds the few rows of one value.',
                         name, owner, frequency, values, rows);
                IF (order)
                    SPRINTF (text, '%1 The most frequent of those statements orders the rows by %2: the index '
                                   'returns them in that order.', text, order);
                counted = db::text (area_counts, session, column);
                IF (counted)
                    SPRINTF (text, '%1 %2', text, counted);
                counted = db::text (both_given, session, column);
                IF (counted)
                    SPRINTF (text, '%1 A statement that both a workload file and a shared SQL area give counts once, '
                                   'at the larger of its two figures a day: %2.', text, counted);
                // Where it goes, and how large it starts.
                schema_name = db::text ('SELECT S.ZE_NAME FROM ZE_OBJECT T, ZE_OBJECT S WHERE T.ZE_ID = :1 '
                                        'AND S.ZE_ID = T.ZE_PARENT', table);
                placed_in = db::text ('SELECT ZE_STR_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = :1', index);
                initial = db::text ('SELECT IFNULL(CAST(S.ZE_NUM_ATTR_06 / 1024 AS INTEGER), 0) FROM ZE_INDEX X, '
                                    'ZE_OBJECT S WHERE X.ZE_INDEX = :1 AND S.ZE_ID = X.ZE_NUM_06', index);
                key_bytes = db::text ('SELECT IFNULL(SUM(MAX(K.ZE_NUM_ATTR_04, 1) + 1), 0) FROM ZE_INDEX_COLUMN C, '
                                      'ZE_OBJECT K WHERE C.ZE_INDEX = :1 AND K.ZE_PARENT = :2 AND K.ZE_TYPE = :3 '
                                      'AND K.ZE_NAME = C.ZE_COLUMN_NAME',
                                      index, table, ZE_K_OBJ_COLUMN);
                IF (placed == ZEID_PLACED_INDEXES)
                    SPRINTF (text, '%1 It goes into the tablespace %2, where %3 keeps its indexes and which has room '
                                   'for it and a quota of %3 to hold it', text, placed_in, schema_name);
                IF (placed == ZEID_PLACED_DEFAULT)
                    SPRINTF (text, '%1 It goes into the tablespace %2, the default tablespace of %3 (which keeps no '
                                   'tablespace with room for indexes apart), which has room for it and a quota of %3 '
                                   'to hold it', text, placed_in, schema_name);
                IF (placed == ZEID_PLACED_ROOM)
                    SPRINTF (text, '%1 It goes into the tablespace %2, which has room for it and a quota of %3 to '
                                   'hold it (where %3 keeps its indexes and its default tablespace have not)',
                             text, placed_in, schema_name);
                IF (placed == ZEID_PLACED_NONE) {
                    SPRINTF (text, '%1 No tablespace where %2 may create it has room for it (the free space and '
                                   'the quotas of %2 as collected): the script creates it in the default tablespace '
                                   'of %2; make room there before running it.', text, schema_name);
                } ELSE {
                    SPRINTF (text, '%1, with INITIAL %2K for the %3 rows of %4 with a key of %5 bytes each.', text,
                             initial, rows, owner, key_bytes);
                }
                common::audit_write (ZEAU_K_PARAGRAPH, text);
                common::audit_blank ();
                common::finding_end ();
                findings = findings + 1;
            }
        }
        column = db::integer (next_column, column);
    }

    // A converged analysis says so, with what it compared.
    IF (findings == 0) {
        SPRINTF (text, 'No recommendations: the open_cursors parameter of the instances (%1), the default '
                       'storage of USERS, the default tablespace of HR and the statements of the workload (%2) '
                       'already match what this analysis recommends, or give no evidence for a change.',
                 instances, statements);
        common::audit_write (ZEAU_K_PARAGRAPH, text);
        common::audit_blank ();
    }

    common::audit_close ();
    RETURN (success);
}
