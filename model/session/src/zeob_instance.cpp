// ZEOB_Instance: defaults and the connect string of the target log-on.
#include "zeob_instance.h"

#include <string>

ZEOB_Instance::ZEOB_Instance()
{
    Type(ZE_K_OBJ_INSTANCE);
    Status(0x1800);
    NameLength(39);
    LinkName(ZEST_String("-999"));
    Username(ZEST_String("-999"));
}

ZEOB_Instance::~ZEOB_Instance()
{
    m_connect.Copy(std::string(m_connect.View().size(), ' ').c_str());
}

const ZEST_String& ZEOB_Instance::ConnectString()
{
    std::string s(Username().View());
    if (Password().IsNotEmpty())
        s.append("/").append(Password().View());
    if (ServiceName().IsNotEmpty())
        s.append("@").append(ServiceName().View());
    m_connect.Copy(s.c_str());
    s.assign(s.size(), ' ');
    return m_connect;
}
