// An example analysis for zetune's road on the demo setting. The knowledge
// base proper is not part of the suite; this small rule file shows what an
// analysis does with zeglue's writers, and gives the road's implementation
// step something to write. zetune runs the rule zetune_analysis when the
// caller names no bootstrap rules of their own (kb_rule_bootstrap_file).
//
// For the session being analysed (gl_master_id[0]) and its database, it
//  - recommends processes = 80 on every instance, with a finding that names
//    the parameter (the finding plans the instance's parameter file);
//  - recommends MINEXTENTS 2 and PCTINCREASE 10 for the tablespace USERS;
//  - recommends TOOLS as the default tablespace of the user HR;
//  - proposes the index ORDERS_CUSTOMER_IX on OE.ORDERS (CUSTOMER_ID,
//    ORDER_DATE) when the schema OE and its table ORDERS were collected.
// Objects the collection did not bring are left alone.

// Object kinds: 100 database, 200 instance, 400 schema, 401 table, 500
// tablespace, 506 database user.
RULE zetune_analysis ()
{
    ze_char_t *child = 'SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_NAME = :1 AND ZE_TYPE = :2 AND ZE_PARENT = :3';
    ze_char_t *next_instance =
        'SELECT IFNULL(MIN(ZE_ID), 0) FROM ZE_OBJECT WHERE ZE_TYPE = :1 AND ZE_PARENT = :2 AND ZE_ID > :3';
    ze_int_t session = 0;
    ze_int_t database = 0;
    ze_int_t instance = 0;
    ze_int_t tablespace = 0;
    ze_int_t user = 0;
    ze_int_t schema = 0;
    ze_int_t table = 0;
    ze_int_t n = 0;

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
    instance = db::integer (next_instance, 200, database, 0);
    WHILE (instance > 0) {
        common::finding_start (instance, 200, 'processes', 'Change processes to 80');
        common::finding_end ();
        instance::param_recommend (instance, 'processes', '80');
        instance = db::integer (next_instance, 200, database, instance);
    }
    common::audit_close ();

    // Status 2064 (0x810): collected, to be altered; changed flags 0x2: the
    // default storage, or the default tablespace.
    tablespace = db::integer (child, 'USERS', 500, database);
    IF (tablespace > 0) storage::tablespace_recommend (tablespace, 2064, 2, -999, -999, 10, 2, -999);
    user = db::integer (child, 'HR', 506, database);
    IF (user > 0) storage::user_recommend (user, 2064, 2, 'TOOLS', '-999');
    schema = db::integer (child, 'OE', 400, database);
    IF (schema > 0) table = db::integer (child, 'ORDERS', 401, schema);
    IF (table > 0) n = schema::index_propose (table, 'ORDERS_CUSTOMER_IX', 'CUSTOMER_ID', 'ORDER_DATE');
    RETURN (success);
}
