// Shared helpers: object-kind names, naming phrases, the product name,
// conversions of texts to numbers and flags, version comparison, digit
// grouping, waiting and deleting files.
#include "zeut_utility.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zest_string.h"
#include "zeut_convert.h"
#include "zeut_msgids.h"
#include "zeut_workbench.h"

using zeut_detail::ParseResult;

namespace {

struct KindEntry {
    int32_t kind;
    int32_t message;
    const char* name;
};

// The object kinds, sorted by kind.
constexpr KindEntry kKinds[] = {
    {-999, 7716, nullptr},
    {2, 7785, "ZE_K_OBJ_UNKNOWN_SYSTEM"},
    {10, 7783, "ZE_K_OBJ_TUNE_SESSION"},
    {100, 7723, "ZE_K_OBJ_DATABASE"},
    {101, 7775, "ZE_K_OBJ_SESSION"},
    {200, 7738, "ZE_K_OBJ_INSTANCE"},
    {202, 7744, "ZE_K_OBJ_INSTANCE_PARAMS"},
    {203, 7749, "ZE_K_OBJ_IP_COMPATIBLE"},
    {204, 7750, "ZE_K_OBJ_IP_DB_BLOCK_BUFFERS"},
    {205, 7762, "ZE_K_OBJ_IP_SHARED_POOL_SIZE"},
    {206, 7761, "ZE_K_OBJ_IP_SHARED_POOL_RES_SIZE"},
    {207, 7768, "ZE_K_OBJ_IP_SPR_SIZE_MIN_ALLOC"},
    {208, 7754, "ZE_K_OBJ_IP_LOG_BUFFER"},
    {209, 7765, "ZE_K_OBJ_IP_SORT_DIRECT_WRITE"},
    {210, 7766, "ZE_K_OBJ_IP_SORT_WRITE_BUFFERS"},
    {211, 7767, "ZE_K_OBJ_IP_SORT_WRITE_BUFFER_SIZE"},
    {212, 7763, "ZE_K_OBJ_IP_SORTAREA_SIZE"},
    {213, 7764, "ZE_K_OBJ_IP_SORTAREA_RETAIN_SIZE"},
    {214, 7760, "ZE_K_OBJ_IP_ROLLBACK_SEGMENTS"},
    {215, 7751, "ZE_K_OBJ_IP_DB_FILE_MBR_COUNT"},
    {216, 7752, "ZE_K_OBJ_IP_DB_FILE_SWRITES"},
    {217, 7755, "ZE_K_OBJ_IP_LOG_CKPOINT_INTERVAL"},
    {218, 7756, "ZE_K_OBJ_IP_LOG_CKPOINT_TIMEOUT"},
    {219, 7757, "ZE_K_OBJ_IP_OPEN_CURSORS"},
    {220, 7753, "ZE_K_OBJ_IP_DB_WRITERS"},
    {221, 7759, "ZE_K_OBJ_IP_PARAL_MIN_SERVERS"},
    {222, 7758, "ZE_K_OBJ_IP_PARAL_MAX_SERVERS"},
    {223, 7748, "ZE_K_OBJ_IP_CHECKPOINT_PROCESS"},
    {300, 7746, "ZE_K_OBJ_INSTANCE_SGA"},
    {301, 7747, "ZE_K_OBJ_INSTANCE_SORT"},
    {302, 7745, "ZE_K_OBJ_INSTANCE_PARALLEL_QUERY"},
    {303, 7740, "ZE_K_OBJ_INSTANCE_IO"},
    {304, 7742, "ZE_K_OBJ_INSTANCE_RGS"},
    {305, 7741, "ZE_K_OBJ_INSTANCE_MTS"},
    {320, 7743, "ZE_K_OBJ_INSTANCE_OTHER"},
    {399, 7739, "ZE_K_OBJ_INSTANCE_STATS"},
    {400, 7769, "ZE_K_OBJ_LSCHEMA"},
    {401, 7778, "ZE_K_OBJ_TABLE"},
    {402, 7718, "ZE_K_OBJ_COLUMN"},
    {403, 7719, "ZE_K_OBJ_CONSTRAINT"},
    {404, 7720, "ZE_K_OBJ_CONSTRAINT_COLUMN"},
    {405, 7781, "ZE_K_OBJ_TRIGGER"},
    {406, 7782, "ZE_K_OBJ_TRIGGER_COLUMN"},
    {407, 7784, "ZE_K_OBJ_VIEW"},
    {408, 7733, "ZE_K_OBJ_INDEX"},
    {409, 7734, "ZE_K_OBJ_INDEX_EP"},
    {410, 7735, "ZE_K_OBJ_INDEX_PARAM"},
    {411, 7736, "ZE_K_OBJ_INDEX_AN"},
    {412, 7737, "ZE_K_OBJ_INDEX_COLUMN"},
    {413, 7715, "ZE_K_OBJ_CLUSTER"},
    {414, 7787, "ZE_K_OBJ_SEQUENCE"},
    {415, 7791, "ZE_K_OBJ_SNAPSHOT"},
    {416, 7789, "ZE_K_OBJ_STORED_FUNCTION"},
    {417, 7790, "ZE_K_OBJ_PACKAGE"},
    {418, 7788, "ZE_K_OBJ_PROCEDURE"},
    {500, 7779, "ZE_K_OBJ_TABLESPACE"},
    {501, 7774, "ZE_K_OBJ_SEGMENT"},
    {503, 7721, "ZE_K_OBJ_DATAFILE"},
    {504, 7777, "ZE_K_OBJ_SYNONYM"},
    {505, 7772, "ZE_K_OBJ_PUBLIC_SYNONYM"},
    {506, 7724, "ZE_K_OBJ_DB_USER"},
    {507, 7725, "ZE_K_OBJ_DB_USER_QUOTA"},
    {513, 7722, "ZE_K_OBJ_DATAFILE_UI"},
    {600, 7727, "ZE_K_OBJ_ENVIRONMENT"},
    {601, 7731, "ZE_K_OBJ_HW_SYSTEM"},
    {602, 7729, "ZE_K_OBJ_HW_DISK"},
    {603, 7730, "ZE_K_OBJ_HW_NETWORK"},
    {604, 7770, "ZE_K_OBJ_OS_USER"},
    {700, 7786, "ZE_K_OBJ_WORKLOAD"},
    {701, 7702, "ZE_K_OBJ_APPLICATION"},
    {702, 7771, "ZE_K_OBJ_PROGRAM"},
    {703, 7780, "ZE_K_OBJ_TRANSACTION"},
    {704, 7773, "ZE_K_OBJ_REQUEST"},
    {800, 7728, "ZE_K_OBJ_FILE"},
    {801, 7732, "ZE_K_OBJ_IMAGE"},
    {900, 7703, "ZE_K_OBJ_CTRLPARAM"},
    {910, 7705, "ZE_K_OBJ_CTRL_DBSIZE"},
    {911, 7706, "ZE_K_OBJ_CTRL_DESIGN"},
    {912, 7708, "ZE_K_OBJ_CTRL_RGS"},
    {915, 7714, "ZE_K_OBJ_CTRL_WORKLOAD"},
    {916, 7704, "ZE_K_OBJ_CTRL_ACCESS"},
    {917, 7713, "ZE_K_OBJ_CTRL_UNSDOWNTIME"},
    {918, 7711, "ZE_K_OBJ_CTRL_SCHDOWNTIME"},
    {919, 7709, "ZE_K_OBJ_CTRL_PEAKREAD"},
    {920, 7710, "ZE_K_OBJ_CTRL_PEAKWRITE"},
    {921, 7712, "ZE_K_OBJ_CTRL_TPMON"},
    {922, 7707, "ZE_K_OBJ_CTRL_VORDAPP"},
    {9997, 7700, "ZE_K_OBJ_BASE"},
    {9998, 7701, "ZE_K_OBJ_COMMON"},
};

constexpr int32_t kUnknownKindMessage = 7726;

const KindEntry* FindKind(int32_t kind)
{
    // The binary search relies on kKinds being in ascending order of kind; an entry added out of
    // order could make it miss kinds that are present.
    auto it = std::lower_bound(std::begin(kKinds), std::end(kKinds), kind,
                               [](const KindEntry& e, int32_t k) { return e.kind < k; });
    // lower_bound stops at the first kind not below the one sought, so 502 lands on the entry for
    // 503 and has to be rejected here.
    if (it == std::end(kKinds) || it->kind != kind)
        return nullptr;
    return it;
}

// Trims and upper-cases a copy of text.
ZEST_String TrimmedUpper(const ZEST_String& text)
{
    ZEST_String s(text);
    s.TrimLeading();
    s.TrimTrailing();
    s.UpCase();
    return s;
}

// 1 / 0 for the words of messages on and off (the "on" word checked after
// the "off" word), as zeut_atoed and zeut_atotf read them.
void WordToFlag(const ZEST_String& text, int32_t* value, long on, long off)
{
    ZEST_String s = TrimmedUpper(text);
    *value = 0;
    if (s.View() == "1") {
        *value = 1;
        return;
    }
    if (s.View() == "0")
        return;
    // The length of the input decides how much of each word is compared, so an abbreviation is
    // enough: with FALSE as the off word, "f" becomes "F" and matches over one character. Input
    // longer than the word cannot match it.
    unsigned long n = s.CharCount();
    ZEST_String offWord;
    offWord.Format(off);
    offWord.UpCase();
    // The off word wins when an abbreviation fits both words. Text that fits neither also leaves
    // 0, without an error.
    if (offWord.CharCount() >= n && s.Compare(offWord.Text(), n) == 0)
        return;
    ZEST_String onWord;
    onWord.Format(on);
    onWord.UpCase();
    if (onWord.CharCount() >= n && s.Compare(onWord.Text(), n) == 0)
        *value = 1;
}

}  // namespace

int32_t zeut_map_symbol(int32_t kind)
{
    const KindEntry* e = FindKind(kind);
    // An unlisted kind still yields a message number, so zeut_symbol can format the result without
    // a check.
    return e != nullptr ? e->message : kUnknownKindMessage;
}

ZEST_String& zeut_symbol(int32_t kind, ZEST_String& text)
{
    return text.Format(zeut_map_symbol(kind));
}

ZEST_String& zeut_symbol_name(int32_t kind, ZEST_String& text)
{
    const KindEntry* e = FindKind(kind);
    text = e != nullptr && e->name != nullptr ? e->name : "???";
    return text;
}

// Builds the phrase that names an object in a message: the text of its kind, then the quoted name
// where that adds something. text is cleared before name is read, so the two must not be the same
// object.
ZEST_String& zeut_get_name(ze_type_t kind, const ZEST_String& name, ZEST_String& text)
{
    text = "";
    if (kind == 0)
        kind = ZE_K_OBJ_NONE;
    zeut_symbol(kind, text);
    // For these two kinds the phrase is the kind's text alone, whatever name is passed.
    bool useName = kind != 600 && kind != 700;
    if (kind == 9999)
        text.TrimLeading();
    text.TrimTrailing();
    ZEST_String n(name);
    n.TrimTrailing();
    // A name that merely repeats the kind's text, ignoring case, is dropped so that the phrase
    // does not say the same thing twice.
    if (useName) {
        ZEST_String upperName(n);
        upperName.UpCase();
        ZEST_String upperText(text);
        upperText.UpCase();
        if (upperName.View() == upperText.View())
            useName = false;
    }
    // The closing comma belongs to the phrase, so that a sentence can go on after it: kind text
    // "Table" and name "EMP" give "Table, 'EMP',".
    if (useName && n.IsNotEmpty()) {
        text += ", '";
        text += n;
        text += "',";
    } else if (text.IsEmpty()) {
        // Reached when the kind's text came out blank and no name was added, so the caller does
        // not get an empty phrase.
        text = "entry";
    }
    return text;
}

ZEST_String& zeut_format_path(ZEST_String& text, ze_type_t kind, const ZEST_String& a, const ZEST_String& b,
                              const ZEST_String& c, const ZEST_String& d)
{
    zeut_symbol(kind, text);
    // Done before the parts are added, so only the kind's text is lowered and the names keep their
    // case.
    text.DownCase();
    text += " '";
    bool first = true;
    // Empty parts leave no stray dot: "", "A", "" and "B" give 'A.B'. If all four are empty, the
    // result ends in an empty pair of quotes.
    for (const ZEST_String* part : {&a, &b, &c, &d}) {
        if (part->IsEmpty())
            continue;
        if (!first)
            text += ".";
        text += *part;
        first = false;
    }
    text += "'";
    return text;
}

ZEST_String& zeut_get_product_name(ZEST_String& text)
{
    const zeut_product* p = zeut_last_product();
    // Without a registered product text keeps what the caller had in it.
    if (p != nullptr)
        text.Format("%1 %2", ZEST_Arg(p->display), ZEST_Arg(p->version));
    return text;
}

void zeut_atol(const ZEST_String& text, int32_t* value)
{
    // Empty or blank text leaves this 0 in place and counts as success.
    int32_t v = 0;
    ParseResult r = zeut_detail::ParseInt32(text.Text(), v);
    *value = v;
    if (r == ParseResult::Ok || r == ParseResult::Empty)
        return;
    // By now *value already holds the clamped number or the digits read so far, so a caller that
    // catches the exception can still use it.
    zemm_signal(ZEUT_MSG_NOT_AN_INTEGER, text);
    throw ZEEX_Exception(ZEUT_MSG_NOT_AN_INTEGER);
}

void zeut_atol(const ZEST_String& text, long* value)
{
    // Going through the 32-bit overload keeps the same limits whatever the width of long.
    int32_t v = 0;
    try {
        zeut_atol(text, &v);
    } catch (...) {
        *value = v;
        // The partial result is handed over before the exception goes on, as the 32-bit overload
        // does.
        throw;
    }
    *value = v;
}

void zeut_atof(const ZEST_String& text, double* value)
{
    double v = 0.0;
    ParseResult r = zeut_detail::ParseDouble(text.Text(), v);
    *value = v;
    // As with integers, blank text gives 0 without an error, and *value is set before anything is
    // thrown.
    if (r == ParseResult::Ok || r == ParseResult::Empty)
        return;
    zemm_signal(ZEUT_MSG_NOT_A_FLOAT, text);
    throw ZEEX_Exception(ZEUT_MSG_NOT_A_FLOAT);
}

void zeut_atoed(const ZEST_String& text, int32_t* value)
{
    WordToFlag(text, value, ZEUT_MSG_ENABLED_WORD, ZEUT_MSG_DISABLED_WORD);
}

void zeut_atotf(const ZEST_String& text, int32_t* value)
{
    WordToFlag(text, value, ZEUT_MSG_TRUE_WORD, ZEUT_MSG_FALSE_WORD);
}

ZEST_String& zeut_format_integer(ZEST_String& text, int32_t value, int32_t)
{
    // Widened before the sign is changed, since -2147483648 has no positive counterpart in 32
    // bits.
    std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
    // Depends on the locale the process has set; in the "C" locale the separator is an empty
    // string and the digits stay ungrouped.
    const char* separator = std::localeconv()->thousands_sep;
    std::string out;
    if (value < 0)
        out += '-';
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes in where the digits left are a multiple of three: for 1234567 before
        // index 1 (six left) and index 4 (three left). The test on i prevents one in front of
        // 123456.
        if (i > 0 && (n - i) % 3 == 0 && separator != nullptr)
            out += separator;
        out += digits[i];
    }
    text = out.c_str();
    return text;
}

// Compares part by part as numbers, so "7.10" is above "7.9", and returns -1, 0 or 1. A part that
// is not an integer makes zeut_atol throw.
int32_t zeut_cmp_cvn_version(const ZEST_String& a, const ZEST_String& b)
{
    constexpr int kParts = 10;
    auto split = [](const ZEST_String& version, int32_t(&parts)[kParts]) {
        ZEST_String s(version);
        s.TrimTrailing();
        std::string_view rest = s.View();
        for (int i = 0; i < kParts && !rest.empty(); ++i) {
            std::size_t dot = rest.find('.');
            std::string_view part = rest.substr(0, dot);
            // An empty part ends the reading, so "7..3" counts as 7.
            if (part.empty())
                break;
            zeut_atol(ZEST_String(part), &parts[i]);
            // Without the npos test, dot + 1 would wrap to 0 and the last part would be read again
            // into each remaining slot.
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
    };
    // Parts that are absent stay 0, which makes "7.3" equal to "7.3.0".
    int32_t pa[kParts] = {};
    int32_t pb[kParts] = {};
    split(a, pa);
    split(b, pb);
    for (int i = 0; i < kParts; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

void zeut_sleep(int32_t seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void zeut_delete(const ZEST_String& path)
{
    if (path.IsEmpty())
        return;
    int saved = errno;
    // Unlinks the name until the call fails, normally because nothing is left under it. That last
    // failure is expected, hence the restored errno; other failures, such as a missing permission,
    // end the loop the same way and are not reported.
    while (::unlink(path.Text()) == 0) { }
    errno = saved;
}
