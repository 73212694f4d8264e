// The tables that the list windows show: rows of typed cells under column
// descriptors, the identity of a row in a selection, the three-way
// comparison of cells by column type, and the text of a time in lists.
//
// Nothing here knows a window: the control objects (dpk_ctlobj.h) build the
// tables, the list windows of the controls show and sort them.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// Column type codes.
inline constexpr short kColumnInteger = 3;
inline constexpr short kColumnReal = 4;
inline constexpr short kColumnText = 5;
inline constexpr short kColumnTime = 12;
inline constexpr short kColumnVersion = 13;  // dotted number text ("8.0.3")
inline constexpr short kColumnLeadingNumber = 14;  // text that starts with a number ("120 KB")

// One cell: the field its column's type reads. A new cell's time is the
// current time; 0 is the null time.
struct ListCell {
    std::string text;
    float real = 0;
    long integer = 0;
    std::time_t time = std::time(nullptr);
};

struct ListColumn {
    short type = kColumnText;
    long flag = 1;  // 0 for the first column, else 1; not read by the lists
    long width = 10;  // in characters
    std::string title;
    long sortable = 1;
};

// A row: one cell per column in column order, and its type code (also the
// index of its image in the image lists).
struct ListRow {
    std::vector<ListCell> cells;
    long typeCode = 0;
    // Column 0's integer: the object's sequence number (0 without cells).
    long sequenceNumber() const { return cells.empty() ? 0 : cells[0].integer; }
};

struct ListTable {
    std::vector<ListRow> rows;
    std::vector<ListColumn> columns;
};

// The identity of one row in a selection, on the clipboard or in a drag.
struct CObjData {
    long typeCode = 0;
    long sequenceNumber = 0;
    long further = 0;  // column 1's integer where a list fills it
    bool operator==(const CObjData&) const = default;
};
using ObjDataList = std::vector<CObjData>;

// Three-way comparisons (negative: a goes first, 0: equal, positive).
// Dotted numbers compare run by run as integers; the comparison stops when
// either text has no run left, so "2.0" equals "2.0.1" and "1.10" follows
// "1.9". Case is ignored; a text without a leading number goes before one
// with a number.
int compareVersionText(const std::string& a, const std::string& b);
// Only the leading digit runs count; a text without one goes first.
int compareLeadingNumber(const std::string& a, const std::string& b);
// Later times go first; the null time (0) before every other.
int compareTimes(std::time_t a, std::time_t b);
// Compares the cells of `column` by its type; a row without that cell goes
// first. Integers, reals by value; times as compareTimes; 13 and 14 as above;
// any other type as text without regard to ASCII case.
int compareRows(const ListRow& a, const ListRow& b, std::size_t column, short type);
// Sorts `rows` by `column` of type `type`, keeping the order of equal rows.
void sortRows(std::vector<ListRow>& rows, std::size_t column, short type);

// The text a list shows for a cell of a column of `type`: "%d" of an
// integer, "%f" of a real, formatDateTime of a time ("" for the null time),
// else the text. A row without the cell shows "".
std::string cellText(const ListRow& row, std::size_t column, short type);

// "<date> <time> <AM/PM>" in the local zone and the global locale (date
// format %x, time %X, marker %p); with `markerFirst` "<date> <AM/PM> <time>".
std::string formatDateTime(std::time_t time, bool markerFirst);
// The same with the user's setting: the value "iTimePrefix" of the settings
// key "Control Panel\International"; any value but "0" puts the marker
// first. A value once read holds for the process; while none is set the
// marker follows the time and the next call looks again.
std::string formatDateTime(std::time_t time);
