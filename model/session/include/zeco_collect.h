// ZECO_Collect: the collection driver's record, here its target connection:
// at most one connection to the target database at a time, opened for one
// instance of the session, either a log-on of its own with the instance's
// connect string or a second log-on with the repository's connect string
// that reads the target's dictionary through the database link the instance
// names. Dictionary and dynamic view names of every target query are
// completed through GetTargetTablename.
//
// The connection manager keeps one process-wide target connection and link
// name, so one record at a time holds the target. GUI thread only.
#pragma once

#include "zest_string.h"
#include "zeva_int.h"

class ZEOB_Instance;

class ZECO_Collect {
public:
    ZECO_Collect() = default;
    ZECO_Collect(const ZECO_Collect&) = delete;
    ZECO_Collect& operator=(const ZECO_Collect&) = delete;
    // Closes a target connection this record still holds.
    ~ZECO_Collect();

    long InstanceId() const { return m_instanceId.Int(); }
    long InstanceId(long id)
    {
        m_instanceId = ZEVA_Int(id);
        return id;
    }
    // 1 while this record holds the target connection.
    long Connected() const { return m_connected; }

    // Nothing when connected. Else reads the instance with InstanceId (not
    // found: warning 7053 before any log-on) and connects through it.
    void ConnectTarget();
    // Nothing when connected. An instance without a link name: log-on with
    // its connect string. With one: the name must be a plain identifier
    // (letters, digits, "_", "$", "#", parts joined by ".", beginning with a
    // letter, at most 30 characters), else 7071 and ZEEX_DatabaseException
    // before any session is opened; then the connection manager opens the
    // target with the repository's connect string and keeps the link name.
    // Connection failures are the connection manager's (7084, 7068, log-on).
    void ConnectTarget(ZEOB_Instance& instance);
    // Nothing when this record is not connected. Else drops the link name
    // (which closes the target) or closes the target; the flag becomes 0.
    void DisconnectTarget();
    // Appends "@" and the link name to the view name when the target is
    // reached through a link; otherwise leaves it unchanged.
    static void GetTargetTablename(ZEST_String& name);
    // 1 when name is a database link name this record accepts.
    static long IsLinkName(const ZEST_String& name);

private:
    long m_connected = 0;
    ZEVA_Int m_instanceId{-999};
};
