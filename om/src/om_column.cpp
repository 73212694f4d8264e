// The row statements built from a representation's column description.
#include "om_column.h"

#include <type_traits>

#include "om_handle.h"
#include "om_message.h"

ColumnVisitor::~ColumnVisitor() = default;

// One column description serves two passes. While pass_ is 0 the column methods only gather names,
// so that the statement text can be built and parsed. After that they attach the fields by
// position. defines_ picks the direction: true receives select results into the fields, false
// supplies the fields as statement values.
RowCursor::RowCursor(int writeFirst, const std::string& table, std::int32_t sequence, bool defines)
    : cursor_(writeFirst), tableName_(table), objectSequence_(sequence), defines_(defines)
{ }

// True means the name was taken and the caller has nothing left to do. Otherwise the position
// moves on before it is used, so the first column after a reset to 0 gets position 1. Names and
// positions match only if describeColumns visits the columns in the same order every time.
bool RowCursor::collect(const std::string& column)
{
    if (pass_ == 0) {
        columnNames_.push_back(column);
        return true;
    }
    ++bindPosition_;
    return false;
}

// Relies on collect having just moved bindPosition_ to this column, which is why the column
// methods test collect first and this second.
bool RowCursor::retargeted(void* field)
{
    if (!retargeting_)
        return false;
    cursor_.retarget(bindPosition_, field);
    return true;
}

// Points an already prepared statement at another object's fields without parsing or defining
// again. Without the reset to 0, a three-column table would continue at positions 4 to 6.
void RowCursor::retargetAll(NamedObjectRep& rep)
{
    bindPosition_ = 0;
    retargeting_ = true;
    rep.describeColumns(*this);
    retargeting_ = false;
}

// Puts commas only between names, so a, b and c give "a,b,c" and no columns give an empty string.
std::string RowCursor::joinedNames() const
{
    std::string out;
    for (std::size_t i = 0; i < columnNames_.size(); ++i) {
        if (i)
            out += ',';
        out += columnNames_[i];
    }
    return out;
}

// The other column methods follow this pattern. The define keeps the field's address, and the row
// is fetched after the visit, so the object must still exist at that point.
void RowCursor::integerListColumn(LongList& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineList(bindPosition_, &field);
    else
        cursor_.bindList(bindPosition_, field);
}

void RowCursor::dateColumn(OMDate& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineDate(bindPosition_, &field);
    else
        cursor_.bindDate(bindPosition_, field);
}

void RowCursor::timeColumn(OMTime& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineTime(bindPosition_, &field);
    else
        cursor_.bindTime(bindPosition_, field);
}

void RowCursor::stringColumn(std::string& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineText(bindPosition_, &field);
    else
        cursor_.bindText(bindPosition_, field);
}

// Integers are handed over by address in both directions, unlike the text, list, date and time
// binds, which take the field itself.
void RowCursor::unsignedLongColumn(std::uint32_t& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineInt(bindPosition_, &field);
    else
        cursor_.bindInt(bindPosition_, &field);
}

void RowCursor::longColumn(std::int32_t& field, const std::string& column)
{
    if (collect(column) || retargeted(&field))
        return;
    if (defines_)
        cursor_.defineInt(bindPosition_, &field);
    else
        cursor_.bindInt(bindPosition_, &field);
}

// Forwarding leaves the name and the position to be counted once, in unsignedLongColumn; calling
// collect here as well would shift all later columns.
void RowCursor::unsignedColumn(std::uint32_t& field, const std::string& column)
{
    unsignedLongColumn(field, column);
}
void RowCursor::intColumn(std::int32_t& field, const std::string& column)
{
    longColumn(field, column);
}

ReadObjectCursor::ReadObjectCursor(const std::string& table, std::int32_t sequence)
    : RowCursor(1, table, sequence, true)
{ }

// The first visit has to come before parse because the select list is made of the collected names.
// The second defines the fields as targets of the fetch. pass_ is not set back, so one cursor
// serves one read.
void ReadObjectCursor::read(NamedObjectRep& rep)
{
    rep.describeColumns(*this);
    cursor_.parse("select " + joinedNames() + " from " + tableName_ + " where NamedObject_ID_sequenceID_ = :255");
    cursor_.bindInt(255, &objectSequence_);
    pass_ = 1;
    rep.describeColumns(*this);
    // No row with this sequence is an error here, whereas ReadObjectsCursor reports an empty
    // result by returning false.
    if (cursor_.executeAndFetch(1) == 0)
        omRaise(OM_MSG_NO_OBJECT, "readobjectcursor", 20);
}

ReadObjectsCursor::ReadObjectsCursor(const std::string& table) : RowCursor(1, table, 0, true) { }

// Reads the first row whose sequence lies in the range, both ends included, so 100 to 199 covers
// 100 rows at most if sequences are unique. Only the first call builds the statement; later calls
// reuse it with a new range and target.
bool ReadObjectsCursor::first(NamedObjectRep& target, std::int32_t low, std::int32_t high)
{
    if (pass_ == 0) {
        target.describeColumns(*this);
        cursor_.parse("select " + joinedNames() + " from " + tableName_ +
                      " where NamedObject_ID_sequenceID_ >= :1 and NamedObject_ID_sequenceID_ <= :2");
        cursor_.bindInt(1, &low_);
        cursor_.bindInt(2, &high_);
        pass_ = 1;
        target.describeColumns(*this);
    } else {
        retargetAll(target);
    }
    // The binds hold the addresses of low_ and high_, so the new limits must be stored here before
    // the statement runs.
    low_ = low;
    high_ = high;
    return cursor_.executeAndFetch(1) != 0;
}

// Continues the query begun by first, which must have run before. Each row may go to a different
// object, as the fields are repointed before the fetch.
bool ReadObjectsCursor::next(NamedObjectRep& target)
{
    retargetAll(target);
    return cursor_.fetch(1) != 0;
}

UpdateObjectCursor::UpdateObjectCursor(const std::string& table, std::int32_t sequence)
    : RowCursor(0, table, sequence, false)
{ }

// Columns a and b give "set a=:1,b=:2". The numbers are i + 1 to match the positions that collect
// counts in the second visit. The row key uses :255, apart from the column numbers as long as
// there are fewer than 255 columns.
void UpdateObjectCursor::write(NamedObjectRep& rep)
{
    rep.describeColumns(*this);
    std::string text = "update " + tableName_ + " set ";
    for (std::size_t i = 0; i < columnNames_.size(); ++i) {
        if (i)
            text += ',';
        text += columnNames_[i] + "=:" + std::to_string(i + 1);
    }
    text += " where NamedObject_ID_sequenceID_ = :255";
    cursor_.parse(text);
    cursor_.bindInt(255, &objectSequence_);
    pass_ = 1;
    rep.describeColumns(*this);
    cursor_.execute();
}

InsertObjectCursor::InsertObjectCursor(const std::string& table) : RowCursor(0, table, 0, false) { }

// Columns a and b give "(a,b) values (:1,:2)", with one placeholder for each name in the same
// order. The second visit then binds the fields to those numbers.
void InsertObjectCursor::write(NamedObjectRep& rep)
{
    rep.describeColumns(*this);
    std::string text = "insert into " + tableName_ + " (" + joinedNames() + ") values (";
    for (std::size_t i = 0; i < columnNames_.size(); ++i) {
        if (i)
            text += ',';
        text += ":" + std::to_string(i + 1);
    }
    text += ")";
    cursor_.parse(text);
    pass_ = 1;
    rep.describeColumns(*this);
    cursor_.execute();
}

// ------------------------------------------------------- size check, image

namespace {

// Measures only the columns whose length varies. A list is measured in its text form, not by its
// number of elements; the fixed-size kinds need no check.
class StorableCheck : public ColumnVisitor {
public:
    void integerListColumn(LongList& field, const std::string& column) override
    {
        check(omListToText(field).size(), column);
    }
    void dateColumn(OMDate&, const std::string&) override { }
    void timeColumn(OMTime&, const std::string&) override { }
    void stringColumn(std::string& field, const std::string& column) override { check(field.size(), column); }
    void unsignedLongColumn(std::uint32_t&, const std::string&) override { }
    void longColumn(std::int32_t&, const std::string&) override { }
    void unsignedColumn(std::uint32_t&, const std::string&) override { }
    void intColumn(std::int32_t&, const std::string&) override { }

private:
    static void check(std::size_t bytes, const std::string& column)
    {
        // A value of exactly kMaxColumnTextBytes still passes; one byte more raises an error that
        // names the column and both sizes.
        if (bytes <= kMaxColumnTextBytes)
            return;
        omRaise(OM_MSG_VALUE_TOO_LONG, "columnvisitor", __LINE__, column, static_cast<long>(bytes),
                static_cast<long>(kMaxColumnTextBytes));
    }
};

// Visits every column with one operation for all kinds.
template <class Each>
class EveryColumn : public ColumnVisitor {
public:
    // The operation is called with fields of different types, so it must accept all of them, as
    // the generic lambdas below do.
    explicit EveryColumn(Each each) : each_(each) { }
    void integerListColumn(LongList& field, const std::string&) override { each_(field); }
    void dateColumn(OMDate& field, const std::string&) override { each_(field); }
    void timeColumn(OMTime& field, const std::string&) override { each_(field); }
    void stringColumn(std::string& field, const std::string&) override { each_(field); }
    void unsignedLongColumn(std::uint32_t& field, const std::string&) override { each_(field); }
    void longColumn(std::int32_t& field, const std::string&) override { each_(field); }
    void unsignedColumn(std::uint32_t& field, const std::string&) override { each_(field); }
    void intColumn(std::int32_t& field, const std::string&) override { each_(field); }

private:
    Each each_;
};

}  // namespace

// Stops at the first column that is too long, by raising. The object is not changed, though
// describeColumns needs it non-const.
void checkStorable(NamedObjectRep& rep)
{
    StorableCheck check;
    rep.describeColumns(check);
}

// Copies the fields in visiting order. Nothing records the column names, so position alone ties a
// value to its field.
RowImage::RowImage(NamedObjectRep& rep)
{
    EveryColumn copy([this](auto& field) { values_.emplace_back(field); });
    rep.describeColumns(copy);
}

// Must visit the columns in the order used for the copy. A field with no saved value, or with one
// of another type, keeps what it has.
void RowImage::restore(NamedObjectRep& rep) const
{
    std::size_t next = 0;
    EveryColumn put([&](auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        if (next < values_.size())
            if (const Field* value = std::get_if<Field>(&values_[next]))
                field = *value;
        // Counts skipped fields too, so that the later ones still meet their own values.
        ++next;
    });
    rep.describeColumns(put);
}
