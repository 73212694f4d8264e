// The repository connection and cursor of the distribution object model over
// the CVN73 call interface.
//
// Repository is the one logged-on connection of the process (user, password
// and service travel apart down to the call interface, so a "/" or "@" in a
// password cannot change the split). CorvanCursor is one cursor on it with
// typed binds and defines for the object model's column kinds; it keeps the
// converted values alive until the statement is done, maps every database
// failure to OMMessage 91 with the database's text, can write the object
// cache's pending updates before it opens, and appends every parsed
// statement text (never a bound value) to the SQL trace file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cvn_call.h"

// A calendar date (no time of day).
struct OMDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const OMDate&) const = default;
    // False for the value a NULL column reads as (all zero).
    bool isValid() const { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }
};

// A point in time, in seconds since the epoch; converted in the local zone.
struct OMTime {
    std::time_t value = -1;
    bool operator==(const OMTime&) const = default;
    // False for the value a NULL column reads as.
    bool isValid() const { return value != -1; }
};

// A list of 32-bit numbers, stored as a text of the numbers joined by ":".
using LongList = std::vector<std::int32_t>;

// The 7-byte DATE form: century + 100, year in century + 100, month, day,
// hour + 1, minute + 1, second + 1. A year below 100 is stored as it is
// (century byte 100). Times are taken and read in the local zone; a date writes
// 00:00:00.
void omTimeToBytes(const OMTime& time, unsigned char out[7]);
void omDateToBytes(const OMDate& date, unsigned char out[7]);
OMTime omBytesToTime(const unsigned char in[7]);
OMDate omBytesToDate(const unsigned char in[7]);
// "1:22:333" for 1, 22, 333; "" for an empty list.
std::string omListToText(const LongList& list);
// Every match of "-?[0-9]+" in `text`, in order ("7:-2:x5" gives 7, -2, 5).
LongList omTextToList(const std::string& text);

// The process-wide repository log-on: user, password and service apart.
struct RepositoryLogon {
    std::string user;
    std::string password;
    std::string service;
    // "user/password" and "@service" when there is a service.
    std::string connectString() const;
};

class Repository {
public:
    // Logs on with the three fields; OMMessage 91 with the database's text on
    // failure. Copies "auto commit" of the settings table (om_settings.h), and
    // with "profile SQL" set runs "alter session set SQL_TRACE = TRUE".
    explicit Repository(const RepositoryLogon& logon);
    // Logs off when still logged on; never throws (a failure is dropped after
    // a line on standard error).
    ~Repository();
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    // Logs off now; OMMessage 91 on failure.
    void logOff();
    // Commits; a failing commit raises OMMessage 91. Clears the needs-commit flag.
    void commit();
    // Rolls the open transaction back (OMMessage 91 on failure).
    void rollback();
    // Marks the savepoint `name` (letters, digits and "_", starting with a
    // letter) in the open write transaction, which it opens when none is.
    // OMMessage 91 on failure or for another name. A commit or rollback ends
    // every savepoint (in auto-commit the next statement does).
    void savepoint(const std::string& name);
    // Undoes the work done since savepoint `name`; the transaction and the
    // savepoint stay. OMMessage 91 when the transaction has no such savepoint.
    void rollbackToSavepoint(const std::string& name);
    // Writes the object cache's modified queue, then commits when needed.
    void commitIfNeeded();
    void markNeedsCommit() { needsCommit_ = true; }
    bool needsCommit() const { return needsCommit_; }
    bool autoCommit() const { return autoCommit_; }
    bool loggedOn() const { return logon_.LoggedOn(); }
    CVN_Logon& logon() { return logon_; }

    // The object model's current repository (set by the object model's start),
    // used by cursors opened without one; null when none.
    static Repository* current();
    static void setCurrent(Repository* repository);

    // The process-wide log-on fields, and the connect string built from them
    // (handed to the console's scripts by rp_connectString, never logged).
    static void setConnectString(const RepositoryLogon& logon);
    static std::string connectString();

private:
    CVN_Logon logon_;
    bool autoCommit_ = false;
    bool needsCommit_ = false;
};

class CorvanCursor {
public:
    // Opens a cursor on `repository` (the current one when null; OMMessage 91
    // when there is none); with `writeFirst` set, first writes the object
    // cache's modified queue. Marks the repository as needing a commit.
    explicit CorvanCursor(int writeFirst = 0, Repository* repository = nullptr);
    // Closes; never throws (a close failure is dropped after a line on
    // standard error).
    virtual ~CorvanCursor();
    CorvanCursor(const CorvanCursor&) = delete;
    CorvanCursor& operator=(const CorvanCursor&) = delete;

    // Drops the previous statement's buffers, writes the text to the SQL trace
    // file when one is set, parses. Resets the rows fetched.
    void parse(const std::string& text);

    // Binds :n to a 32-bit integer field by address (read at each execute);
    // unsigned values travel with their bit pattern.
    void bindInt(int n, const std::int32_t* field);
    void bindInt(int n, const std::uint32_t* field);
    // Binds :n to a copy of `text` as a terminated string of at most
    // `maxLength` bytes with the terminator (2000, or 32000 on request); a
    // longer text raises OMMessage 91 instead of being cut.
    void bindText(int n, const std::string& text, std::size_t maxLength = 2000);
    // Dates and times in the 7-byte form; an invalid one binds as NULL.
    void bindTime(int n, const OMTime& time);
    void bindDate(int n, const OMDate& date);
    void bindList(int n, const LongList& list);

    // Defines output column k. After each fetch of a row the target gets the
    // value; a NULL leaves an integer target as it was and gives "" / an empty
    // list / an invalid date or time. A text longer than the 2000-byte buffer
    // raises OMMessage 91 instead of being cut.
    void defineInt(int k, std::int32_t* target);
    void defineInt(int k, std::uint32_t* target);
    void defineText(int k, std::string* target);
    void defineTime(int k, OMTime* target);
    void defineDate(int k, OMDate* target);
    void defineList(int k, LongList* target);
    // Points the define of output column k at `target`, a field of the kind
    // it was defined for: the following fetches write there.
    void retarget(int k, void* target);
    // Column k into `count` 32-bit integers, for array fetches.
    void defineArray(std::int32_t* array, int count, int k);

    // Executes (OMMessage 91 on failure); marks the repository as needing a
    // commit, and commits at once when it runs in auto-commit.
    void execute();
    // Executes and fetches up to `rows` rows; returns the rows this call
    // delivered (0 when there are none, which is no error).
    long executeAndFetch(int rows = 1);
    // Fetches up to `rows` further rows of the current execution.
    long fetch(int rows);
    // Nothing for 0 (and for 1403 when `noDataIsOk`); else OMMessage 91 with
    // the database's text for `code`.
    void checkError(int code, bool noDataIsOk = false);

    const std::string& statement() const { return statement_; }
    long rowsFetched() const { return rowsFetched_; }
    // The database's code of the last failure this cursor raised, else 0.
    int lastErrorCode() const { return lastErrorCode_; }
    Repository& repository() { return *repository_; }

    // The trace file is decided at the first parse of the process; this makes
    // the next parse decide again (a fresh start of the object model).
    static void resetTrace();

private:
    struct Define;
    void dropStatement();
    Define& addDefine(int k, int kind, int length);
    void convertFetched();
    void afterExecute();

    Repository* repository_ = nullptr;
    CVN_Cursor cursor_;
    std::string statement_;
    long rowsFetched_ = 0;
    int lastErrorCode_ = 0;
    std::list<Define> defines_;
    std::list<std::string> textBinds_;
    std::list<std::array<unsigned char, 7>> dateBinds_;
};
