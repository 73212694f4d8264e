// ZEDBL_DatabaseLink: the names of the database links the repository
// database defines, for the database page's choice of link. Never stored:
// no type code, no row. A link's user and password are never read, and the
// object has no member for them.
#pragma once

#include "zeli_list.h"
#include "zeob_base.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEDBL_DatabaseLink : public ZEOB_Base {
public:
    // Empty members, an empty name list.
    ZEDBL_DatabaseLink();
    // Its own copies of the names.
    ZEDBL_DatabaseLink(const ZEDBL_DatabaseLink& other);
    ~ZEDBL_DatabaseLink() override = default;

    ZEVA_Int* OwnerNum() { return &m_ownerNum; }
    const ZEST_String& LinkName() const { return m_name; }
    const ZEST_String& LinkName(const ZEST_String& name) { return m_name = name; }
    ZEST_String* AddrName() { return &m_name; }
    ZEST_String* AddrCtime() { return &m_ctime; }
    ZEST_String* AddrHost() { return &m_host; }
    // The link names found (the list owns them).
    ZELI_List* DbLinkName() { return &m_names; }

    // The list emptied, then the names of SYS.LINK$ of the repository
    // database, whole (a name with "." is one link) and each once, in name
    // order.
    void GetDbLinkNames();

private:
    ZEVA_Int m_ownerNum{0};
    ZEST_String m_name;
    ZEST_String m_ctime;
    ZEST_String m_host;
    ZELI_List m_names{ZELI_CLONE};
};
