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
//  - open_cursors = 100 on every instance whose value differs and whose
//    analyst has not kept the current value (an "override" rule of the
//    instance, left by a rejected recommendation); the finding names the
//    parameter's own kind, so that the Review page can reject it;
//  - MINEXTENTS 2 and PCTINCREASE 10 for the tablespace USERS (each value
//    only when it differs);
//  - TOOLS as the default tablespace of the user HR, when TOOLS exists and
//    HR has another one;
//  - the index ORDERS_CUSTOMER_IX on OE.ORDERS (CUSTOMER_ID, ORDER_DATE)
//    when the schema OE and its table ORDERS were collected and no index of
//    ORDERS starts with those columns (a proposal whose name the schema has
//    already is reported by zeglue and skipped).
// Each recommendation is a finding with audit text that says why, which the
// analysis report shows. Objects the collection did not bring are left
// alone.

// Object kinds: 100 database, 200 instance, 219 the instance parameter
// open_cursors, 400 schema, 401 table, 408 index, 500 tablespace, 506
// database user. Collected values read here:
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
    ze_int_t schema = 0;
    ze_int_t table = 0;
    ze_int_t index = 0;
    ze_int_t n = 0;
    ze_int_t minextents = 0;
    ze_int_t pctincrease = 0;
    ze_int_t recom_minextents = 0;
    ze_int_t recom_pctincrease = 0;

    ADD_PACKAGE ('db', 'zeglue');
    ADD_PACKAGE ('common', 'zeglue');
    ADD_PACKAGE ('instance', 'zeglue');
    ADD_PACKAGE ('storage', 'zeglue');
    ADD_PACKAGE ('schema', 'zeglue');
    ENABLE_PACKAGE ('*');

    session = gl_master_id[0];
    database = db::integer ('SELECT IFNULL(MIN(ZE_ID), 0) FROM ZE_OBJECT WHERE ZE_TYPE = :1 AND ZE_PARENT = :2',
                            100, session);

    common::init ();
    common::audit_open (session);

    // The instances: open_cursors = 100 where the collected value differs
    // and no rejected recommendation kept the current one.
    instance = db::integer (next_instance, 200, database, 0);
    WHILE (instance > 0) {
        n = db::integer ('SELECT COUNT(*) FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2 '
                         'AND (ZE_VALUE IS NULL OR ZE_VALUE <> :3)',
                         instance, 'open_cursors', '100');
        IF (n > 0)
            n = 1 - db::integer ('SELECT COUNT(*) FROM ZE_USER_RULE WHERE ZE_OWNER_ID = :1 AND ZE_RULE_TYPE = :2 '
                                 'AND ZE_RULE_NAME = :3',
                                 instance, ZE_K_OBJ_IP_OPEN_CURSORS, 'override');
        IF (n > 0) {
            name = db::text ('SELECT ZE_NAME FROM ZE_OBJECT WHERE ZE_ID = :1', instance);
            text = db::text ('SELECT ZE_VALUE FROM ZE_INSTANCE_PARAMS WHERE ZE_INSTANCE = :1 AND ZE_NAME = :2',
                             instance, 'open_cursors');
            SPRINTF (text, 'The instance %1 allows %2 open cursors per session. The order entry of the demo '
                           'application keeps up to 70 cursors open in one session; 100 leaves room for them.',
                     name, text);
            SPRINTF (name, 'Change open_cursors to 100 on the instance %1', name);
            common::finding_start (instance, ZE_K_OBJ_IP_OPEN_CURSORS, 'open_cursors', name, true);
            common::audit_write (ZEAU_K_PARAGRAPH, text);
            common::audit_blank ();
            common::finding_end ();
            instance::param_recommend (instance, 'open_cursors', '100');
        }
        instance = db::integer (next_instance, 200, database, instance);
    }

    // The tablespace USERS: MINEXTENTS 2 and PCTINCREASE 10, each where the
    // collected default storage differs. Status 2064 (0x810): collected, to
    // be altered; changed flags 0x2: the default storage.
    tablespace = db::integer (child, 'USERS', 500, database);
    IF (tablespace > 0) {
        minextents = db::integer ('SELECT ZE_NUM_ATTR_05 FROM ZE_OBJECT WHERE ZE_ID = :1', tablespace);
        pctincrease = db::integer ('SELECT ZE_NUM_ATTR_07 FROM ZE_OBJECT WHERE ZE_ID = :1', tablespace);
        recom_minextents = -999;
        recom_pctincrease = -999;
        IF (minextents != 2) recom_minextents = 2;
        IF (pctincrease != 10) recom_pctincrease = 10;
        IF ((recom_minextents != -999) || (recom_pctincrease != -999)) {
            common::finding_start (tablespace, 500, 'default storage',
                                   'Change the default storage of USERS to MINEXTENTS 2, PCTINCREASE 10');
            SPRINTF (text, 'The tablespace USERS gives new segments MINEXTENTS %1 and PCTINCREASE %2. '
                           'Its tables grow steadily: two extents at creation and extents growing by 10 '
                           'percent keep the number of extents small without wasting space.',
                     minextents, pctincrease);
            common::audit_write (ZEAU_K_PARAGRAPH, text);
            common::audit_blank ();
            common::finding_end ();
            storage::tablespace_recommend (tablespace, 2064, 2, -999, -999, recom_pctincrease, recom_minextents,
                                           -999);
        }
    }

    // The user HR: TOOLS as its default tablespace, when TOOLS exists and
    // HR's collected default tablespace is another one.
    user = db::integer (child, 'HR', 506, database);
    tablespace = db::integer (child, 'TOOLS', 500, database);
    IF ((user > 0) && (tablespace > 0)) {
        n = db::integer ('SELECT COUNT(*) FROM ZE_OBJECT WHERE ZE_ID = :1 '
                         'AND (ZE_STR_ATTR_01 IS NULL OR ZE_STR_ATTR_01 <> :2)',
                         user, 'TOOLS');
        IF (n > 0) {
            common::finding_start (user, 506, 'default tablespace', 'Change the default tablespace of HR to TOOLS');
            common::audit_write (ZEAU_K_PARAGRAPH,
                                 'The user HR creates its objects in the tablespace USERS, which the application '
                                 "schemas share. TOOLS keeps HR's objects apart from theirs.");
            common::audit_blank ();
            common::finding_end ();
            storage::user_recommend (user, 2064, 2, 'TOOLS', '-999');
        }
    }

    // The table OE.ORDERS: an index on (CUSTOMER_ID, ORDER_DATE) unless one
    // of its indexes starts with those columns.
    schema = db::integer (child, 'OE', 400, database);
    IF (schema > 0) table = db::integer (child, 'ORDERS', 401, schema);
    IF (table > 0) {
        n = db::integer ('SELECT COUNT(*) FROM ZE_INDEX x, ZE_INDEX_COLUMN a, ZE_INDEX_COLUMN b '
                         'WHERE x.ZE_LSCHEMA = :1 AND x.ZE_TABLE_NAME = :2 '
                         'AND a.ZE_INDEX = x.ZE_INDEX AND a.ZE_POSITION = 1 AND a.ZE_COLUMN_NAME = :3 '
                         "AND b.ZE_INDEX = x.ZE_INDEX AND b.ZE_POSITION = 2 AND b.ZE_COLUMN_NAME = 'ORDER_DATE'",
                         schema, 'ORDERS', 'CUSTOMER_ID');
        IF (n == 0) {
            index = schema::index_propose (table, 'ORDERS_CUSTOMER_IX', 'CUSTOMER_ID', 'ORDER_DATE');
            IF (index > 0) {
                common::finding_start (index, 408, 'columns',
                                       'Create the index ORDERS_CUSTOMER_IX on OE.ORDERS (CUSTOMER_ID, ORDER_DATE)');
                common::audit_write (ZEAU_K_PARAGRAPH,
                                     'The orders of a customer are read by CUSTOMER_ID and listed by ORDER_DATE, '
                                     'but no index of OE.ORDERS starts with CUSTOMER_ID: every such query reads '
                                     'the whole table. An index on both columns finds the rows and returns them '
                                     'in order.');
                common::audit_blank ();
                common::finding_end ();
            }
        }
    }

    common::audit_close ();
    RETURN (success);
}
