// The column description of a representation and the three row statements
// built from it.
//
// A representation describes its persistent fields once, in order, to a
// ColumnVisitor (one operation per column kind). ReadObjectCursor,
// UpdateObjectCursor and InsertObjectCursor run that description twice:
// first to collect the column names and build the statement, then to bind
// or define every field by position (1..n; the row's sequence number is
// bound at :255 so it never collides with them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "om_cursor.h"

class NamedObjectRep;

class ColumnVisitor {
public:
    virtual ~ColumnVisitor();
    // A list of numbers, stored as text "1:22:333" (at most 2000 bytes).
    virtual void integerListColumn(LongList& field, const std::string& column) = 0;
    // A calendar date (DATE, time 00:00:00).
    virtual void dateColumn(OMDate& field, const std::string& column) = 0;
    // A point in time (DATE, local time).
    virtual void timeColumn(OMTime& field, const std::string& column) = 0;
    // A text of at most 2000 bytes with its terminator.
    virtual void stringColumn(std::string& field, const std::string& column) = 0;
    // 32-bit integers of four kinds (sizes and durations; numbers with a
    // meaning; seconds past midnight; codes, states and flags): the database
    // sees a 4-byte signed integer for each.
    virtual void unsignedLongColumn(std::uint32_t& field, const std::string& column) = 0;
    virtual void longColumn(std::int32_t& field, const std::string& column) = 0;
    virtual void unsignedColumn(std::uint32_t& field, const std::string& column) = 0;
    virtual void intColumn(std::int32_t& field, const std::string& column) = 0;
};

// The layout the three row statements share.
class RowCursor : public ColumnVisitor {
public:
    void integerListColumn(LongList& field, const std::string& column) override;
    void dateColumn(OMDate& field, const std::string& column) override;
    void timeColumn(OMTime& field, const std::string& column) override;
    void stringColumn(std::string& field, const std::string& column) override;
    void unsignedLongColumn(std::uint32_t& field, const std::string& column) override;
    void longColumn(std::int32_t& field, const std::string& column) override;
    void unsignedColumn(std::uint32_t& field, const std::string& column) override;
    void intColumn(std::int32_t& field, const std::string& column) override;

    const std::vector<std::string>& columnNames() const { return columnNames_; }

protected:
    RowCursor(int writeFirst, const std::string& table, std::int32_t sequence, bool defines);
    // Column names joined by "," (no blanks).
    std::string joinedNames() const;

    CorvanCursor cursor_;
    int bindPosition_ = 0;
    int pass_ = 0;
    std::string tableName_;
    std::int32_t objectSequence_ = 0;
    std::vector<std::string> columnNames_;

private:
    // True in pass 0 (the name was collected); else advances bindPosition_.
    bool collect(const std::string& column);
    // In a retargeting pass: points the column's define at `field`, true.
    bool retargeted(void* field);
    bool defines_;

protected:
    // Points every define at the fields of `rep` (same class as defined).
    void retargetAll(NamedObjectRep& rep);
    bool retargeting_ = false;
};

// Loads one row: "select c1,...,cn from T where NamedObject_ID_sequenceID_
// = :255". The cursor writes pending modified objects first.
class ReadObjectCursor : public RowCursor {
public:
    ReadObjectCursor(const std::string& table, std::int32_t sequence);
    // Fills `rep`'s fields; OMMessage 87 (readobjectcursor, line 20) when no
    // row comes back.
    void read(NamedObjectRep& rep);
};

// Reads the rows of a range of sequence numbers of one class, one row at a
// time, each into the representation the caller passes: "select c1,...,cn
// from T where NamedObject_ID_sequenceID_ >= :1 and
// NamedObject_ID_sequenceID_ <= :2". One text for every range, so the
// statement is translated once. The cursor writes pending modified objects
// first. A NULL column leaves an integer field as it was: pass a fresh blank
// for every row.
class ReadObjectsCursor : public RowCursor {
public:
    explicit ReadObjectsCursor(const std::string& table);
    // Executes for [low, high] and fetches the first row into `target`
    // (a blank of the table's class); false when there is none.
    bool first(NamedObjectRep& target, std::int32_t low, std::int32_t high);
    // Fetches the next row into `target`; false when there is none.
    bool next(NamedObjectRep& target);

private:
    std::int32_t low_ = 0;
    std::int32_t high_ = 0;
};

// Writes every column of one row: "update T set c1=:1,...,cn=:n where
// NamedObject_ID_sequenceID_ = :255" (no row is not an error).
class UpdateObjectCursor : public RowCursor {
public:
    UpdateObjectCursor(const std::string& table, std::int32_t sequence);
    void write(NamedObjectRep& rep);
};

// Inserts a row: "insert into T (c1,...,cn) values (:1,...,:n)". A
// duplicate row raises OMMessage 91.
class InsertObjectCursor : public RowCursor {
public:
    explicit InsertObjectCursor(const std::string& table);
    void write(NamedObjectRep& rep);
};

// The most bytes a text column (and a number list's text) can store: the
// row statements' text buffers hold 2000 bytes with the terminator.
inline constexpr std::size_t kMaxColumnTextBytes = 1999;

// Raises OMMessage 257 (column name, bytes, kMaxColumnTextBytes) when a text
// or number-list column of `rep` holds more than its row can store, so a
// change that can never be written is refused where it is made rather than
// when the modified queue is written. The value itself is never named.
void checkStorable(NamedObjectRep& rep);

// A copy of a representation's column values, to put back on a change that
// is refused.
class RowImage {
public:
    explicit RowImage(NamedObjectRep& rep);
    // Writes the copied values back into `rep` (the same representation).
    void restore(NamedObjectRep& rep) const;

    using Value = std::variant<LongList, OMDate, OMTime, std::string, std::uint32_t, std::int32_t>;

private:
    std::vector<Value> values_;
};
