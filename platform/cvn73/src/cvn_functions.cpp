// SQL functions of the Corvan dialect that the engine lacks, registered on
// every connection: TO_CHAR, TO_DATE, TO_NUMBER, DECODE, VSIZE, STDDEV,
// VARIANCE, NVL2, TRUNC, LPAD, RPAD, INITCAP, and the helpers the translator
// emits (sequences, row ids, hierarchy depth, SYSDATE). Errors carry the layer's code
// as "CVN-nnnnn: text" so that the call interface can report it.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "cvn_datetime.h"
#include "cvn_internal.h"

namespace {

// Sets the error as the function's result but does not leave the caller, so call sites return
// straight after it. The code is padded to five digits: 932 is reported as "CVN-00932: ...". Text
// that does not fit the buffer is cut, and SQLite copies the message before buf goes away.
void Error(sqlite3_context* ctx, int code, const char* text)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "CVN-%05d: %s", code, text);
    sqlite3_result_error(ctx, buf, -1);
}

// The view points into memory owned by the sqlite3_value, so it must not outlive the function
// call. NULL gives an empty view, which callers that care about NULL have to rule out first
// through the value's type.
std::string_view TextOf(sqlite3_value* v)
{
    // The text is requested before its byte count: the request may convert the value (a number,
    // say), and the count has to be that of the converted text.
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// Destructor handed to SQLite for the masks that MaskArg allocates per statement. It must not be
// given for a mask of the process's map, which other statements still use.
void FreeMask(void* p)
{
    delete static_cast<CvnMask*>(p);
}

// Masks compiled once for the process, by their text: the few masks a
// program writes are not compiled again at each execution of a statement.
// Entries are never removed (their addresses stay valid) and a bounded number
// is kept; masks beyond it are compiled per execution.
const CvnMask* CompiledMask(std::string_view text, const CvnMask* compiled)
{
    constexpr std::size_t kKept = 256;
    static std::mutex lock;
    // Allocated once and not destroyed, so pointers held by statements stay valid even while the
    // process exits. std::less<> lets find() take the string_view without building a string.
    static auto* masks = new std::map<std::string, CvnMask, std::less<>>();
    const std::lock_guard<std::mutex> guard(lock);
    if (auto it = masks->find(text); it != masks->end())
        return &it->second;
    // A null `compiled` makes the call a pure lookup. With a mask given, null comes back only when
    // the map is full and the text is not in it.
    if (compiled == nullptr || masks->size() >= kKept)
        return nullptr;
    // The mask is copied in, so the caller's local one may go out of scope. Map nodes do not move
    // when others are inserted, which keeps the returned address stable.
    return &masks->emplace(std::string(text), *compiled).first->second;
}

// The compiled mask of argument `arg`: the one the engine kept from an
// earlier row, the process's compiled one, or a fresh one in *local (a copy
// is offered for later rows). The process's masks outlive every statement:
// the engine keeps them without owning them.
const CvnMask* MaskArg(sqlite3_context* ctx, sqlite3_value** argv, int arg, CvnMask* local)
{
    // SQLite keeps auxiliary data only while the argument is a constant of the statement, so a
    // cached mask belongs to the same text.
    if (auto* cached = static_cast<CvnMask*>(sqlite3_get_auxdata(ctx, arg)))
        return cached;
    const std::string_view text = TextOf(argv[arg]);
    const CvnMask* kept = CompiledMask(text, nullptr);
    if (kept == nullptr) {
        std::string error;
        // Compiled without holding the map's lock. Two threads may compile the same text at once;
        // the second then gets the first one's entry from CompiledMask.
        if (!cvn_compile_mask(text, local, &error)) {
            Error(ctx, CVN_BAD_DATE, error.c_str());
            // Null means the error is already set as the result: the caller returns without
            // setting another.
            return nullptr;
        }
        kept = CompiledMask(text, local);
    }
    if (kept != nullptr) {
        // The null destructor marks the mask as not owned by the statement.
        sqlite3_set_auxdata(ctx, arg, const_cast<CvnMask*>(kept), nullptr);
        return kept;
    }
    // SQLite may free auxiliary data as soon as it is set, so the heap copy must not be used after
    // this call; the caller gets its own *local instead.
    sqlite3_set_auxdata(ctx, arg, new CvnMask(*local), FreeMask);
    return local;
}

// Formats a number with a numeric mask of 9, 0, "." and "," (FM drops the
// sign column and padding).
void FormatNumber(double value, std::string_view mask, std::string* out)
{
    // Example: 1234.5 with "9,999.00" has two decimals and no forced digits. It prints as
    // "1234.50", the whole part becomes "1,234", and the sign column makes it " 1,234.50", nine
    // characters for a mask of eight.
    bool fm = false;
    if (mask.size() >= 2 && std::toupper(static_cast<unsigned char>(mask[0])) == 'F' &&
        std::toupper(static_cast<unsigned char>(mask[1])) == 'M') {
        fm = true;
        mask.remove_prefix(2);
    }
    std::size_t dot = mask.find_first_of(".D");
    int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(mask.size() - dot - 1);
    std::string_view int_part = mask.substr(0, dot);
    // Digits that must appear even when zero: those from the first 0 of the whole part onwards.
    // "9099" forces three, so 5 becomes "005".
    int min_digits = 0;
    std::size_t zero = int_part.find('0');
    if (zero != std::string_view::npos)
        for (std::size_t i = zero; i < int_part.size(); ++i)
            if (int_part[i] == '0' || int_part[i] == '9')
                ++min_digits;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits = buf;
    std::size_t point = digits.find('.');
    std::string ip = digits.substr(0, point);
    // Without a forced digit a lone zero before the point is dropped: 0.5 gives ".50" with "9.99"
    // but "0.50" with "0.99".
    if (ip == "0" && min_digits == 0 && decimals > 0)
        ip.clear();
    // Zeros are added before the commas, so that the commas also group the added zeros.
    while (static_cast<int>(ip.size()) < min_digits)
        ip.insert(0, "0");
    // A comma in the mask turns on grouping by three. Working from the right keeps the remaining
    // positions valid: "1234567" becomes "1234,567", then "1,234,567".
    if (int_part.find(',') != std::string_view::npos)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(static_cast<std::size_t>(i), ",");
    std::string result = (value < 0 ? "-" : fm ? "" : " ") + ip;
    if (point != std::string::npos)
        result += digits.substr(point);
    // The full width is the mask's length plus one column for the sign; blanks go in front of the
    // sign.
    if (!fm)
        while (result.size() < mask.size() + 1)
            result.insert(0, " ");
    out->append(result);
}

// Dates have no type of their own here: text in the stored form is treated as a date, other text
// that reads as a number takes the numeric mask, and the rest comes back unchanged.
void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string out;
    if (type == SQLITE_TEXT) {
        CvnDateTime dt;
        std::string_view text = TextOf(argv[0]);
        if (cvn_parse_stored_date(text, &dt)) {
            CvnMask local;
            // The default mask stands when the mask argument is absent or NULL. Otherwise the
            // condition below replaces it, and a null from MaskArg means that its error is already
            // the result.
            const CvnMask* mask = &cvn_default_mask();
            if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL && !(mask = MaskArg(ctx, argv, 1, &local)))
                return;
            cvn_format_date(*mask, dt, &out);
            return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
        }
        if (argc > 1) {
            char* end = nullptr;
            // strtod needs terminated text, which a view does not promise.
            std::string copy(text);
            double v = std::strtod(copy.c_str(), &end);
            // The whole text must be a number: "12abc" stops at the "a" and is returned as it is.
            if (end != copy.c_str() && *end == '\0') {
                FormatNumber(v, TextOf(argv[1]), &out);
                return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
            }
        }
        return sqlite3_result_value(ctx, argv[0]);
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            FormatNumber(sqlite3_value_double(argv[0]), TextOf(argv[1]), &out);
            return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
        }
        char buf[64];
        std::size_t n;
        // Integers are printed directly and not through a double, which would lose digits above
        // 2^53.
        if (type == SQLITE_INTEGER)
            n = static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%lld", sqlite3_value_int64(argv[0])));
        else
            n = cvn_format_double(sqlite3_value_double(argv[0]), buf, sizeof buf);
        return sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
    }
    sqlite3_result_value(ctx, argv[0]);
}

void ToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string_view text = TextOf(argv[0]);
    CvnDateTime dt;
    // Only the form without a mask tries the stored form first. With a mask, the mask decides, and
    // the stored form is a fallback for text that it rejects.
    if (argc < 2 && cvn_parse_stored_date(text, &dt)) {
        // Already a date.
    } else {
        CvnMask local;
        const CvnMask* mask = &cvn_default_mask();
        if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL && !(mask = MaskArg(ctx, argv, 1, &local)))
            return;
        const int code = cvn_scan_date(*mask, text, &dt);
        // A value that is a date already (a DATE column) converts to itself.
        if (code == CVN_BAD_DATE && !cvn_parse_stored_date(text, &dt))
            return Error(ctx, CVN_BAD_DATE, "text does not match the date format");
        // CVN_BAD_DATE at this point means that the fallback succeeded and filled dt, so it is let
        // through. The other codes stand for text that was read but names an impossible or
        // contradictory day.
        if (code != CVN_OK && code != CVN_BAD_DATE)
            return Error(ctx, code,
                         code == CVN_JULIAN_RANGE ? "a Julian day (J) lies between 1721426 and 5373484 (0001-01-01 and "
                                                    "9999-12-31)"
                             : code == CVN_DAY_OF_YEAR_RANGE
                             ? "a day of the year (DDD) lies between 1 and 365 (366 in a leap year)"
                             : "the fields of the text name different days");
    }
    // Exactly the 19 characters of the stored form with no room for a terminator, hence the
    // explicit length in the result call.
    char out[19];
    cvn_format_stored_date(dt, out);
    sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
}

// Reads a number the way the server converts text: blanks around it, a
// sign, digits, a decimal point, an exponent. False when it is none.
bool ParseNumber(std::string_view text, sqlite3_int64* whole, double* real, bool* is_whole)
{
    // A terminated copy, since strtoll and strtod read up to a NUL. Empty or all-blank text fails
    // just below.
    std::string s(text);
    std::size_t b = s.find_first_not_of(' ');
    std::size_t e = s.find_last_not_of(' ');
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    const char* p = s.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number look overflowed.
    errno = 0;
    long long i = std::strtoll(p, &end, 10);
    // "42" is whole. "1e3" stops at the "e" and "99999999999999999999" overflows, so both go on to
    // strtod and come back as real numbers.
    if (end != p && *end == '\0' && errno == 0) {
        *whole = i;
        *is_whole = true;
        return true;
    }
    // strtod would accept "0x10", "nan" and "inf". Each such spelling contains one of these
    // letters, and no decimal number does.
    if (std::strpbrk(p, "xXnNiI") != nullptr)
        return false;  // no hexadecimal, NaN or infinity
    double d = std::strtod(p, &end);
    if (end == p || *end != '\0')
        return false;
    *real = d;
    *is_whole = false;
    return true;
}

// Values that are numbers already keep their type, and NULL stays NULL. Also registered as
// cvn_num.
void ToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    sqlite3_int64 i = 0;
    double d = 0;
    bool whole = false;
    if (!ParseNumber(TextOf(argv[0]), &i, &d, &whole))
        return Error(ctx, CVN_INVALID_NUMBER, "text is not a number");
    // Whole text gives an integer, so long digit strings within 64 bits keep every digit.
    if (whole)
        return sqlite3_result_int64(ctx, i);
    sqlite3_result_double(ctx, d);
}

// An operand of date arithmetic: a date (text in the stored form), a number
// (text converted as the server does: 1722 when it is none) or NULL.
struct Operand {
    // The kind tells which one of the fields below holds the value; for kNull none does.
    enum Kind { kNull, kDate, kInt, kReal } kind = kNull;
    long long seconds = 0;  // kDate
    sqlite3_int64 whole = 0;  // kInt
    double real = 0;  // kReal
    // Meaningful for kInt and kReal only. The callers deal with NULL and date operands before they
    // ask for it.
    double Number() const { return kind == kInt ? static_cast<double>(whole) : real; }
};

// False means that the error is already set as the result, so the caller just returns.
bool ReadOperand(sqlite3_context* ctx, sqlite3_value* v, Operand* out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: out->kind = Operand::kNull; return true;
    case SQLITE_INTEGER:
        out->kind = Operand::kInt;
        out->whole = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        out->kind = Operand::kReal;
        out->real = sqlite3_value_double(v);
        return true;
    default: break;
    }
    const std::string_view text = TextOf(v);
    CvnDateTime dt;
    // Text is tried as a date before it is tried as a number; that is how a DATE column is told
    // from a character column here.
    if (cvn_parse_stored_date(text, &dt)) {
        out->kind = Operand::kDate;
        out->seconds = cvn_date_seconds(dt);
        return true;
    }
    bool whole = false;
    if (!ParseNumber(text, &out->whole, &out->real, &whole)) {
        Error(ctx, CVN_INVALID_NUMBER, "text is not a number");
        return false;
    }
    out->kind = whole ? Operand::kInt : Operand::kReal;
    return true;
}

// A date moved by a number of days (fractions to the nearest second).
void ResultDate(sqlite3_context* ctx, long long seconds, double days)
{
    // Half a day moves the date by 43200 seconds. Rounding matters for fractions that a double
    // cannot hold exactly: a third of a day has to give 28800 seconds, not 28799.
    const double moved = static_cast<double>(seconds) + std::round(days * 86400.0);
    const CvnDateTime dt = cvn_date_from_seconds(static_cast<long long>(moved));
    if (!cvn_valid_date(dt) || moved < 0)
        return Error(ctx, CVN_BAD_DATE, "date out of range");
    char out[19];
    cvn_format_stored_date(dt, out);
    sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
}

// a + b or a - b of numbers: whole numbers stay whole unless they overflow.
void ResultNumber(sqlite3_context* ctx, const Operand& a, const Operand& b, bool minus)
{
    if (a.kind == Operand::kInt && b.kind == Operand::kInt) {
        sqlite3_int64 r = 0;
        // The builtins return true on overflow. 9223372036854775807 + 1 then falls through to the
        // sum in doubles, whereas 2 + 3 stays the integer 5.
        if (!(minus ? __builtin_sub_overflow(a.whole, b.whole, &r) : __builtin_add_overflow(a.whole, b.whole, &r)))
            return sqlite3_result_int64(ctx, r);
    }
    sqlite3_result_double(ctx, minus ? a.Number() - b.Number() : a.Number() + b.Number());
}

// cvn_add(a, b), cvn_sub(a, b): additive arithmetic as the server computes
// it: date + number and date - number give a date (the number in days),
// date - date the days between them (with fractions), numbers their sum or
// difference; date + date is 975, number - date 932.
void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Both operands are read before NULL is looked at, so NULL plus text that is no number is an
    // error and not NULL.
    Operand a, b;
    if (!ReadOperand(ctx, argv[0], &a) || !ReadOperand(ctx, argv[1], &b))
        return;
    if (a.kind == Operand::kNull || b.kind == Operand::kNull)
        return sqlite3_result_null(ctx);
    if (a.kind == Operand::kDate && b.kind == Operand::kDate)
        return Error(ctx, CVN_DATE_PLUS_DATE, "date + date not allowed");
    // With two dates and NULLs ruled out above, the other operand must be a number and Number() is
    // valid.
    if (a.kind == Operand::kDate)
        return ResultDate(ctx, a.seconds, b.Number());
    if (b.kind == Operand::kDate)
        return ResultDate(ctx, b.seconds, a.Number());
    ResultNumber(ctx, a, b, false);
}

void DateSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Operand a, b;
    if (!ReadOperand(ctx, argv[0], &a) || !ReadOperand(ctx, argv[1], &b))
        return;
    if (a.kind == Operand::kNull || b.kind == Operand::kNull)
        return sqlite3_result_null(ctx);
    if (a.kind == Operand::kDate && b.kind == Operand::kDate) {
        // Both counts are in seconds. A difference of 172800 gives the integer 2, one of 43200 the
        // real 0.5.
        const long long diff = a.seconds - b.seconds;
        if (diff % 86400 == 0)
            return sqlite3_result_int64(ctx, diff / 86400);
        return sqlite3_result_double(ctx, static_cast<double>(diff) / 86400.0);
    }
    if (b.kind == Operand::kDate)
        return Error(ctx, CVN_INCONSISTENT_TYPES, "inconsistent datatypes: a number minus a date");
    // Subtracting days is adding their negative, so the rounding and range check of ResultDate
    // serve both directions.
    if (a.kind == Operand::kDate)
        return ResultDate(ctx, a.seconds, -b.Number());
    ResultNumber(ctx, a, b, true);
}

// cvn_numchk(v): 1 when v is NULL, a number or text holding a number;
// otherwise the invalid-number error (a text column compared with a number).
void NumCheck(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only text is parsed. The result is the constant 1, so the call can stand in a condition
    // purely for its error.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        sqlite3_int64 i = 0;
        double d = 0;
        bool whole = false;
        if (!ParseNumber(TextOf(argv[0]), &i, &d, &whole))
            return Error(ctx, CVN_INVALID_NUMBER, "text is not a number");
    }
    sqlite3_result_int(ctx, 1);
}

// cvn_concat(a, ...): the texts of the operands that are not NULL; NULL
// when nothing is left (the server's empty text is NULL).
void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::string out;
    for (int k = 0; k < argc; ++k) {
        switch (sqlite3_value_type(argv[k])) {
        case SQLITE_NULL: break;
        // Reals take the layer's own number format: 2.0 joins as "2", where SQLite's conversion
        // would give "2.0".
        case SQLITE_FLOAT: {
            char buf[40];
            std::size_t n = cvn_format_double(sqlite3_value_double(argv[k]), buf, sizeof buf);
            out.append(buf, n);
            break;
        }
        default: out.append(TextOf(argv[k]));
        }
    }
    if (out.empty())
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// cvn_raise(code, text): fails the statement with the layer's code (used to
// validate rows when a constraint is added to a table).
void Raise(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The copy gives Error a terminated string, also for a NULL argument, whose view has no data
    // pointer.
    std::string text(TextOf(argv[1]));
    Error(ctx, sqlite3_value_int(argv[0]), text.c_str());
}

// Equality as DECODE needs it: unlike with SQL's "=", two NULLs are the same, so DECODE(x, NULL,
// 'a', 'b') gives 'a' for a NULL x.
bool SameValue(sqlite3_value* a, sqlite3_value* b)
{
    int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    // Two numbers compare by value, so 1 equals 1.0. Any other pair compares as text, byte by
    // byte: 1 matches '1' but not '01'.
    bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb)
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    return TextOf(a) == TextOf(b);
}

void Decode(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Registered for any number of arguments, so the minimum has to be checked here.
    if (argc < 3)
        return Error(ctx, CVN_INVALID_SQL, "DECODE needs at least three arguments");
    // Arguments come as search and result pairs after the first, and the first match wins. In
    // DECODE(x, 1, 'a', 2, 'b', 'z') i takes 1 and 3; the leftover sixth argument is the default.
    for (int i = 1; i + 1 < argc; i += 2)
        if (SameValue(argv[0], argv[i]))
            return sqlite3_result_value(ctx, argv[i + 1]);
    // An even count means that one argument is left after the pairs. With an odd count there is no
    // default and the result is NULL.
    if (argc % 2 == 0)
        return sqlite3_result_value(ctx, argv[argc - 1]);
    sqlite3_result_null(ctx);
}

// Bytes of a number in the server's variable-length decimal format: one
// exponent byte, one byte per base-100 digit, a terminator for negatives.
int NumberSize(double v)
{
    if (v == 0)
        return 1;
    char buf[64];
    // Scientific form yields the digits and the decimal exponent together, with 16 significant
    // digits. Trailing zeros are dropped below because they take no bytes.
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
    std::string mant;
    for (char* p = buf; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            mant.push_back(*p);
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    // Align the digits to base-100 pairs around the decimal point.
    int lead = ((exp10 % 2) + 2) % 2 == 0 ? 1 : 0;  // one digit in the first pair when the exponent is even
    // 123 is 1.23e2: three digits and a lead of one make two pairs (01 23), so three bytes, and
    // -123 takes four. 1234 has an odd exponent and no lead, also two pairs. The remainder is
    // adjusted above because it is negative for odd negative exponents.
    int digits = static_cast<int>(mant.size()) + lead;
    int pairs = (digits + 1) / 2;
    int size = 1 + pairs;
    if (v < 0 && pairs < 20)
        ++size;
    return size;
}

void Vsize(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_int(ctx, NumberSize(sqlite3_value_double(argv[0])));
    default: {
        CvnDateTime dt;
        // A date counts as the 7 bytes of the server's date type, not as the 19 characters it is
        // stored in.
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && cvn_parse_stored_date(TextOf(argv[0]), &dt))
            return sqlite3_result_int(ctx, 7);
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    }
    }
}

// State of one group: count, running mean and sum of squared deviations from the mean. SQLite
// zero-fills it when it is first requested, so it must stay a plain struct for which all zeros
// means "no rows yet".
struct Moments {
    long long n;
    double mean;
    double m2;
};

void MomentsStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Leaving before the context is requested means that a group of only NULLs has no state at
    // all.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, sizeof(Moments)));
    if (!m)
        return sqlite3_result_error_nomem(ctx);
    double x = sqlite3_value_double(argv[0]);
    ++m->n;
    // The deviation is taken from the old mean and multiplied by the one from the new mean, so the
    // order of these lines matters. For 2, 4, 6 the mean runs 2, 3, 4 and m2 runs 0, 2, 8. No rows
    // need to be kept.
    double delta = x - m->mean;
    m->mean += delta / static_cast<double>(m->n);
    m->m2 += delta * (x - m->mean);
}

void VarianceFinal(sqlite3_context* ctx)
{
    // A size of 0 asks for the state without creating it: null means that no value was counted,
    // and the result is NULL.
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
    if (!m || m->n == 0)
        return sqlite3_result_null(ctx);
    // Divides by n - 1 (sample variance): 2, 4, 6 give 8 / 2 = 4. A single value would divide by
    // zero and is defined as 0.
    sqlite3_result_double(ctx, m->n == 1 ? 0.0 : m->m2 / static_cast<double>(m->n - 1));
}

void StddevFinal(sqlite3_context* ctx)
{
    auto* m = static_cast<Moments*>(sqlite3_aggregate_context(ctx, 0));
    if (!m || m->n == 0)
        return sqlite3_result_null(ctx);
    // The square root of what VarianceFinal returns, with the same rules for empty and
    // single-value groups: 2, 4, 6 give 2.
    sqlite3_result_double(ctx, m->n == 1 ? 0.0 : std::sqrt(m->m2 / static_cast<double>(m->n - 1)));
}

void Nvl2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[1] : argv[2]);
}

void Trunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    CvnDateTime dt;
    // For a date the time of day is cleared; a second argument has no effect on it.
    if (type == SQLITE_TEXT && cvn_parse_stored_date(TextOf(argv[0]), &dt)) {
        dt.hour = dt.minute = dt.second = 0;
        char out[19];
        cvn_format_stored_date(dt, out);
        return sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
    }
    if (type == SQLITE_INTEGER && argc == 1)
        return sqlite3_result_value(ctx, argv[0]);
    double v = sqlite3_value_double(argv[0]);
    int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    // Negative places cut to the left of the point: TRUNC(1234.5, -2) scales by 0.01, cuts 12.345
    // to 12 and scales back to 1200. Cutting goes toward zero, so -1.57 with one place gives -1.5.
    double scale = std::pow(10.0, places);
    double r = std::trunc(v * scale) / scale;
    // The limit lies just below 2^63, which keeps the cast in range. Larger results stay real.
    if (places <= 0 && std::fabs(r) < 9.2e18)
        return sqlite3_result_int64(ctx, static_cast<long long>(r));
    sqlite3_result_double(ctx, r);
}

void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s(TextOf(argv[0]));
    long long n = sqlite3_value_int64(argv[1]);
    std::string pad = argc > 2 ? std::string(TextOf(argv[2])) : std::string(" ");
    // An empty result is NULL in this dialect. The test on the pad text also protects the fill
    // loop below, which would never end with an empty pad.
    if (n <= 0 || pad.empty())
        return sqlite3_result_null(ctx);
    // Bounds the memory that one call can ask for.
    if (n > 1000000)
        return Error(ctx, CVN_INVALID_NUMBER, "padded length too large");
    std::size_t len = static_cast<std::size_t>(n);
    // Text that is too long keeps its first len bytes for LPAD and RPAD alike.
    if (s.size() >= len) {
        s.resize(len);
    } else {
        std::string fill;
        // Whole copies of the pad are appended, then the excess is cut: LPAD('7', 4, 'ab') builds
        // "abab", cuts it to "aba" and gives "aba7".
        while (fill.size() < len - s.size())
            fill += pad;
        fill.resize(len - s.size());
        s = left ? fill + s : s + fill;
    }
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
void Lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Pad(ctx, argc, argv, true);
}
void Rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    Pad(ctx, argc, argv, false);
}

void Initcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s(TextOf(argv[0]));
    // True while the next letter or digit begins a word. Any other character ends the word, so
    // "o'neil" becomes "O'Neil"; a digit counts as the start, so "2ND" becomes "2nd".
    bool start = true;
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
            start = false;
        } else {
            start = true;
        }
    }
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void NextVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The session that cvn_register_functions passed as user data for this connection.
    auto* logon = static_cast<CVN_Logon::Impl*>(sqlite3_user_data(ctx));
    std::string name = cvn_upper(TextOf(argv[0]));
    long long value = 0;
    std::string error;
    int code = logon->NextVal(name, &value, &error);
    if (code != CVN_OK)
        return Error(ctx, code, error.c_str());
    sqlite3_result_int64(ctx, value);
}

void CurrVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* logon = static_cast<CVN_Logon::Impl*>(sqlite3_user_data(ctx));
    // Looks only at the values held by this session, under the upper-cased name, so a sequence
    // with no value here is an error.
    auto it = logon->currval.find(cvn_upper(TextOf(argv[0])));
    if (it == logon->currval.end())
        return Error(ctx, CVN_CURRVAL_NOT_DEFINED, "NEXTVAL not yet drawn in this session");
    sqlite3_result_int64(ctx, it->second);
}

void RowidText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Only integers are row numbers to convert; NULL and values that are text already pass
    // through.
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER)
        return sqlite3_result_value(ctx, argv[0]);
    char out[CVN_ROWID_TEXT_SIZE];
    cvn_rowid_text(sqlite3_value_int64(argv[0]), out);
    sqlite3_result_text(ctx, out, static_cast<int>(CVN_ROWID_TEXT_SIZE), SQLITE_TRANSIENT);
}

// Inverse of RowidText that takes each form a row id can arrive in: the number itself, the packed
// bytes or the text.
void RowidNum(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    long long r = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_value(ctx, argv[0]);
    case SQLITE_BLOB:
        if (sqlite3_value_bytes(argv[0]) == static_cast<int>(CVN_ROWID_SIZE))
            return sqlite3_result_int64(
                ctx, cvn_rowid_unpack(static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]))));
        // A blob of another length leaves the switch and ends in the error below, as does text
        // that does not parse.
        break;
    default:
        if (cvn_rowid_parse(TextOf(argv[0]), &r))
            return sqlite3_result_int64(ctx, r);
    }
    Error(ctx, CVN_INVALID_ROWID, "value is not a row id");
}

// SYSDATE of a data statement: cvn_sysdate(julianday('now')), the engine's
// time of the step (the same for every SYSDATE of one step) as the stored
// form of the local time, exactly as datetime('now','localtime') gives it:
// the C library's local time of the whole second; a time before 1970 or
// after 2038-01-18 is converted in the year 2000-2003 of the same place in
// the leap cycle and its year given back. The text of the last second is
// kept per thread with the zone it was made in, so that the statements of
// one second share one conversion.
void Sysdate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Milliseconds of the Julian day, recovered as the engine reads a day
    // number, and the bounds of the C library's years in them.
    constexpr long long kUnixEpoch = 210866760000000LL;  // 1970-01-01 00:00:00
    constexpr long long kLast = 213014145600000LL;  // 2038-01-18 00:00:00
    // Adding 0.5 rounds to the nearest millisecond: day 2440587.5 gives exactly kUnixEpoch.
    const auto millis = static_cast<long long>(sqlite3_value_double(argv[0]) * 86400000.0 + 0.5);
    // Dividing before subtracting rounds down before 1970 too, since both terms are positive: half
    // a second before the epoch gives -1, where dividing the difference would give 0.
    const long long seconds = millis / 1000 - kUnixEpoch / 1000;
    struct Last {
        long long seconds = 0;
        long zone_offset = 0;
        const char* zone_names[2] = {nullptr, nullptr};
        bool set = false;
        char text[19] = {};
    };
    thread_local Last last;
    // The zone belongs to the key: after a change of time zone the same second has another local
    // text. The names are compared by address.
    if (!last.set || last.seconds != seconds || last.zone_offset != timezone || last.zone_names[0] != tzname[0] ||
        last.zone_names[1] != tzname[1]) {
        // The epoch on the scale of cvn_date_seconds; adding or subtracting it converts between
        // that scale and time_t.
        static const long long unix_day_one = cvn_date_seconds(CvnDateTime{1970, 1, 1, 0, 0, 0});
        auto at = static_cast<std::time_t>(seconds);
        int year_shift = 0;
        if (millis < kUnixEpoch || millis > kLast) {
            CvnDateTime utc = cvn_date_from_seconds(unix_day_one + seconds);
            // 2045 leaves 1 when divided by 4, so it is converted as 2001 with a shift of -44.
            // Keeping the place in the leap cycle keeps February 29 a valid day.
            year_shift = 2000 + utc.year % 4 - utc.year;
            utc.year += year_shift;
            at = static_cast<std::time_t>(cvn_date_seconds(utc) - unix_day_one);
        }
        std::tm tm{};
        if (localtime_r(&at, &tm) == nullptr)
            return sqlite3_result_error(ctx, "local time unavailable", -1);
        // The shift is taken off the local year, not replaced by the UTC year: around New Year the
        // two may differ.
        cvn_format_stored_date(
            CvnDateTime{tm.tm_year + 1900 - year_shift, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec},
            last.text);
        // The key is stored only after the text has been written, so a failed conversion above
        // leaves the earlier pair intact.
        last.seconds = seconds;
        last.zone_offset = timezone;
        last.zone_names[0] = tzname[0];
        last.zone_names[1] = tzname[1];
        last.set = true;
    }
    sqlite3_result_text(ctx, last.text, static_cast<int>(sizeof last.text), SQLITE_TRANSIENT);
}

void TreeLevel(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Level 1000 still passes and 1001 fails, which ends a recursion that would otherwise never
    // stop on looping rows.
    long long level = sqlite3_value_int64(argv[0]);
    if (level > 1000)
        return Error(ctx, CVN_CONNECT_BY_LOOP, "the hierarchy loops (more than 1000 levels)");
    sqlite3_result_int64(ctx, level);
}

}  // namespace

// Folds ASCII letters only and ignores the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
std::string cvn_fold_name(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Returns the length that snprintf reports, so the buffer must be large enough for the whole text:
// the length is used for reading it.
std::size_t cvn_format_double(double value, char* out, std::size_t size)
{
    if (std::isnan(value))
        return static_cast<std::size_t>(std::snprintf(out, size, "NaN"));
    // Whole values below 1e15 print without a point or exponent: 2.0 gives "2".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return static_cast<std::size_t>(std::snprintf(out, size, "%.0f", value));
    // Takes the first precision that reads back as the same double. 0.1 is done at 15 digits; 0.1
    // + 0.2 needs 17 and gives 0.30000000000000004. Seventeen digits always suffice for a double.
    for (int precision = 15; precision <= 17; ++precision) {
        int n = std::snprintf(out, size, "%.*g", precision, value);
        if (std::strtod(out, nullptr) == value || precision == 17)
            return static_cast<std::size_t>(n);
    }
    return 0;
}

void cvn_rowid_pack(long long rowid, unsigned char out[16])
{
    // Words p0..p7 in memory order (little-endian 16-bit): p0 = 1 (file),
    // p1 = 0, p2..p5 = the row number from low to high, p6 = p7 = 0.
    std::memset(out, 0, 16);
    out[0] = 1;
    // Unsigned, so that shifting is well defined for negative row numbers as well.
    unsigned long long r = static_cast<unsigned long long>(rowid);
    // Row 0x12345 splits into the words 0x2345 and 0x0001, stored as the bytes 45 23 01 00 from
    // offset 4.
    for (int w = 0; w < 4; ++w) {
        unsigned word = static_cast<unsigned>((r >> (16 * w)) & 0xffff);
        out[4 + 2 * w] = static_cast<unsigned char>(word & 0xff);
        out[5 + 2 * w] = static_cast<unsigned char>(word >> 8);
    }
}

// Reads bytes 4 to 11 only and does not check the fixed words around them. Building the words from
// bytes makes the result independent of the machine's byte order.
long long cvn_rowid_unpack(const unsigned char in[16])
{
    unsigned long long r = 0;
    for (int w = 0; w < 4; ++w) {
        unsigned word = in[4 + 2 * w] | (in[5 + 2 * w] << 8);
        r |= static_cast<unsigned long long>(word) << (16 * w);
    }
    return static_cast<long long>(r);
}

void cvn_rowid_text(long long rowid, char out[34])
{
    unsigned char b[16];
    cvn_rowid_pack(rowid, b);
    unsigned p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = b[2 * i] | (b[2 * i + 1] << 8);
    // Words are printed from the highest down: row 1 gives "000000000000000000000001.0000.0001",
    // which is 24 + 1 + 4 + 1 + 4 = 34 characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04X%04X%04X%04X%04X%04X.%04X.%04X", p[7], p[6], p[5], p[4], p[3], p[2], p[1],
                  p[0]);
    // Copied without the terminator: callers must pass the length along.
    std::memcpy(out, buf, 34);
}

// Accepts hexadecimal digits in either case. *rowid is written only on success.
bool cvn_rowid_parse(std::string_view t, long long* rowid)
{
    if (t.size() != CVN_ROWID_TEXT_SIZE || t[24] != '.' || t[29] != '.')
        return false;
    unsigned long long words[8] = {};
    // Where each word begins in the text, which runs from p7 down to p0 with the points at 24 and
    // 29.
    const int starts[8] = {30, 25, 20, 16, 12, 8, 4, 0};  // p0 .. p7
    for (int w = 0; w < 8; ++w) {
        unsigned long long v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = t[static_cast<std::size_t>(starts[w] + k)];
            int d = (c >= '0' && c <= '9') ? c - '0'
                : (c >= 'A' && c <= 'F')   ? c - 'A' + 10
                : (c >= 'a' && c <= 'f')   ? c - 'a' + 10
                                           : -1;
            // Digits are checked in all eight words, although only p2 to p5 make up the row
            // number.
            if (d < 0)
                return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        words[w] = v;
    }
    *rowid = static_cast<long long>(words[2] | (words[3] << 16) | (words[4] << 32) | (words[5] << 48));
    return true;
}

int cvn_register_functions(sqlite3* db, CVN_Logon::Impl* logon)
{
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // A name is listed once for each argument count it accepts, so SQLite itself rejects other
    // counts when it prepares a statement; -1 accepts any count.
    static const Scalar scalars[] = {
        {"TO_CHAR", 1, ToChar, true},
        {"TO_CHAR", 2, ToChar, true},
        {"TO_DATE", 1, ToDate, true},
        {"TO_DATE", 2, ToDate, true},
        {"TO_NUMBER", 1, ToNumber, true},
        {"DECODE", -1, Decode, true},
        {"VSIZE", 1, Vsize, true},
        {"NVL2", 3, Nvl2, true},
        {"TRUNC", 1, Trunc, true},
        {"TRUNC", 2, Trunc, true},
        {"LPAD", 2, Lpad, true},
        {"LPAD", 3, Lpad, true},
        {"RPAD", 2, Rpad, true},
        {"RPAD", 3, Rpad, true},
        {"INITCAP", 1, Initcap, true},
        {"cvn_rowid_text", 1, RowidText, true},
        {"cvn_rowid_num", 1, RowidNum, true},
        {"cvn_tree_level", 1, TreeLevel, true},
        {"cvn_sysdate", 1, Sysdate, true},
        {"cvn_num", 1, ToNumber, true},
        {"cvn_numchk", 1, NumCheck, true},
        {"cvn_add", 2, DateAdd, true},
        {"cvn_sub", 2, DateSub, true},
        {"cvn_concat", -1, Concat, true},
        {"cvn_raise", 2, Raise, false},
    };
    for (const auto& f : scalars) {
        // A deterministic function with constant arguments may be evaluated once, ahead of the
        // rows. cvn_raise is not marked so, since it must fail only where a row reaches it.
        // cvn_sysdate can be marked because the time comes in as its argument.
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // The session is passed without a destructor, so it must outlive its use by the connection.
    // Not deterministic: each call has to draw a new value.
    int rc = sqlite3_create_function_v2(db, "cvn_nextval", 1, SQLITE_UTF8, logon, NextVal, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "cvn_currval", 1, SQLITE_UTF8, logon, CurrVal, nullptr, nullptr, nullptr);
    // STDDEV and VARIANCE share the step function and its state and differ only in the final one.
    // The first failure is returned as SQLite's own code, with the earlier functions left
    // registered.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "STDDEV", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                        MomentsStep, StddevFinal, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "VARIANCE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                        MomentsStep, VarianceFinal, nullptr);
    return rc;
}
