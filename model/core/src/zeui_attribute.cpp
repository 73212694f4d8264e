// Attribute descriptors and the entries of their drop-down lists.
#include "zeui_attribute.h"

#include "zeva_basetype.h"

// ---------------------------------------------------------------------------
// ZEUI_AttrListItem

ZEUI_AttrListItem::ZEUI_AttrListItem(const ZEST_String& text) : m_text(std::make_unique<ZEST_String>(text)) { }

// The integer is held by pointer so that null can mean "no value". An entry with value 0 therefore
// still takes part in ValidateFromList and DisplayFromList.
ZEUI_AttrListItem::ZEUI_AttrListItem(const ZEST_String& text, int value)
    : m_text(std::make_unique<ZEST_String>(text)), m_integer(std::make_unique<long>(value))
{ }

ZEUI_AttrListItem::ZEUI_AttrListItem(const ZEST_String& text, const ZEST_String& second)
    : m_text(std::make_unique<ZEST_String>(text)), m_second(std::make_unique<ZEST_String>(second))
{ }

// Deep copy, so both items can be deleted independently. m_text is read without a check because
// every constructor sets it; the other two may be null.
ZEUI_AttrListItem::ZEUI_AttrListItem(const ZEUI_AttrListItem& other)
    : ZEEL_Element(other), m_text(std::make_unique<ZEST_String>(*other.m_text))
{
    if (other.m_integer)
        m_integer = std::make_unique<long>(*other.m_integer);
    if (other.m_second)
        m_second = std::make_unique<ZEST_String>(*other.m_second);
}

ZEUI_AttrListItem::~ZEUI_AttrListItem() = default;

ZEEL_Element* ZEUI_AttrListItem::Clone() const
{
    return new ZEUI_AttrListItem(*this);
}

// ---------------------------------------------------------------------------
// ZEUI_Attribute

namespace {

// Unchecked cast: whatever is put in m_values must be a ZEUI_AttrListItem.
ZEUI_AttrListItem* Item(ZEEL_Element* e)
{
    return static_cast<ZEUI_AttrListItem*>(e);
}

// Appends item to the descriptor's list. The list holds references; the
// descriptor deletes the items itself (ClearValues).
void Own(ZELI_List& list, std::unique_ptr<ZEUI_AttrListItem> item)
{
    // Append comes before release, so if it throws, the unique_ptr still deletes the item.
    list.Append(item.get(), ZELI_REFERENCE);
    item.release();
}

}  // namespace

ZEUI_Attribute::ZEUI_Attribute() = default;

ZEUI_Attribute::~ZEUI_Attribute()
{
    ClearValues();
}

// An entry without an integer is listed, but the two FromList searches skip it.
void ZEUI_Attribute::AddListValue(const ZEST_String& text)
{
    Own(m_values, std::make_unique<ZEUI_AttrListItem>(text));
}

void ZEUI_Attribute::AddListValue(const ZEST_String& text, int value)
{
    Own(m_values, std::make_unique<ZEUI_AttrListItem>(text, value));
}

void ZEUI_Attribute::AddListValue(const ZEST_String& text, const ZEST_String& second)
{
    Own(m_values, std::make_unique<ZEUI_AttrListItem>(text, second));
}

// Resetting m_loaded makes the next LoadValues run the loader again. Item pointers taken from the
// list earlier are invalid after this.
void ZEUI_Attribute::ClearValues()
{
    m_values.Purge([](ZEEL_Element* e) { delete e; });
    m_loaded = 0;
}

// m_loaded is set only after the loader returns: a loader that throws is tried again on the next
// call, and one that starts with ClearValues still ends up marked as loaded. The loader must not
// call LoadValues or DisplayFromList itself, as it would be entered again.
ZELI_List* ZEUI_Attribute::LoadValues()
{
    if (!m_loaded) {
        if (m_loader)
            m_loader(this);
        m_loaded = 1;
    }
    return &m_values;
}

// Searches the list as it stands, without loading it. The text must match exactly and the first
// match wins; on 0 the value is unchanged.
long ZEUI_Attribute::ValidateFromList(ZEVABaseType* value, const ZEST_String& text)
{
    if (!(m_flags & ZEUI_K_LIST))
        return 0;
    for (const ZELI_ListEntry* e = m_values.Head(); e; e = e->Next()) {
        const ZEUI_AttrListItem* item = Item(e->Element());
        if (item->Integer() && item->Text().View() == text.View()) {
            value->Set(static_cast<int32_t>(*item->Integer()), "%ld");
            return 1;
        }
    }
    return 0;
}

// The reverse search, from integer to text: with entries "No" = 0 and "Yes" = 1, a value of 0
// gives "No". If two entries share an integer, the first is shown. On 0 the text is unchanged.
long ZEUI_Attribute::DisplayFromList(ZEVABaseType* value, ZEST_String& text)
{
    if (!(m_flags & ZEUI_K_LIST))
        return 0;
    LoadValues();
    for (const ZELI_ListEntry* e = m_values.Head(); e; e = e->Next()) {
        const ZEUI_AttrListItem* item = Item(e->Element());
        if (item->Integer() && *item->Integer() == value->Int()) {
            text.Copy(item->Text());
            return 1;
        }
    }
    return 0;
}

void ZEUI_Attribute::Validate(ZEVABaseType* value, ZEST_String& text)
{
    if (m_validator)
        m_validator(value, text);
}

// Without a displayer the text stays as the caller passed it.
void ZEUI_Attribute::Display(ZEVABaseType* value, ZEST_String& text)
{
    if (m_displayer)
        m_displayer(value, text);
}
