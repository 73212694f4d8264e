// ZECO_Collect: opening and closing the target connection and completing
// view names for a target reached through a database link.
#include "zeco_collect.h"

#include <cctype>
#include <string_view>

#include "zedb_connection.h"
#include "zeob_instance.h"
#include "zeex_signal.h"
#include "zess_msgids.h"

ZECO_Collect::~ZECO_Collect()
{
    try {
        DisconnectTarget();
    } catch (const ZEEX_Exception&) {
        // The target is gone either way; the messages stay pending.
    }
}

long ZECO_Collect::IsLinkName(const ZEST_String& name)
{
    const std::string_view v = name.View();
    if (v.empty() || v.size() > 30)
        return 0;
    bool part_start = true;
    for (char c : v) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (part_start) {
            if (!std::isalpha(u) || u >= 0x80)
                return 0;
            part_start = false;
        } else if (c == '.') {
            part_start = true;
        } else if (!(std::isalnum(u) && u < 0x80) && c != '_' && c != '$' && c != '#') {
            return 0;
        }
    }
    return part_start ? 0 : 1;
}

void ZECO_Collect::ConnectTarget()
{
    if (m_connected)
        return;
    ZEOB_Instance instance;
    instance.Id(InstanceId());
    instance.SelectById();
    ConnectTarget(instance);
}

void ZECO_Collect::ConnectTarget(ZEOB_Instance& instance)
{
    if (m_connected)
        return;
    const ZEST_String& link = instance.LinkName();
    if (link.View() == "-999" || link.IsEmpty()) {
        ZEDB_ConnectionMgr::ConnectToTarget(instance.ConnectString());
    } else {
        if (!IsLinkName(link))
            zeex_signal_throw<ZEEX_DatabaseException>(ZESS_MSG_BAD_LINK_NAME, link);
        ZEDB_ConnectionMgr::SetLinkName(link);
    }
    m_connected = 1;
}

void ZECO_Collect::DisconnectTarget()
{
    if (!m_connected)
        return;
    m_connected = 0;
    if (ZEDB_ConnectionMgr::LinkUsedFlag())
        ZEDB_ConnectionMgr::ClrLinkName();
    else
        ZEDB_ConnectionMgr::DisconnectTarget();
}

void ZECO_Collect::GetTargetTablename(ZEST_String& name)
{
    const ZEST_String* link = ZEDB_ConnectionMgr::LinkName();
    if (link == nullptr)
        return;
    name += "@";
    name += *link;
}
