/* Default rule file: the rule ze_load_default_rules creates the base user
** rules (owner 0), the defaults every object inherits until it gets an
** instance of its own. The repository version control runs it once per
** repository (ZE_RULES_LOADED), after deleting every base rule; the file is
** installed beside the libraries as zedefrules.krl and, compiled, as
** zedefrules.kbb.
**
** user_rule::create (rule type, name, datatype, value, description, help,
**                    hidden, read-only, advanced, minimum, maximum,
**                    edit flags)
*/
RULE ze_load_default_rules ()
{
  ADD_PACKAGE ('user_rule', 'zeglue');
  ADD_PACKAGE ('common', 'zeglue');
  ENABLE_PACKAGE ('user_rule');
  ENABLE_PACKAGE ('common');
  common::init ();
  user_rule::init ();

  /* Tuning focus of a session. */
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'sga_parameter_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the shared memory parameters',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'pquery_parameter_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the parallel query parameters',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'io_parameter_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the I/O parameters',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'sort_parameter_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the sort parameters',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'instance_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the instances',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'placement_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the placement of data',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'sizing_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the sizing of data',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'access_method_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the access methods (indexes)',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TUNE_SESSION, 'sql_tuning', ZEUR_K_DT_TF, 1,
                     'Tune the SQL statements',
                     'Whether the analysis covers this area.',
                     true, false, false, missing, missing, 2);

  /* Rows read for estimated statistics. */
  user_rule::create (ZE_K_OBJ_TABLE, 'analysis_row_limit', ZEUR_K_DT_INT, 1000,
                     'Rows sampled for the statistics of tables',
                     'The collection estimates statistics from this many rows.',
                     false, false, true, 0, missing, 2);
  user_rule::create (ZE_K_OBJ_INDEX, 'analysis_row_limit', ZEUR_K_DT_INT, 1000,
                     'Rows sampled for the statistics of indexes',
                     'The collection estimates statistics from this many rows.',
                     false, false, true, 0, missing, 2);
  user_rule::create (ZE_K_OBJ_CLUSTER, 'analysis_row_limit', ZEUR_K_DT_INT, 1000,
                     'Rows sampled for the statistics of clusters',
                     'The collection estimates statistics from this many rows.',
                     false, false, true, 0, missing, 2);

  /* The tool's own measurement of table volumes. */
  user_rule::create (ZE_K_OBJ_TABLE, 'card_loop_limit', ZEUR_K_DT_INT, 5,
                     'Distinct counts per table scan',
                     'The own measurement counts the distinct values of this many columns in one scan of the table.',
                     false, false, true, 0, missing, 2);
  user_rule::create (ZE_K_OBJ_TABLE, 'max_card_scan_size', ZEUR_K_DT_INT, 255,
                     'Widest column whose distinct values are counted',
                     'The own measurement counts no distinct values of columns declared wider than this.',
                     false, false, true, 0, missing, 2);

  /* Name templates. */
  user_rule::create (ZE_K_OBJ_INSTANCE, 'paramfile_template', ZEUR_K_DT_STRING, 'init[_][DB_NAME]',
                     'Name template of parameter files',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_INDEX_EP, 'index_template', ZEUR_K_DT_STRING, 'IDX[_][PARENT_1][_][COUNT]',
                     'Name template of recommended indexes',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TABLESPACE, 'tablespace_template', ZEUR_K_DT_STRING, 'TS[_][COUNT]',
                     'Name template of tablespaces',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TABLESPACE, 'datafile_template', ZEUR_K_DT_STRING, '[PARENT_1][_][SUBCOUNT]',
                     'Name template of datafiles',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TABLESPACE, 'datafile_ui_template', ZEUR_K_DT_STRING, '[PARENT_1][_][SUBCOUNT]',
                     'Name template of datafiles added by the analyst',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_WORKLOAD, 'application_template', ZEUR_K_DT_STRING, 'APP[_][COUNT]',
                     'Name template of imported applications',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_WORKLOAD, 'program_template', ZEUR_K_DT_STRING, 'PRG[_][COUNT]',
                     'Name template of imported programs',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_WORKLOAD, 'transaction_template', ZEUR_K_DT_STRING, 'TRN[_][COUNT]',
                     'Name template of imported transactions',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_WORKLOAD, 'request_template', ZEUR_K_DT_STRING, 'REQ[_][COUNT]',
                     'Name template of imported requests',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_INDEX_EP, 'indexfile_template', ZEUR_K_DT_STRING, '[DB_NAME][_]idx',
                     'Name template of index files',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_TABLESPACE, 'tsfile_template', ZEUR_K_DT_STRING, '[DB_NAME][_]ts',
                     'Name template of tablespace files',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_DB_USER, 'dbuserfile_template', ZEUR_K_DT_STRING, '[DB_NAME][_]usr',
                     'Name template of database user files',
                     'Words, [_] separators and [UDN], [PARENT_1], [PARENT_2], [COUNT], [SUBCOUNT], [SUBTYPE], [DB_NAME], each optionally after a [width].',
                     false, false, true, missing, missing, 2);

  /* Control parameters. */
  user_rule::create (ZE_K_OBJ_CTRL_DESIGN, 'initial_design', ZEUR_K_DT_TF, 0,
                     'Initial design of the database',
                     'Set when the database is being designed rather than tuned.',
                     false, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_WORKLOAD, 'current', ZEUR_K_DT_STRING, 'medium',
                     'Current workload',
                     'One of low, medium or high.',
                     false, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_UNSDOWNTIME, 'current', ZEUR_K_DT_STRING, 'medium',
                     'Unscheduled downtime allowed',
                     'One of low, medium or high.',
                     false, false, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_PEAKWRITE, 'current', ZEUR_K_DT_STRING, 'medium',
                     'Peak write load',
                     'One of low, medium or high.',
                     false, false, false, missing, missing, 2);
  /* The levels a "current" control parameter names by its value: the
  ** status display shows the description of the level chosen. */
  user_rule::create (ZE_K_OBJ_CTRL_WORKLOAD, 'low', ZEUR_K_DT_STRING, 'low',
                     'Low',
                     'A low workload.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_WORKLOAD, 'medium', ZEUR_K_DT_STRING, 'medium',
                     'Medium',
                     'A medium workload.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_WORKLOAD, 'high', ZEUR_K_DT_STRING, 'high',
                     'High',
                     'A high workload.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_UNSDOWNTIME, 'low', ZEUR_K_DT_STRING, 'low',
                     'Low',
                     'Little unscheduled downtime is allowed.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_UNSDOWNTIME, 'medium', ZEUR_K_DT_STRING, 'medium',
                     'Medium',
                     'Some unscheduled downtime is allowed.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_UNSDOWNTIME, 'high', ZEUR_K_DT_STRING, 'high',
                     'High',
                     'Much unscheduled downtime is allowed.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_PEAKWRITE, 'low', ZEUR_K_DT_STRING, 'low',
                     'Low',
                     'A low peak write load.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_PEAKWRITE, 'medium', ZEUR_K_DT_STRING, 'medium',
                     'Medium',
                     'A medium peak write load.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_PEAKWRITE, 'high', ZEUR_K_DT_STRING, 'high',
                     'High',
                     'A high peak write load.',
                     true, true, false, missing, missing, 2);
  user_rule::create (ZE_K_OBJ_CTRL_VORDAPP, 'present', ZEUR_K_DT_TF, 0,
                     'Packaged applications present',
                     'Set when packaged applications run against the database.',
                     false, false, false, missing, missing, 2);

  DISABLE_PACKAGE ('user_rule');
  DISABLE_PACKAGE ('common');
}
