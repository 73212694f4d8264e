// The repository object in memory: construction, accessors, status words,
// attribute descriptors and the header descriptors of the property pages.
// The operations on the object's row are in zeob_repository.cpp.
#include "zeob_base.h"

#include <cassert>

#include "zedb_txn.h"
#include "zemm_message.h"
#include "zeex_signal.h"
#include "zeob_attributes.h"
#include "zeob_msgids.h"
#include "zeui_attribute.h"
#include "zeut_utility.h"

// Holds a ZE_OBJECT row in memory and describes its values to the property pages. Setters change
// just the members; the row is written by separate operations that bind those members. The
// AddAttribute overloads build descriptors that point at the members and hand them to Append, and
// ClearAttrs frees them. AttributesOnEdit rebuilds the list, reading the parent object once to
// show its name and type. The value -999 stands for unset in ids and stored texts.
const char* const ZEOB_Base::Select_01 = "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2";
const char* const ZEOB_Base::Select_02 =
    "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC";
const char* const ZEOB_Base::Select_03 =
    "SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_POSITION ASC";
const char* const ZEOB_Base::Select_04 =
    "SELECT ZE_ID,ZE_NAME FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC";
const char* const ZEOB_Base::Select_05 =
    "SELECT ZE_ID,ZE_NAME,ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC";
const char* const ZEOB_Base::Select_06 =
    "SELECT ZE_ID,ZE_NAME,ZE_STR_ATTR_01,ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 "
    "ORDER BY ZE_NAME ASC";
const char* const ZEOB_Base::Select_07 = "SELECT ZE_NAME, ZE_STR_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = :1";

namespace {

// The order must follow the numbering of the texts, because KeptSelect turns its argument into an
// index.
const ZEDB_Statement kKeptSelects[] = {
    ZEDB_Statement(ZEOB_Base::Select_01), ZEDB_Statement(ZEOB_Base::Select_02), ZEDB_Statement(ZEOB_Base::Select_03),
    ZEDB_Statement(ZEOB_Base::Select_04), ZEDB_Statement(ZEOB_Base::Select_05), ZEDB_Statement(ZEOB_Base::Select_06),
    ZEDB_Statement(ZEOB_Base::Select_07),
};

}  // namespace

const ZEDB_Statement& ZEOB_Base::KeptSelect(int n)
{
    // Numbers start at 1: KeptSelect(4) returns entry 3, the statement of Select_04. The assert is
    // gone in builds with NDEBUG, so callers must keep to 1 through 7.
    assert(n >= 1 && n <= 7);
    return kKeptSelects[n - 1];
}

ZEOB_Base::ZEOB_Base()
{
    m_type.DataType(ZEVA_K_OBJTYPE);
}

// The descriptors and the cached parent are not copied. The descriptors point at the other
// object's members and belong to its list, so sharing them would have both destructors delete
// them.
ZEOB_Base::ZEOB_Base(const ZEOB_Base& other)
    : m_mod(other.m_mod), m_nameLength(other.m_nameLength), m_id(other.m_id), m_parent(other.m_parent),
      m_type(other.m_type), m_name(other.m_name), m_creDate(other.m_creDate), m_modDate(other.m_modDate),
      m_position(other.m_position), m_status(other.m_status), m_hidden(other.m_hidden), m_newObject(other.m_newObject),
      m_dateAttr01(other.m_dateAttr01)
{
    for (int i = 0; i < ZEOB_NUM_ATTRS; ++i)
        m_num[i] = ZEVA_Int(other.m_num[i]);
    for (int i = 0; i < ZEOB_NUM_ATTRS; ++i)
        m_num[i].DataType(other.m_num[i].DataType());
    for (int i = 0; i < ZEOB_STR_ATTRS; ++i)
        m_str[i] = other.m_str[i];
}

// Takes over the row's contents but not the id, the mask, the name limit or the new-object flag,
// so the target keeps its identity. Pass dates as false when the source was read without its three
// dates; the target then keeps its own.
void ZEOB_Base::TakeRow(const ZEOB_Base& other, bool dates)
{
    if (this == &other)
        return;
    m_parent = other.m_parent;
    m_type = other.m_type;
    m_name = other.m_name;
    if (dates) {
        m_creDate = other.m_creDate;
        m_modDate = other.m_modDate;
        m_dateAttr01 = other.m_dateAttr01;
    }
    m_position = other.m_position;
    m_status = other.m_status;
    m_hidden = other.m_hidden;
    for (int i = 0; i < ZEOB_NUM_ATTRS; ++i)
        m_num[i] = other.m_num[i];
    for (int i = 0; i < ZEOB_STR_ATTRS; ++i)
        m_str[i] = other.m_str[i];
}

// Compares what the row says rather than which row it is: id, status, and creation and
// modification dates do not count, while ZE_DATE_ATTR_01 does.
bool ZEOB_Base::SameValues(ZEOB_Base& other)
{
    if (m_parent.Int() != other.m_parent.Int() || m_type.Int() != other.m_type.Int() ||
        m_name.View() != other.m_name.View() || m_position.Int() != other.m_position.Int() ||
        m_hidden.Int() != other.m_hidden.Int() || m_dateAttr01.View() != other.m_dateAttr01.View())
        return false;
    for (int n = 1; n <= ZEOB_NUM_ATTRS; ++n) {
        // Goes through the virtual NumColumn, so a number that a class keeps past 32 bits is
        // compared as that class holds it.
        if (*NumColumn(n) != *other.NumColumn(n))
            return false;
    }
    for (int i = 0; i < ZEOB_STR_ATTRS; ++i) {
        if (m_str[i].View() != other.m_str[i].View())
            return false;
    }
    return true;
}

ZEOB_Base::~ZEOB_Base()
{
    ClearAttrs();
}

void ZEOB_Base::Reset()
{
    m_id.Set(-999);
    m_parent.Set(-999);
    m_type.Set(0);
    m_name.Copy("");
    m_creDate.Copy("");
    m_modDate.Copy("");
    m_dateAttr01.Copy("");
    for (ZEST_String& s : m_str)
        s.Copy("");
    m_position.Set(0);
    m_status.Set(0);
    m_hidden.Set(0);
    for (ZEVA_Int& n : m_num)
        n.Set(0);
    m_mod = 0;
    // The cached parent belongs to the old parent id and would otherwise be taken for the parent
    // of the next row loaded.
    m_parentObject.reset();
}

// The value is narrowed to 32 bits, and what is returned is the stored value, not the argument.
long ZEOB_Base::Id(long id)
{
    m_id.Set(static_cast<int32_t>(id), "%ld");
    return Id();
}

long ZEOB_Base::Parent(long parent)
{
    m_parent.Set(static_cast<int32_t>(parent), "%ld");
    return Parent();
}

ze_type_t ZEOB_Base::Type(ze_type_t type)
{
    m_type.Set(type, "%ld");
    return Type();
}

long ZEOB_Base::Position(long position)
{
    m_position.Set(static_cast<int32_t>(position), "%ld");
    return Position();
}

long ZEOB_Base::Status(long status)
{
    m_status.Set(static_cast<int32_t>(status), "%ld");
    return Status();
}

ze_bool_t ZEOB_Base::Hidden(ze_bool_t hidden)
{
    m_hidden.Set(hidden, "%ld");
    return Hidden();
}

const ZEST_String& ZEOB_Base::Name(const ZEST_String& name)
{
    // Checked before the copy, so if the check throws, the old name is still in place.
    name.CheckCharCount(static_cast<unsigned long>(m_nameLength));
    return m_name.Copy(name);
}

long ZEOB_Base::StatusOr(long bits)
{
    return Status(Status() | bits);
}

// Keeps just the given bits, where StatusClear removes them: with status 0x9, StatusAnd(0x8)
// leaves 0x8 and StatusClear(0x8) leaves 0x1. Both change memory only; Set_status and Clear_status
// also rewrite the row.
long ZEOB_Base::StatusAnd(long bits)
{
    return Status(Status() & bits);
}

long ZEOB_Base::StatusClear(long bits)
{
    return Status(Status() & ~bits);
}

long ZEOB_Base::NumAttr(int n, long value)
{
    // Attribute numbers start at 1, as in the column names, so NumAttr(1, v) sets m_num[0].
    m_num[n - 1].Set(static_cast<int32_t>(value), "%ld");
    return NumAttr(n);
}

const ZEST_String& ZEOB_Base::StrAttr(int n, const ZEST_String& text)
{
    return StrAttr(n, text, zeob_str_limit(n));
}

const ZEST_String& ZEOB_Base::StrAttr(int n, const ZEST_String& text, unsigned long limit)
{
    text.CheckCharCount(limit);
    return m_str[n - 1].Copy(text);
}

ZEST_String zeob_stored_text(const ZEST_String& text)
{
    // Only the exact text -999 counts as unset and becomes empty; -9990 passes through unchanged.
    return text.View() != "-999" ? text : ZEST_String("");
}

void ZEOB_Base::StoredText(ZEST_String& bound, const ZEST_String& text)
{
    // Writes to a separate buffer, which Insert and Update bind, so the member itself keeps its
    // placeholder.
    bound.Copy(zeob_stored_text(text));
}

void ZEOB_Base::SetNewObjectFlag()
{
    // Derived from the status, so it has to run after the last status change and before the row is
    // written.
    m_newObject.Set(Status_is_set(ZEOB_K_STATUS_NEW) ? 1 : 0);
}

void ZEOB_Base::NotFound() const
{
    // An object read by id has no name yet: its placeholder is no name.
    ZEST_String phrase;
    zeut_get_name(Type(), zeob_stored_text(m_name), phrase);
    zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_NOT_FOUND, phrase);
}

void ZEOB_Base::LoadParentObject()
{
    // Loaded once and kept: a later change of the parent id is not noticed until Reset drops the
    // cached object.
    if (m_parentObject)
        return;
    auto parent = std::make_unique<ZEOB_Base>();
    parent->Id(Parent());
    parent->SelectById();
    // Stored only after the select has succeeded, so a parent that could not be read is not cached
    // half filled.
    m_parentObject = std::move(parent);
}

// Stops at the first 0 and writes no terminator: 401, 402, 0, 403 stores 401 and 402. The caller
// supplies an array with enough room.
void ZEOB_Base::LoadObjectList(long* array, std::initializer_list<long> values)
{
    for (long v : values) {
        if (v == 0)
            return;
        *array++ = v;
    }
}

// ---------------------------------------------------------------------------
// Validation and descriptors

void ZEOB_Base::ThrowWarningIfNotValid()
{
    // Goes by the pending messages, not by the object's values, so any message already waiting
    // counts as a failed validation.
    if (ZEMM_Message::Count() == 0)
        return;
    ZEST_String kind;
    zeut_symbol(Type(), kind);
    zeex_signal_throw<ZEEX_Warning>(ZEOB_MSG_NOT_VALID, kind);
}

void ZEOB_Base::ClearAttrs()
{
    // Descriptors are appended by reference, so the list does not free them itself. Pointers
    // returned by AddAttribute are dead after this.
    m_attributes.Purge([](ZEEL_Element* e) { delete e; });
}

ZEUI_Attribute* ZEOB_Base::Append(std::unique_ptr<ZEUI_Attribute> d)
{
    // Appending before the release leaves the descriptor with its unique_ptr should Append throw.
    m_attributes.Append(d.get(), ZELI_REFERENCE);
    return d.release();
}

namespace {

std::unique_ptr<ZEUI_Attribute> Descriptor(ZEVABaseType* value, long label, const ZEST_String* text, long flags)
{
    auto d = std::make_unique<ZEUI_Attribute>();
    d->Value(value);
    // A given text wins over the label number; the overloads with a text pass 0 as the number.
    if (text)
        d->LabelText(*text);
    else
        d->Label(label);
    d->Flags(flags);
    return d;
}

void Callbacks(ZEUI_Attribute& d, zeui_loader_t loader, zeui_convert_t validator, zeui_convert_t displayer)
{
    d.Loader(loader);
    d.Validator(validator);
    d.Displayer(displayer);
}

}  // namespace

ZEUI_Attribute* ZEOB_Base::AddAttribute(ZEVABaseType* value, long label, long flags, zeui_loader_t loader,
                                        zeui_convert_t validator, zeui_convert_t displayer)
{
    auto d = Descriptor(value, label, nullptr, flags);
    Callbacks(*d, loader, validator, displayer);
    return Append(std::move(d));
}

ZEUI_Attribute* ZEOB_Base::AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, zeui_loader_t loader,
                                        zeui_convert_t validator, zeui_convert_t displayer)
{
    auto d = Descriptor(value, 0, &label, flags);
    Callbacks(*d, loader, validator, displayer);
    return Append(std::move(d));
}

ZEUI_Attribute* ZEOB_Base::AddAttribute(ZEVABaseType* value, long label, long flags, long min, long max)
{
    auto d = Descriptor(value, label, nullptr, flags);
    d->Range(min, max);
    return Append(std::move(d));
}

ZEUI_Attribute* ZEOB_Base::AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, long min, long max)
{
    auto d = Descriptor(value, 0, &label, flags);
    d->Range(min, max);
    return Append(std::move(d));
}

ZEUI_Attribute* ZEOB_Base::AddAttribute(ZEVABaseType* value, const ZEST_String& label, long flags, zeui_loader_t loader,
                                        zeui_convert_t validator, zeui_convert_t displayer, long min, long max)
{
    auto d = Descriptor(value, 0, &label, flags);
    Callbacks(*d, loader, validator, displayer);
    d->Range(min, max);
    return Append(std::move(d));
}

// Text rows take no range, hence the two -999. Number rows go through NumColumn, so the page edits
// the value the class really uses, even one wider than 32 bits.
ZEUI_Attribute* ZEOB_Base::AddAttribute(const ZEOB_AttributeRow& row)
{
    if (row.text)
        return AddAttribute(AddrStrAttr(row.slot), row.label, row.flags, -999, -999);
    return AddAttribute(NumColumn(row.slot), row.label, row.flags, row.range.min, row.range.max);
}

void ZEOB_Base::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
}

void ZEOB_Base::AddHeaderAttributes(long adding)
{
    // A new object starts with an empty name that can be edited; for an existing one the name is
    // read-only.
    if (adding)
        Name(ZEST_String(""));
    AddAttribute(&m_name, ZEOB_MSG_LABEL_NAME, adding ? 0 : ZEUI_K_READONLY, -999, -999);
    AddAttribute(&m_type, ZEOB_MSG_LABEL_TYPE, ZEUI_K_READONLY, -999, -999);
    // A root object (a tuning session) has no parent row to show.
    if (Parent() != 0) {
        LoadParentObject();
        // This descriptor and the next point into m_parentObject, so they are valid only as long
        // as that cached object lives.
        AddAttribute(m_parentObject->AddrName(), ZEOB_MSG_LABEL_PARENT_NAME, ZEUI_K_READONLY, -999, -999);
        AddAttribute(m_parentObject->AddrType(), ZEOB_MSG_LABEL_PARENT_TYPE, ZEUI_K_READONLY, -999, -999);
    }
    AddAttribute(&m_creDate, ZEOB_MSG_LABEL_CREATED, ZEUI_K_READONLY, -999, -999);
    AddAttribute(&m_modDate, ZEOB_MSG_LABEL_MODIFIED, ZEUI_K_READONLY, -999, -999);
}
