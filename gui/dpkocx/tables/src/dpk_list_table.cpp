// List tables: comparisons, sorting, cell texts and the time text.
#include "dpk_list_table.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include "zereg_store.h"

namespace {

// Orders and formats the cells of list rows by a column's type code. sortRows hands pairs of rows
// to compareRows, which picks a three-way comparison for the type, and cellText turns one cell
// into display text by the same codes. Version and leading-number columns are compared through
// runs of digits, so "1.10" comes after "1.9". Times go through formatDateTime, whose marker
// position is read from a setting and then kept for later calls in the process.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Length of the digits starting at from; 0 when from is at the end or on another character. The
// cast to unsigned char matters because isdigit is undefined for negative char values.
std::size_t digitRun(const std::string& text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    return end - from;
}

// Compares two digit runs as integers of any length.
int compareDigits(std::string_view a, std::string_view b)
{
    // Leading zeros go, but the last digit stays, so "000" becomes "0" and "007" equals "7".
    auto strip = [](std::string_view s) {
        while (s.size() > 1 && s.front() == '0')
            s.remove_prefix(1);
        return s;
    };
    a = strip(a);
    b = strip(b);
    // With the zeros gone, the longer run is the larger number. Nothing is converted to an
    // integer, so long runs cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

}  // namespace

// Walks both texts run by run, ignoring case and skipping one dot after each run. "1.2a" against
// "1.2b" passes the equal runs 1 and 2, then compares "a" with "b" as text and gives -1.
int compareVersionText(const std::string& first, const std::string& second)
{
    const std::string a = lowered(first);
    const std::string b = lowered(second);
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const std::size_t na = digitRun(a, pa);
        const std::size_t nb = digitRun(b, pb);
        // A text without a digit here sorts before one with a digit; if neither has one, the
        // remainders decide as plain text.
        if (na == 0)
            return nb != 0 ? -1 : sign(a.compare(pa, std::string::npos, b, pb, std::string::npos));
        if (nb == 0)
            return 1;
        const int c = compareDigits(std::string_view(a).substr(pa, na), std::string_view(b).substr(pb, nb));
        if (c != 0)
            return c;
        // Leaving before the positions advance makes both texts count as unfinished below, so the
        // result is 0: "2.0" and "2.0.1" compare equal.
        if (pa + na == a.size() || pb + nb == b.size())
            break;
        pa += na;
        pb += nb;
        if (a[pa] == '.')
            ++pa;
        if (b[pb] == '.')
            ++pb;
    }
    // Decides when one text was empty or ended right after a dot: "1." against "1.2" gives -1.
    const bool aLeft = pa < a.size();
    const bool bLeft = pb < b.size();
    if (aLeft && !bLeft)
        return 1;
    if (!aLeft && bLeft)
        return -1;
    return 0;
}

int compareLeadingNumber(const std::string& a, const std::string& b)
{
    const std::size_t na = digitRun(a, 0);
    const std::size_t nb = digitRun(b, 0);
    if (na == 0 && nb == 0)
        return 0;
    if (na == 0)
        return -1;
    if (nb == 0)
        return 1;
    return compareDigits(std::string_view(a).substr(0, na), std::string_view(b).substr(0, nb));
}

int compareTimes(std::time_t a, std::time_t b)
{
    // A null time sorts before a real one; two null times are equal.
    if (a == 0 || b == 0)
        return (a != 0) - (b != 0);
    // Reversed on purpose of the order: a later b gives 1, so an ascending sort puts the newest
    // time first.
    if (b > a)
        return 1;
    if (b < a)
        return -1;
    return 0;
}

int compareRows(const ListRow& a, const ListRow& b, std::size_t column, short type)
{
    const bool hasA = column < a.cells.size();
    const bool hasB = column < b.cells.size();
    // A row too short to have this column sorts first; two such rows are equal.
    if (!hasA || !hasB)
        return hasA - hasB;
    const ListCell& x = a.cells[column];
    const ListCell& y = b.cells[column];
    switch (type) {
    // Comparing instead of subtracting keeps the result right for values far apart, where a
    // difference could overflow.
    case kColumnInteger: return (x.integer > y.integer) - (x.integer < y.integer);
    case kColumnReal: return (x.real > y.real) - (x.real < y.real);
    case kColumnTime: return compareTimes(x.time, y.time);
    case kColumnVersion: return compareVersionText(x.text, y.text);
    case kColumnLeadingNumber: return compareLeadingNumber(x.text, y.text);
    default: return sign(lowered(x.text).compare(lowered(y.text)));
    }
}

void sortRows(std::vector<ListRow>& rows, std::size_t column, short type)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ListRow& a, const ListRow& b) { return compareRows(a, b, column, type) < 0; });
}

std::string cellText(const ListRow& row, std::size_t column, short type)
{
    if (column >= row.cells.size())
        return "";
    const ListCell& cell = row.cells[column];
    // Large enough for the longest %f of a float: sign, 39 digits, point and six decimals.
    char buffer[64];
    switch (type) {
    case kColumnInteger: std::snprintf(buffer, sizeof buffer, "%ld", cell.integer); return buffer;
    case kColumnReal: std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(cell.real)); return buffer;
    case kColumnTime: return cell.time == 0 ? std::string() : formatDateTime(cell.time);
    default: return cell.text;
    }
}

std::string formatDateTime(std::time_t time, bool markerFirst)
{
    std::tm local{};
    localtime_r(&time, &local);
    std::ostringstream out;
    // std::locale() copies the current global locale, so %x, %X and %p follow it.
    out.imbue(std::locale());
    out << std::put_time(&local, "%x") << ' ';
    if (markerFirst)
        out << std::put_time(&local, "%p") << ' ' << std::put_time(&local, "%X");
    else
        out << std::put_time(&local, "%X") << ' ' << std::put_time(&local, "%p");
    return out.str();
}

std::string formatDateTime(std::time_t time)
{
    // 0 unknown, 1 suffix, 2 prefix; a value once read holds.
    static std::atomic<int> prefix{0};
    int known = prefix.load();
    // A missing setting is not stored: this call puts the marker last and the next call asks
    // again.
    if (known == 0) {
        const auto value = zereg::QueryValue("Control Panel\\International", "iTimePrefix", 10);
        if (value) {
            known = *value != "0" ? 2 : 1;
            prefix.store(known);
        }
    }
    return formatDateTime(time, known == 2);
}
