// Repository connection, repository cursor, SQL trace and the conversions of
// the column kinds.
#include "om_cursor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "om_cache.h"
#include "om_message.h"
#include "om_settings.h"

namespace {

// Size of the buffer for text and list columns; the longest value reported as fitting is one less,
// 1999.
constexpr int kTextBuffer = 2000;
constexpr int kExtDate = 12;
// Has static storage because Bind receives its address, which must outlast the bind call.
const std::int16_t kNullIndicator = -1;

// ------------------------------------------------------------- conversions

void fillBytes(int year, int month, int day, int hour, int minute, int second, unsigned char out[7])
{
    // Every year is written as it is: a year below 100 stays in century 0
    // (turning it into 19xx would change the stored date).
    out[0] = static_cast<unsigned char>(year / 100 + 100);
    // Century and year of the century are both stored plus 100: 1999 becomes 119 and 199, and 2024
    // becomes 120 and 124.
    out[1] = static_cast<unsigned char>(year % 100 + 100);
    out[2] = static_cast<unsigned char>(month);
    out[3] = static_cast<unsigned char>(day);
    // Hour, minute and second are stored plus 1, so midnight is 1, 1, 1 and 23:59:58 is 24, 60,
    // 59. omBytesToTime() takes the 1 off again.
    out[4] = static_cast<unsigned char>(hour + 1);
    out[5] = static_cast<unsigned char>(minute + 1);
    out[6] = static_cast<unsigned char>(second + 1);
}

// ---------------------------------------------------------------- SQL trace

struct TraceState {
    // Guards the two fields below and is held while a block is written, so blocks from different
    // threads of this process do not mix.
    std::mutex lock;
    // False until the setting has been read; an empty path alone could not tell "not read yet"
    // from "tracing is off".
    bool decided = false;
    std::string path;
};

// A function-local static is built on first use, so tracing works even when called during static
// initialization.
TraceState& trace()
{
    static TraceState t;
    return t;
}

// Appends one block for `text` to the trace file (created with mode 0600).
void writeTrace(const std::string& text)
{
    TraceState& t = trace();
    std::lock_guard<std::mutex> guard(t.lock);
    // The setting is read at the first statement and then kept; a later change takes effect only
    // after resetTrace().
    if (!t.decided) {
        t.path = omSettings().sqlTraceFile;
        t.decided = true;
    }
    if (t.path.empty())
        return;
    // The file is opened and closed for each block, and O_APPEND puts every write at the current
    // end. O_CLOEXEC keeps the descriptor out of programs this process starts.
    int fd = open(t.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A trace file that cannot be opened drops the block silently, so tracing does not make the
    // statement itself fail.
    if (fd < 0)
        return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::string block = std::string("\n#--------- ") + stamp + "----------\n" + text + "\n";
    ssize_t ignored = write(fd, block.data(), block.size());
    (void)ignored;
    close(fd);
}

// Process-wide connection data: the logon details and the repository that cursors use by default.
// The lock covers both fields.
struct ConnectState {
    std::mutex lock;
    RepositoryLogon logon;
    // Not owned. The destructor of Repository clears it when it still points to the object being
    // destroyed.
    Repository* current = nullptr;
};

ConnectState& connect()
{
    static ConnectState c;
    return c;
}

}  // namespace

// Splits the time in the local time zone of the process, without storing the zone; omBytesToTime()
// must run under the same zone to get the same instant back.
void omTimeToBytes(const OMTime& time, unsigned char out[7])
{
    std::tm tm{};
    std::time_t t = time.value;
    localtime_r(&t, &tm);
    fillBytes(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, out);
}

// The time of day is written as midnight, which gives 1 in each of the last three bytes.
void omDateToBytes(const OMDate& date, unsigned char out[7])
{
    fillBytes(date.year, date.month, date.day, 0, 0, 0, out);
}

OMTime omBytesToTime(const unsigned char in[7])
{
    std::tm tm{};
    // 10100 removes both offsets of 100, the century's being multiplied by 100: 119 and 199 give
    // 11900 + 199 - 10100 = 1999. struct tm counts years from 1900, hence the second subtraction.
    tm.tm_year = in[0] * 100 + in[1] - 10100 - 1900;
    tm.tm_mon = in[2] - 1;
    tm.tm_mday = in[3];
    tm.tm_hour = in[4] - 1;
    tm.tm_min = in[5] - 1;
    tm.tm_sec = in[6] - 1;
    // A negative value lets mktime() work out whether daylight saving time applies; the 0 left by
    // the initializer would claim that it does not.
    tm.tm_isdst = -1;
    return OMTime{std::mktime(&tm)};
}

// Uses the first four bytes only, so a time of day in the column is dropped.
OMDate omBytesToDate(const unsigned char in[7])
{
    return OMDate{in[0] * 100 + in[1] - 10100, in[2], in[3]};
}

// Joins the numbers with colons: 3, -4, 5 becomes "3:-4:5", and an empty list becomes an empty
// text. omTextToList() reads this form back.
std::string omListToText(const LongList& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ':';
        out += std::to_string(list[i]);
    }
    return out;
}

// Picks out the runs of digits and skips whatever lies between them, so it accepts other
// separators too: "3:-4,x7" gives 3, -4, 7. A text without digits gives an empty list.
LongList omTextToList(const std::string& text)
{
    LongList out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        // A minus belongs to a number only when a digit follows directly; the size test keeps the
        // look-ahead inside the text.
        if (text[i] == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
            ++i;
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            i = start + 1;
            continue;
        }
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        out.push_back(static_cast<std::int32_t>(std::atoi(text.substr(start, i - start).c_str())));
    }
    return out;
}

// --------------------------------------------------------------- repository

std::string RepositoryLogon::connectString() const
{
    std::string s = user + "/" + password;
    // Without a service the text ends after the password, with no trailing "@".
    if (!service.empty())
        s += "@" + service;
    return s;
}

Repository::Repository(const RepositoryLogon& logon)
{
    if (logon_.LogOn(logon.user, logon.password, logon.service) != CVN_OK)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", 57, logon_.ErrorText(logon_.ReturnCode()));
    autoCommit_ = omSettings().autoCommit != 0;
    if (omSettings().profileSQL) {
        // The repository is passed explicitly because it is not registered as the current one
        // here, and the 0 keeps the cursor from writing modified cached objects first.
        CorvanCursor c(0, this);
        c.parse("alter session set SQL_TRACE = TRUE");
        c.execute();
    }
}

Repository::~Repository()
{
    {
        // The inner block releases the lock before logOff() talks to the database. The comparison
        // leaves the registration alone if another repository has become current.
        std::lock_guard<std::mutex> guard(connect().lock);
        if (connect().current == this)
            connect().current = nullptr;
    }
    // An exception leaving a destructor would end the program, so a failed logoff is only reported
    // on stderr.
    try {
        logOff();
    } catch (const OMMessage& m) {
        std::fprintf(stderr, "Kitvane: %s\n", m.text().c_str());
    }
}

// Does nothing when already logged off, so an explicit call followed by the destructor logs off
// once.
void Repository::logOff()
{
    if (!logon_.LoggedOn())
        return;
    if (logon_.LogOff() != CVN_OK)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", 33, logon_.ErrorText(logon_.ReturnCode()));
}

void Repository::commit()
{
    if (logon_.Commit() != CVN_OK)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", __LINE__, logon_.ErrorText(logon_.ReturnCode()));
    // Reached only when the commit succeeded; after a failure the flag still stands and
    // commitIfNeeded() will try again.
    needsCommit_ = false;
}

void Repository::rollback()
{
    if (logon_.Rollback() != CVN_OK)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", __LINE__, logon_.ErrorText(logon_.ReturnCode()));
    needsCommit_ = false;
}

namespace {

// Runs a savepoint statement for `name` on `logon`: OMMessage 91 for a name
// that is not plain (it goes into the statement text) or a failure.
void RunSavepointStatement(CVN_Logon& logon, const char* verb, const std::string& name)
{
    // "sp_1" passes, while "1sp", an empty name or one of 31 characters is refused. The test for
    // empty comes first so that name[0] is a real character, and the cast is needed because
    // isalpha() is undefined for negative values.
    bool plain = !name.empty() && name.size() <= 30 && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!plain)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", __LINE__, "a savepoint name is letters, digits and _");
    // A bare cursor avoids CorvanCursor::execute(), whose automatic commit would end the
    // transaction and its savepoints with it.
    CVN_Cursor c;
    // The verb brings its own trailing space, and || stops at the first step that fails.
    if (c.Open(logon) != CVN_OK || c.Parse(verb + name) != CVN_OK || c.Execute() != CVN_OK)
        omRaise(OM_MSG_DATABASE_ERROR, "repository", __LINE__, logon.ErrorText(logon.ReturnCode()));
}

}  // namespace

void Repository::savepoint(const std::string& name)
{
    RunSavepointStatement(logon_, "SAVEPOINT ", name);
    needsCommit_ = true;
}

// Leaves needsCommit_ as it is, because work done before the savepoint may still be waiting for a
// commit.
void Repository::rollbackToSavepoint(const std::string& name)
{
    RunSavepointStatement(logon_, "ROLLBACK TO SAVEPOINT ", name);
}

void Repository::commitIfNeeded()
{
    if (!logon_.LoggedOn())
        return;
    // Modified objects are written before the flag is tested, so that changes made by this very
    // write are committed as well.
    ObjectCache::instance().writeModified();
    if (needsCommit_)
        commit();
}

Repository* Repository::current()
{
    std::lock_guard<std::mutex> guard(connect().lock);
    return connect().current;
}

void Repository::setCurrent(Repository* repository)
{
    std::lock_guard<std::mutex> guard(connect().lock);
    connect().current = repository;
}

// Stores the logon details only; it neither logs on nor changes the current repository.
void Repository::setConnectString(const RepositoryLogon& logon)
{
    std::lock_guard<std::mutex> guard(connect().lock);
    connect().logon = logon;
}

std::string Repository::connectString()
{
    std::lock_guard<std::mutex> guard(connect().lock);
    return connect().logon.connectString();
}

// ------------------------------------------------------------------- cursor

// kind: 0 text, 1 time, 2 date, 3 integer list, 4 signed, 5 unsigned.
struct CorvanCursor::Define {
    int position = 0;
    int kind = 0;
    // Must point to the type that belongs to kind, since convertFetched() casts it without a
    // check.
    void* target = nullptr;
    // Receives the raw column. Its address is registered with the cursor, so it must not be
    // resized after addDefine().
    std::vector<unsigned char> buffer;
    // -1 marks a NULL column; a positive value is reported as the column's length when the text
    // was cut.
    std::int16_t indicator = 0;
    std::uint32_t length = 0;
    std::uint16_t code = 0;
};

// Falls back to the current repository when none is given and requires it to be logged on. A
// nonzero writeFirst writes the modified cached objects first, so that the statement can see them.
CorvanCursor::CorvanCursor(int writeFirst, Repository* repository)
    : repository_(repository ? repository : Repository::current())
{
    if (!repository_ || !repository_->loggedOn())
        omRaise(OM_MSG_DATABASE_ERROR, "corvancursor", __LINE__, "the object model is not logged on to its repository");
    checkError(cursor_.Open(repository_->logon()));
    if (writeFirst)
        ObjectCache::instance().writeModified();
    // Marks the repository as soon as a cursor is opened, before it is known whether the statement
    // changes anything.
    repository_->markNeedsCommit();
}

// Reports a failed close on stderr instead of raising, since a destructor must not throw. The
// repository is used for the error text and must therefore outlive its cursors.
CorvanCursor::~CorvanCursor()
{
    if (cursor_.Close() != CVN_OK)
        std::fprintf(stderr, "Kitvane: closing a repository cursor failed: %s\n",
                     repository_->logon().ErrorText(cursor_.ReturnCode()).c_str());
}

// Frees the buffers and copies whose addresses the cursor was given, so binds and defines have to
// be made anew after each parse().
void CorvanCursor::dropStatement()
{
    defines_.clear();
    textBinds_.clear();
    dateBinds_.clear();
}

void CorvanCursor::parse(const std::string& text)
{
    dropStatement();
    statement_ = text;
    // Traced before parsing, so a statement the database rejects still appears in the trace.
    writeTrace(text);
    rowsFetched_ = 0;
    checkError(cursor_.Parse(text));
}

// Turns a return code into an exception. With noDataIsOk the end of the rows counts as success,
// and the code is remembered before raising.
void CorvanCursor::checkError(int code, bool noDataIsOk)
{
    if (code == CVN_OK || (noDataIsOk && code == CVN_NO_DATA))
        return;
    lastErrorCode_ = code;
    char text[2000];
    repository_->logon().ErrorText(code, text, sizeof text);
    omRaise(OM_MSG_DATABASE_ERROR, "corvancursor", 481, text);
}

// No copy is made: the cursor gets the caller's own address, so the field must stay alive for as
// long as the cursor may use it.
void CorvanCursor::bindInt(int n, const std::int32_t* field)
{
    checkError(cursor_.Bind(n, field, 4, CVN_EXT_INTEGER));
}
void CorvanCursor::bindInt(int n, const std::uint32_t* field)
{
    checkError(cursor_.Bind(n, field, 4, CVN_EXT_INTEGER));
}

void CorvanCursor::bindText(int n, const std::string& text, std::size_t maxLength)
{
    // The terminating zero counts, so a maxLength of 31 admits 30 characters. A longer text is
    // refused rather than cut, and the nested message names the position and both lengths.
    if (text.size() + 1 > maxLength) {
        OMMessage cut =
            omMessage(OM_MSG_BIND_TOO_LONG, n, static_cast<long>(text.size()), static_cast<long>(maxLength - 1));
        omRaise(OM_MSG_DATABASE_ERROR, "corvancursor", __LINE__, OMMessageArgument::nested(cut));
    }
    // The copy stays in textBinds_ until the next parse(), so the bound address does not depend on
    // the caller's string.
    const std::string& kept = textBinds_.emplace_back(text);
    checkError(cursor_.Bind(n, kept.c_str(), static_cast<int>(kept.size() + 1), CVN_EXT_STRING));
}

// An invalid date or time (what a NULL column reads as) binds as NULL.
void CorvanCursor::bindTime(int n, const OMTime& time)
{
    auto& bytes = dateBinds_.emplace_back();
    if (time.isValid())
        omTimeToBytes(time, bytes.data());
    // With the NULL indicator set, the zero bytes of an invalid time are not a value of their own.
    checkError(cursor_.Bind(n, bytes.data(), 7, kExtDate, time.isValid() ? nullptr : &kNullIndicator));
}

void CorvanCursor::bindDate(int n, const OMDate& date)
{
    auto& bytes = dateBinds_.emplace_back();
    if (date.isValid())
        omDateToBytes(date, bytes.data());
    checkError(cursor_.Bind(n, bytes.data(), 7, kExtDate, date.isValid() ? nullptr : &kNullIndicator));
}

void CorvanCursor::bindList(int n, const LongList& list)
{
    bindText(n, omListToText(list));
}

// Registers one output column and returns its entry so that the caller can set the target. Values
// land in the entry's buffer and reach the target only through convertFetched().
CorvanCursor::Define& CorvanCursor::addDefine(int k, int kind, int length)
{
    Define& d = defines_.emplace_back();
    d.position = k;
    d.kind = kind;
    d.buffer.assign(static_cast<std::size_t>(length), 0);
    // Kinds 1 and 2 are read as dates, 4 and 5 as integers, and 0 and 3 as text, a list being
    // parsed from its text later.
    int type = kind == 1 || kind == 2 ? kExtDate : kind >= 4 ? CVN_EXT_INTEGER : CVN_EXT_STRING;
    checkError(cursor_.Define(k, d.buffer.data(), length, type, &d.indicator, &d.length, &d.code));
    return d;
}

void CorvanCursor::defineInt(int k, std::int32_t* target)
{
    addDefine(k, 4, 4).target = target;
}
void CorvanCursor::defineInt(int k, std::uint32_t* target)
{
    addDefine(k, 5, 4).target = target;
}
void CorvanCursor::defineText(int k, std::string* target)
{
    addDefine(k, 0, kTextBuffer).target = target;
}
void CorvanCursor::defineTime(int k, OMTime* target)
{
    addDefine(k, 1, 7).target = target;
}
void CorvanCursor::defineDate(int k, OMDate* target)
{
    addDefine(k, 2, 7).target = target;
}
void CorvanCursor::defineList(int k, LongList* target)
{
    addDefine(k, 3, kTextBuffer).target = target;
}

// Redirects a defined column to another variable without defining it again. The new target must
// have the same type as the old one; an unknown position is ignored.
void CorvanCursor::retarget(int k, void* target)
{
    for (Define& d : defines_)
        if (d.position == k) {
            d.target = target;
            return;
        }
}

// The cursor fills this array directly, without an entry in defines_, so convertFetched() does not
// touch it. It must have room for count integers.
void CorvanCursor::defineArray(std::int32_t* array, int count, int k)
{
    checkError(cursor_.DefineArray(k, array, 4, CVN_EXT_INTEGER, count));
}

// Shared by both ways of executing: the work is marked first, and with automatic commit it is
// committed at once, which clears the mark again.
void CorvanCursor::afterExecute()
{
    repository_->markNeedsCommit();
    if (repository_->autoCommit())
        repository_->commit();
}

void CorvanCursor::execute()
{
    checkError(cursor_.Execute());
    afterExecute();
}

// Returns the number of rows delivered, 0 when there are none. Automatic commit happens last,
// after the values have reached their targets.
long CorvanCursor::executeAndFetch(int rows)
{
    int got = 0;
    int code = cursor_.ExecuteAndFetchArray(rows, &got);
    rowsFetched_ = got;
    // Truncation is held back here so that convertFetched() can name the column that was cut; if
    // it finds none, the check further down raises the general error.
    if (code != CVN_TRUNCATED)
        checkError(code, true);
    if (got > 0)
        convertFetched();
    if (code == CVN_TRUNCATED)
        checkError(code);
    afterExecute();
    return got;
}

long CorvanCursor::fetch(int rows)
{
    int got = 0;
    int code = cursor_.FetchArray(rows, &got);
    // Adds to the total that executeAndFetch() started, while the return value counts this call
    // alone.
    rowsFetched_ += got;
    if (code != CVN_TRUNCATED)
        checkError(code, true);
    if (got > 0)
        convertFetched();
    if (code == CVN_TRUNCATED)
        checkError(code);
    return got;
}

// Moves the fetched values from the buffers into the callers' variables. Each entry has room for
// one value, so columns defined this way suit fetching row by row.
void CorvanCursor::convertFetched()
{
    for (Define& d : defines_) {
        if (d.code == CVN_TRUNCATED) {
            // The message carries the column position, its full length if known (otherwise 0) and
            // the limit of 1999.
            OMMessage cut =
                omMessage(OM_MSG_FETCH_TOO_LONG, d.position, d.indicator > 0 ? d.indicator : 0, kTextBuffer - 1);
            omRaise(OM_MSG_DATABASE_ERROR, "corvancursor", __LINE__, OMMessageArgument::nested(cut));
        }
        bool isNull = d.indicator == -1;
        const char* text = reinterpret_cast<const char*>(d.buffer.data());
        switch (d.kind) {
        case 0: *static_cast<std::string*>(d.target) = isNull ? std::string() : std::string(text, d.length); break;
        case 1: *static_cast<OMTime*>(d.target) = isNull ? OMTime{} : omBytesToTime(d.buffer.data()); break;
        case 2: *static_cast<OMDate*>(d.target) = isNull ? OMDate{} : omBytesToDate(d.buffer.data()); break;
        case 3:
            *static_cast<LongList*>(d.target) = isNull ? LongList{} : omTextToList(std::string(text, d.length));
            break;
        case 4:
        case 5:
            // A NULL integer leaves the target unchanged, unlike the other kinds, which are reset
            // to an empty value.
            if (!isNull)
                std::memcpy(d.target, d.buffer.data(), 4);
            break;
        }
    }
}

// Makes the next traced statement read the trace file setting again.
void CorvanCursor::resetTrace()
{
    TraceState& t = trace();
    std::lock_guard<std::mutex> guard(t.lock);
    t.decided = false;
    t.path.clear();
}
