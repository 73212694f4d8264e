// The opcodes of the statement grammar that the definition-file handlers
// read, named after what they mean in a CREATE statement. The generated
// tables name each opcode after the first production that carries it (often
// a DROP or a query form), so these names are ours; the checks below keep
// them equal to the generated numbers when the grammar is regenerated.
#pragma once

#include "zesm_grammar_tables.h"

namespace zesc_op {
constexpr int kTableName = 14;  // table_name: two_level_name opt_at_dblink
constexpr int kNextval = 16;  // a sequence's NEXTVAL in a DEFAULT expression
constexpr int kRowid = 18;  // datatype ROWID
constexpr int kColumn = 21;  // one column of a column list
constexpr int kColumnList = 22;  // a column list
constexpr int kColumnDatatype = 29;  // column_datatype: datatype
constexpr int kClusterName = 35;
constexpr int kIndexName = 47;
constexpr int kViewName = 49;
constexpr int kFileSize = 60;  // SIZE integer size_unit_opt
constexpr int kUnitK = 62;
constexpr int kUnitM = 63;
constexpr int kSmallint = 95;
constexpr int kFloat = 102;
constexpr int kDate = 103;
constexpr int kRaw = 104;
constexpr int kMlslabel = 105;
constexpr int kBoolean = 106;
constexpr int kString = 110;
constexpr int kVarchar2 = 111;
constexpr int kVarchar = 112;
constexpr int kChar = 113;
constexpr int kLong = 114;
constexpr int kLongRaw = 115;
constexpr int kLongVarchar = 116;
constexpr int kPrecisionStar = 117;  // the "*" of NUMBER(*)
constexpr int kDescending = 13;  // DESC of an index column
constexpr int kNull = 203;
constexpr int kUnique = 222;
constexpr int kHashExpression = 242;  // the value expression after HASH IS
constexpr int kNotNull = 271;
constexpr int kConstraint = 294;  // a table or column constraint
constexpr int kCheck = 296;
constexpr int kForeignKey = 297;
constexpr int kReferences = 298;
constexpr int kPrimaryKey = 300;
constexpr int kDisable = 302;
constexpr int kUsingIndex = 305;
constexpr int kCreate = 312;  // ddl_statement: CREATE opt_or_replace create_statement
constexpr int kCluster = 322;  // CREATE CLUSTER; a table's CLUSTER clause; ON CLUSTER
constexpr int kIndex = 323;  // CREATE INDEX; a cluster's INDEX attribute
constexpr int kTable = 330;  // CREATE TABLE; an index's table and columns
constexpr int kTablespace = 331;  // TABLESPACE name
constexpr int kView = 333;
constexpr int kHashClause = 345;
constexpr int kHashkeys = 350;
constexpr int kTableElements = 351;
constexpr int kTableElement = 352;  // one column definition
constexpr int kPctfree = 353;
constexpr int kPctused = 354;
constexpr int kInitrans = 355;
constexpr int kMaxtrans = 356;
constexpr int kNosort = 357;
constexpr int kViewQuery = 359;
constexpr int kViewColumns = 360;
constexpr int kUnlimited = 373;
constexpr int kStorage = 374;
constexpr int kInitial = 375;
constexpr int kNext = 376;
constexpr int kMinextents = 377;
constexpr int kMaxextents = 378;
constexpr int kPctincrease = 379;
constexpr int kFreelists = 380;
constexpr int kFreelistGroups = 381;
constexpr int kOptimal = 382;
}  // namespace zesc_op

static_assert(zesc_op::kTableName == static_cast<int>(ZESM_OP_OPT_COLUMN_AT_DBLINK) &&
              zesc_op::kColumn == static_cast<int>(ZESM_OP_COLUMN_NAME) &&
              zesc_op::kColumnList == static_cast<int>(ZESM_OP_COLUMN_NAME_LIST) &&
              zesc_op::kColumnDatatype == static_cast<int>(ZESM_OP_GXSQL_TYPE) &&
              zesc_op::kClusterName == static_cast<int>(ZESM_OP_CLUSTER_NAME) &&
              zesc_op::kIndexName == static_cast<int>(ZESM_OP_INDEX_NAME) &&
              zesc_op::kViewName == static_cast<int>(ZESM_OP_VIEW_NAME) &&
              zesc_op::kFileSize == static_cast<int>(ZESM_OP_FILESIZE) &&
              zesc_op::kUnitK == static_cast<int>(ZESM_OP_SIZE_UNIT_K) &&
              zesc_op::kUnitM == static_cast<int>(ZESM_OP_SIZE_UNIT_M));
static_assert(zesc_op::kRowid == static_cast<int>(ZESM_OP_PSEUDO_COLUMN_NAME_ROWID) &&
              zesc_op::kSmallint == static_cast<int>(ZESM_OP_DATATYPE_SMALLINT) &&
              zesc_op::kDate == static_cast<int>(ZESM_OP_DATATYPE_DATE) &&
              zesc_op::kMlslabel == static_cast<int>(ZESM_OP_DATATYPE_MLSLABEL) &&
              zesc_op::kString == static_cast<int>(ZESM_OP_DATATYPE_STRING) &&
              zesc_op::kVarchar2 == static_cast<int>(ZESM_OP_CHAR_DATATYPE_VARCHAR2) &&
              zesc_op::kChar == static_cast<int>(ZESM_OP_OPT_VARYING_AND_TYPE_OPT_TYPESIZE) &&
              zesc_op::kLongVarchar == static_cast<int>(ZESM_OP_OPT_LONG_SPECIFIER_VARCHAR) &&
              zesc_op::kPrecisionStar == static_cast<int>(ZESM_OP_PRECISION_TRAIL) &&
              zesc_op::kDescending == static_cast<int>(ZESM_OP_ASC_DESC_DESC));
static_assert(zesc_op::kNull == static_cast<int>(ZESM_OP_NULL) &&
              zesc_op::kNotNull == static_cast<int>(ZESM_OP_OPT_NOT_NULL) &&
              zesc_op::kConstraint == static_cast<int>(ZESM_OP_TABLE_CONSTRAINT) &&
              zesc_op::kCheck == static_cast<int>(ZESM_OP_CHECK_CONSTRAINT) &&
              zesc_op::kForeignKey == static_cast<int>(ZESM_OP_FOREIGN_KEY_CONSTRAINT) &&
              zesc_op::kReferences == static_cast<int>(ZESM_OP_REFERENCES_CONSTRAINT) &&
              zesc_op::kPrimaryKey == static_cast<int>(ZESM_OP_UNIQUE_SPECIFIC_FORM_PRIMARY) &&
              zesc_op::kDisable == static_cast<int>(ZESM_OP_DISABLE) &&
              zesc_op::kUsingIndex == static_cast<int>(ZESM_OP_USING_INDEX) &&
              zesc_op::kCreate == static_cast<int>(ZESM_OP_DDL_STATEMENT_CREATE));
static_assert(zesc_op::kCluster == static_cast<int>(ZESM_OP_DROP_STATEMENT_CLUSTER) &&
              zesc_op::kIndex == static_cast<int>(ZESM_OP_DROP_STATEMENT_FUNCTION) &&
              zesc_op::kTable == static_cast<int>(ZESM_OP_DROP_STATEMENT_TABLE) &&
              zesc_op::kTablespace == static_cast<int>(ZESM_OP_DROP_STATEMENT_TABLESPACE) &&
              zesc_op::kView == static_cast<int>(ZESM_OP_DROP_STATEMENT_VIEW) &&
              zesc_op::kHashClause == static_cast<int>(ZESM_OP_CLUSTER_ATTRIBUTE_HASH_CLAUSE) &&
              zesc_op::kHashkeys == static_cast<int>(ZESM_OP_HASHKEYS) &&
              zesc_op::kTableElements == static_cast<int>(ZESM_OP_TABLE_ELEMENTS) &&
              zesc_op::kTableElement == static_cast<int>(ZESM_OP_TABLE_ELEMENT) &&
              zesc_op::kViewQuery == static_cast<int>(ZESM_OP_VIEW_EXPRESSION) &&
              zesc_op::kViewColumns == static_cast<int>(ZESM_OP_VIEW_COLUMNS) &&
              zesc_op::kHashExpression == static_cast<int>(ZESM_OP_VALUE_EXPRESSION));
static_assert(zesc_op::kPctfree == static_cast<int>(ZESM_OP_PCTFREE_CLAUSE) &&
              zesc_op::kMaxtrans == static_cast<int>(ZESM_OP_MAXTRANS_CLAUSE) &&
              zesc_op::kNosort == static_cast<int>(ZESM_OP_NOSORT_CLAUSE) &&
              zesc_op::kUnlimited == static_cast<int>(ZESM_OP_QUOTA_SIZE) &&
              zesc_op::kStorage == static_cast<int>(ZESM_OP_STORAGE_CLAUSE) &&
              zesc_op::kInitial == static_cast<int>(ZESM_OP_INITIAL_CLAUSE) &&
              zesc_op::kOptimal == static_cast<int>(ZESM_OP_OPTIMAL_CLAUSE) &&
              zesc_op::kFreelistGroups == static_cast<int>(ZESM_OP_FREELIST_GROUPS_CLAUSE));
