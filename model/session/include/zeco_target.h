// ZECO_TargetSession: the log-on to the target database that collection
// reads, as an object that logs off when it goes, and the names of the
// target's dictionary and dynamic views. The target is either a log-on of
// its own ("user/password@service") or a second log-on with the
// repository's connect string that reads the target's dictionary through a
// database link; every query on the target writes its view names through
// TargetView so that they carry the link in that case.
//
// It sits below the object families: instances, parameters, statistics and
// the database use it to reach the target, and the collection driver above
// them holds one for its run. It keeps no instance: ZEOB_Instance::OpenTarget
// opens one from an instance's row.
//
// The connection manager (zedb_connection.h) keeps one process-wide target
// connection and link name, so one open session at a time holds the
// target. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "zedb_connection.h"

class ZEDB_Statement;

class ZEST_String;

class ZECO_TargetSession {
public:
    // Not open.
    ZECO_TargetSession() = default;
    // Closes an open session. A failing log-off is not thrown from here:
    // the target is gone either way and its messages stay pending.
    ~ZECO_TargetSession();
    ZECO_TargetSession(const ZECO_TargetSession&) = delete;
    ZECO_TargetSession& operator=(const ZECO_TargetSession&) = delete;

    // Nothing when open. Else logs on to the target with connect
    // ("user/password@service"). Failures are the connection manager's
    // (7084 a target is connected already, the log-on's own); the session
    // then stays closed.
    void Open(const ZEST_String& connect);
    // The same with the user, password and service given apart, as they
    // reach the log-on (a "/" or "@" in a password is part of it).
    void Open(std::string_view user, std::string_view password, std::string_view service);
    // Nothing when open. Else link must be a link name (IsLinkName), or
    // message 7071 and ZEEX_DatabaseException before any log-on; then the
    // connection manager opens the target with the repository's connect
    // string and keeps the link name (7069 without a repository, 7068 a
    // link name set already, 7084).
    void OpenLink(const ZEST_String& link);
    // Nothing when not open. Else drops the link name (which closes the
    // target) or closes the target. The session is closed afterwards even
    // when the log-off fails; that failure is then thrown.
    void Close();
    // 1 while this session holds the target.
    long IsOpen() const { return m_open; }
    // Takes the open target of a log-on of its own out of the connection
    // manager, still logged on, for a later Resume; the session is closed
    // afterwards. A target read through a link is closed instead (opening
    // it again logs on only when the repository's log-on does not share
    // it) and nothing is held. Not open: nothing held.
    ZEDB_HeldTarget Hold();
    // Opens this session on a target held before (nothing when held holds
    // nothing or this session is open). Another target connected: 7084.
    void Resume(ZEDB_HeldTarget& held);

    // The view name as the target's queries write it: name, followed by
    // "@" and the link name while the target is reached through a link.
    static std::string TargetView(std::string_view name);
    // The statement kept prepared for a target query whose text holds view
    // names completed by TargetView: such a text depends on the link, so it
    // cannot be one fixed statement (fixed texts are namespace-scope
    // ZEDB_Statement constants). One statement per distinct text, made at
    // its first use and kept for the process (a few dozen per link).
    static const ZEDB_Statement& Statement(const std::string& text);
    // What tells one running instance from another on the connected
    // target: its database's name and creation, then the instance's
    // start-up (V$INSTANCE's julian day and seconds) where the target shows
    // it; an older server shows no V$INSTANCE, and its database's name and
    // creation tell it. Two ways to one instance (directly and through a
    // link) give the same text. Empty when the target does not show its
    // database, or when the text would pass the 257 characters an instance
    // row keeps: the instance then counts as one of its own. The messages
    // pending before stay, the probes' do not.
    static std::string RunningIdentity();
    // The seconds from the connected instance's start-up (V$INSTANCE's
    // julian day and seconds past midnight) to the target's clock now
    // (SYSDATE), at least 1 and at most 2147483647; -1 when the target
    // shows no start-up (an older server without V$INSTANCE). A shared SQL
    // area counts its executions over that time. The messages pending
    // before stay, the probe's do not.
    static long SecondsSinceStartup();
    // 1 when name is a plain identifier a link may have: letters, digits,
    // "_", "$", "#", parts joined by "." each beginning with a letter, at
    // most 30 characters; else 0.
    static long IsLinkName(const ZEST_String& name);

private:
    long m_open = 0;
};
