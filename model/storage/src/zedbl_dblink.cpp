// ZEDBL_DatabaseLink: the link names of the repository database.
#include "zedbl_dblink.h"

#include "zedb_txn.h"
#include "zedb_values.h"

// Reads the distinct link names from SYS.LINK$ into a list of entries. GetDbLinkNames rebuilds
// that list on each call, and a copied object gets its own clones.
ZEDBL_DatabaseLink::ZEDBL_DatabaseLink() = default;

ZEDBL_DatabaseLink::ZEDBL_DatabaseLink(const ZEDBL_DatabaseLink& other)
    : ZEOB_Base(other), m_ownerNum(other.m_ownerNum), m_name(other.m_name), m_ctime(other.m_ctime), m_host(other.m_host)
{
    for (const ZELI_ListEntry* e = other.m_names.Head(); e != nullptr; e = e->Next())
        m_names.Append(e->Element(), ZELI_CLONE);
}

void ZEDBL_DatabaseLink::GetDbLinkNames()
{
    m_names.Purge();
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values results{&m_name};
    txn.OpenStream(ZEST_String("SELECT DISTINCT NAME FROM SYS.LINK$ ORDER BY NAME"), nullptr, results);
    // Every row arrives in the same m_name, so a reference would leave all entries showing one
    // value.
    while (txn.Select() == ZEDB_K_ROW)
        m_names.Append(&m_name, ZELI_CLONE);
    txn.CloseStream();
    txn.Commit();
}
