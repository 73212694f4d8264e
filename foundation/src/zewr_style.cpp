// ZEWR_Style: the field list of one report style, and the definition error
// 7058 that every lookup of a missing (or duplicate) style or field raises.
#include "zewr_style.h"

#include <algorithm>
#include <memory>

#include "zeex_exception.h"
#include "zemm_message.h"
#include "zeut_msgids.h"

namespace {

constexpr long kStyleFieldText = 7798;
// How many entries the field array grows by when it is full.
constexpr long kGrowth = 10;

}  // namespace

void zewr_definition_error(long text_id, long number)
{
    ZEST_String what;
    what.Format(text_id, ZEST_Arg(number, "%02d"));
    std::unique_ptr<ZEMM_Message> message(ZEMM_Message::NewMessage(ZEUT_MSG_DEFINITION_ERROR));
    message->AddArg(what);
    message->Signal();
    message.release();  // the pending list owns it now
    throw ZEEX_Exception(ZEUT_MSG_DEFINITION_ERROR);
}

ZEWR_Style::ZEWR_Style(zewr_style_name_t name, zewr_style_type_t type) : m_type(type), m_name(name) { }

ZEWR_Style::~ZEWR_Style()
{
    for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it) {
        delete *it;
    }
}

ZEWR_Field* ZEWR_Style::Find_field(zewr_field_name_t name, long raise) const
{
    for (ZEWR_Field* field : m_fields) {
        if (field->Name() == name) {
            return field;
        }
    }
    if (raise != 0) {
        zewr_definition_error(kStyleFieldText, name);
    }
    return nullptr;
}

void ZEWR_Style::Add_field(ZEWR_Field* field)
{
    if (static_cast<long>(m_fields.size()) == m_capacity) {
        m_capacity += kGrowth;
        m_fields.reserve(static_cast<std::size_t>(m_capacity));
    }
    m_fields.push_back(field);
}

void ZEWR_Style::Delete_field(ZEWR_Field* field)
{
    const auto it = std::find(m_fields.begin(), m_fields.end(), field);
    if (it != m_fields.end()) {
        m_fields.erase(it);
    }
}
