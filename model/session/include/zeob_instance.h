// ZEOB_Instance: one instance of a session's database (type 200, parent the
// database), as far as the target connection needs it: how to reach the
// target, by its own log-on (user, password, service) or through a database
// link of the repository connection. The rest of the instance record, its
// repository operations and its definition file are added beside these
// members.
#pragma once

#include "zeob_base.h"
#include "zest_string.h"

class ZEOB_Instance : public ZEOB_Base {
public:
    // ZEOB_Base defaults, then type 200, status 0x1800, name length 39,
    // LinkName and Username "-999", ServiceName and Password empty.
    ZEOB_Instance();
    ~ZEOB_Instance() override;

    // Text attributes (ZE_STR_ATTR_01, 02, 04, 05), at most 30 characters
    // each: a longer text is refused with 7087 and the old value kept.
    const ZEST_String& LinkName() const { return StrAttr(1); }
    const ZEST_String& LinkName(const ZEST_String& t) { return StrAttr(1, t); }
    const ZEST_String& Username() const { return StrAttr(2); }
    const ZEST_String& Username(const ZEST_String& t) { return StrAttr(2, t); }
    const ZEST_String& ServiceName() const { return StrAttr(4); }
    const ZEST_String& ServiceName(const ZEST_String& t) { return StrAttr(4, t); }
    const ZEST_String& Password() const { return StrAttr(5); }
    const ZEST_String& Password(const ZEST_String& t) { return StrAttr(5, t); }

    // The user name, then "/" and the password when there is one, then "@"
    // and the service when there is one; built in the instance's buffer
    // (wiped when the instance goes) and returned from it.
    const ZEST_String& ConnectString();

private:
    ZEST_String m_connect;
};
