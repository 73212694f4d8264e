// ZEVL_Volume / ZEVL_CvnVolume: the volume of one table (its number of rows
// and the number of distinct values of its columns) and, for the target
// database, its measurement there. The measurement reads and writes the
// table through ZEVL_Table, an interface the table family implements above
// this folder (the schema objects use the statement model, not the other
// way round); the results go into the in-memory table and columns only,
// storing them is the caller's business.
//
// The volume file (zevl_volume_file.cpp) is the analyst's way to give the
// volumes instead: Export writes a schema's stored cardinalities as VOLUME
// and TABLE statements, Import reads such a file back into the repository
// with ZEVL_VolumeParser.
#pragma once

#include "zepr_parser.h"
#include "zest_string.h"

class ZECO_Collect;
struct zepr_tree;

// Volume flags.
enum : long {
    ZEVL_K_SAMPLE = 0x1,  // estimate the rows from a sample of Limit rows
    ZEVL_K_COUNT = 0x2,  // count every row (set when ZEVL_K_SAMPLE is not; not tested)
    ZEVL_K_COLUMNS = 0x8,  // also count each column's distinct values
};

// The table a measurement reads and writes. Columns are numbered from 0 in
// their stored order; cardinalities are floating values.
class ZEVL_Table {
public:
    virtual ~ZEVL_Table() = default;
    // The table's name and its schema's name, as stored.
    virtual const ZEST_String& Name() const = 0;
    virtual const ZEST_String& Lschema_name() const = 0;
    // Repository ids of the table (<= 0 before it is stored) and its schema.
    virtual long Id() const = 0;
    virtual long Parent() const = 0;
    virtual double Cardinality() const = 0;
    virtual void Cardinality(double value) = 0;
    virtual long Column_count() const = 0;
    virtual const ZEST_String& Column_name(long i) const = 0;
    // The column's datatype code (0 undefined, 4 LONG, 5 LONG VARCHAR,
    // 6 LONG RAW, 9 ROWID, 11 MLSLABEL, the others countable).
    virtual long Column_datatype(long i) const = 0;
    // The column's declared size.
    virtual long Column_size(long i) const = 0;
    virtual double Column_cardinality(long i) const = 0;
    virtual void Column_cardinality(long i, double value) = 0;
    // The datatype code of a datatype name as the target's dictionary
    // writes it (the same table Column_datatype answers from).
    virtual long Datatype_code(const ZEST_String& name) const = 0;
};

// Whether the measurement counts the distinct values of a column of that
// datatype code (as ZEVL_Table::Column_datatype gives it) and declared size
// when the rule max_card_scan_size is max_scan: LONG, LONG VARCHAR, LONG
// RAW, ROWID, MLSLABEL and undefined columns and those wider than max_scan
// are skipped, and keep the count 0, which tells nothing of their values.
bool zevl_counts_distinct(long datatype, long size, long max_scan);

class ZEVL_Volume {
public:
    // Mod and Flags 0, Name empty, the others 0 / null.
    ZEVL_Volume() = default;
    ZEVL_Volume(const ZEVL_Volume&) = default;
    ZEVL_Volume& operator=(const ZEVL_Volume&) = default;
    virtual ~ZEVL_Volume() = default;

    long Mod() const { return m_mod; }
    void Mod(long v) { m_mod = v; }
    long Flags() const { return m_flags; }
    void Flags(long v) { m_flags = v; }
    void FlagsOr(long bits) { m_flags |= bits; }
    // 1 when any of bits is set in Flags, else 0.
    long Flag_is_set(long bits) const { return (m_flags & bits) != 0 ? 1 : 0; }
    long Database() const { return m_database; }
    void Database(long v) { m_database = v; }
    long Lschema() const { return m_lschema; }
    void Lschema(long v) { m_lschema = v; }
    ZEST_String& Name() { return m_name; }
    void Name(const ZEST_String& v) { m_name = v; }
    long Limit() const { return m_limit; }
    void Limit(long v) { m_limit = v; }
    ZEVL_Table* Table() const { return m_table; }
    // The table to measure; not owned.
    void Table(ZEVL_Table* v) { m_table = v; }

    // Both do nothing here.
    virtual void Collect(ZECO_Collect&) { }
    virtual void Collect() { }

    // Reads the volume file (completed from the setting default_kwf; it must
    // exist: 7029, ZEEX_FileError) into the schema Name of Database, or the
    // schema the file names when Name is empty (Name then holds it). Each
    // table statement stores the table's cardinality and its columns'
    // (a negative number stored as 0, a column above its table as the
    // table's, CARDINALITY (TABLE) as -1). The whole file is one repository
    // transaction: on any failure no cardinality changes. Failures: a file
    // naming another schema 7070 (ZEEX_CollectionAborted); the schema not
    // in the database 7053; a table or column not in the repository 7046
    // with the line; a name over 30 characters 7087; a quoted name that
    // does not end on its line 7199 (ZEEX_FileError); a syntax error the
    // parser's message.
    void Import(const ZEST_String& file);
    // Writes the volume file of the schema Lschema (an incomplete schema:
    // 7033, nothing written): the standard header (session, database,
    // schema), "VOLUME FOR SCHEMA name;", then one TABLE statement per
    // table in name order, views left out. A table or column whose name
    // holds a control character is left out with message 7047 naming it
    // (the file could not read it back); the rest is written. A schema
    // whose name holds one: 7047, the file holds only its header. The name is
    // completed from default_kwf.
    void Export(const ZEST_String& file);

private:
    long m_mod = 0;
    long m_flags = 0;
    long m_database = 0;
    long m_lschema = 0;
    ZEST_String m_name;
    long m_limit = 0;
    ZEVL_Table* m_table = nullptr;
};

class ZEVL_CvnVolume : public ZEVL_Volume {
public:
    using ZEVL_Volume::ZEVL_Volume;

    // Does nothing.
    void Collect(ZECO_Collect&) override { }
    // Measures Table on the target as Flags and Limit say (a Limit of 0 or
    // less becomes 100 and stays in Limit): with ZEVL_K_SAMPLE the rows are
    // estimated from the average row length of the first Limit rows and the
    // table's segment bytes, else counted; with ZEVL_K_COLUMNS the distinct
    // values of each countable column no wider than the rule
    // max_card_scan_size are counted, card_loop_limit columns per scan (on
    // the sample, then scaled to the table). Every column ends at most at
    // the table's row count; a sample's counts are scaled only when the
    // estimated rows exceed Limit. A failing average-row-length read ends
    // the measurement with every count 0, its messages pending, and
    // ZEEX_Information 7031 after the commit. A failing count scan signals
    // 7123 (table, the scan's columns), the others go on, and after the
    // final commit ZEEX_Information 7031 is thrown. A missing rule: 7122.
    // The dictionary reads' own failures leave through their exception.
    void Collect() override;
};

// The parser engine loaded with the volume file's grammar and its lexical
// settings: unquoted words in upper case, a double-quoted name keeps its
// case, single quotes for a string-literal, "--" comments, the SQL
// terminators and operators, prompt "kwf> ".
class ZEVL_VolumeParser : public ZEPR_Parser {
public:
    explicit ZEVL_VolumeParser(zepr_src_enum source);
    ~ZEVL_VolumeParser() override = default;
};

// The reading of one volume file: the working schema, table and column of
// Import and the name and value the leaves read last. data of the three
// functions below is one; it lives for one Import.
struct zevl_volume_reader;

// The parser's statement callback: zevl_volume_action(tree, data).
void zevl_volume_callback(void* data, zepr_tree* tree);
// Applies one statement's tree (recursively) to the reader data.
void zevl_volume_action(zepr_tree* node, void* data);
// Looks the working table (kind 1, under the schema) or column (kind 0,
// under the table) up by its name (zesm_edit) and keeps its id; none: 7046
// with the object and the line, ZEEX_Warning 7046.
void zevl_lookup_object(void* data, long kind, long line);
