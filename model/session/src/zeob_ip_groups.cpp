// The parameter groups: loading a group's parameters, their attribute
// descriptors by parameter kind and writing the edited values back.
#include "zeob_ip_groups.h"

#include <string>

#include "zedm_nodes.h"
#include "zeob_instancestats.h"
#include "zest_utf8.h"
#include "zetx_catalogue.h"
#include "zeui_attribute.h"
#include "zeut_utility.h"

namespace {

ZEST_String DefaultedText()
{
    // The catalogue may give null for a text it lacks. That becomes an empty text, so the
    // ZEST_String constructor is not handed a null pointer.
    const char* text = ZETX_Catalogue::Text(7130);
    return ZEST_String(text ? text : "");
}

void DeleteParam(ZEEL_Element* e)
{
    // Purge hands over each entry as the plain element type. The cast is unchecked, so m_params
    // may hold nothing but ZEOB_InstanceParams objects created with new.
    delete static_cast<ZEOB_InstanceParams*>(e);
}

// Flags of the descriptors: read-only, typed, from a list.
constexpr long kReadOnly = ZEUI_K_READONLY;
constexpr long kList = ZEUI_K_LIST;
constexpr long kEdit = 194;

}  // namespace

// The list is set up in reference mode, and this class frees the parameters itself through
// ClearParmList.
ZEOB_IP_Base::ZEOB_IP_Base() : m_params(ZELI_REFERENCE)
{
    Status(ZEOB_K_STATUS_COMMITTED | ZEOB_K_STATUS_DATABASE);
}

ZEOB_IP_Base::ZEOB_IP_Base(const ZEOB_IP_Base& other) : ZEOB_Base(other), m_params(ZELI_REFERENCE)
{
    // Each parameter is cloned because both objects purge their own list. With shared pointers,
    // the second destructor would delete parameters that are already gone.
    for (const ZELI_ListEntry* e = other.m_params.Head(); e != nullptr; e = e->Next())
        m_params.Append(e->Element()->Clone(), ZELI_REFERENCE);
}

ZEOB_IP_Base::~ZEOB_IP_Base()
{
    ClearParmList();
}

void ZEOB_IP_Base::Kind(ze_type_t type)
{
    // GetParameters later queries by this type, so Kind decides which parameters the group loads
    // as well as the name it shows.
    Type(type);
    ZEST_String name;
    Name(zeut_symbol(type, name));
}

void ZEOB_IP_Base::ClearParmList()
{
    m_params.Purge(DeleteParam);
}

void ZEOB_IP_Base::GetParameters()
{
    // Reloading deletes the parameters of the previous load, so pointers to them or to their
    // values end here.
    ClearParmList();
    ZEOB_InstanceParams query;
    // The parent of a group is its instance. Together with the group's type it selects the rows
    // that are put into m_params.
    query.Instance(Parent());
    query.Type(Type());
    query.GetByInstanceType(&m_params);
}

void ZEOB_IP_Base::AttributesOnEdit(long adding)
{
    // The old attributes go first. They were built on addresses inside the parameters that
    // GetParameters deletes two steps later.
    ClearAttrs();
    AddHeaderAttributes(adding);
    GetParameters();
    for (const ZELI_ListEntry* e = m_params.Head(); e != nullptr; e = e->Next())
        AddAttributeByName(static_cast<ZEOB_InstanceParams*>(e->Element()));
}

// Binds one attribute straight to a field of the parameter, so the parameter must outlive the
// attribute. An upper bound of -999 lies below every lower bound it is paired with here and marks
// a bound that is not given.
void ZEOB_IP_Base::AddAttributeByName(ZEOB_InstanceParams* param)
{
    const ZEST_String& label = param->Name();
    // Whole-number kinds are bound to the integer field, not to the text. UpdateFromUI has to
    // carry the number over to the text before it is stored.
    auto integer = [&](long min, long max) {
        AddAttribute(param->AddrValueInt(), label, kEdit, nullptr, nullptr, nullptr, min, max);
    };
    switch (param->ParamTypeIs()) {
    // The one kind with its own validate and display functions, so that an empty value can appear
    // as the defaulted text.
    case ZE_K_OBJ_IP_COMPATIBLE:
        AddAttribute(param->AddrValue(), label, kEdit, nullptr, Validate_empty, Display_empty, 1, -999);
        break;
    case ZE_K_OBJ_IP_DB_BLOCK_BUFFERS:
    case ZE_K_OBJ_IP_SHARED_POOL_SIZE:
    case ZE_K_OBJ_IP_SHARED_POOL_RES_SIZE:
    case ZE_K_OBJ_IP_SPR_SIZE_MIN_ALLOC:
    case ZE_K_OBJ_IP_LOG_BUFFER:
    case ZE_K_OBJ_IP_DB_FILE_MBR_COUNT:
    case ZE_K_OBJ_IP_OPEN_CURSORS:
    case ZE_K_OBJ_IP_DB_WRITERS: integer(1, -999); break;
    case ZE_K_OBJ_IP_SORT_DIRECT_WRITE:
        AddAttribute(param->AddrValue(), label, kList, LoadSortDirectWrite, nullptr, nullptr, -999, -999);
        break;
    case ZE_K_OBJ_IP_SORT_WRITE_BUFFERS: integer(2, 8); break;
    case ZE_K_OBJ_IP_SORT_WRITE_BUFFER_SIZE: integer(32768, 65536); break;
    case ZE_K_OBJ_IP_SORTAREA_SIZE: integer(2048, -999); break;
    case ZE_K_OBJ_IP_SORTAREA_RETAIN_SIZE:
    case ZE_K_OBJ_IP_LOG_CKPOINT_INTERVAL:
    case ZE_K_OBJ_IP_LOG_CKPOINT_TIMEOUT: integer(0, -999); break;
    case ZE_K_OBJ_IP_DB_FILE_SWRITES: integer(1, 24); break;
    case ZE_K_OBJ_IP_PARAL_MIN_SERVERS:
    case ZE_K_OBJ_IP_PARAL_MAX_SERVERS: integer(0, 256); break;
    case ZE_K_OBJ_IP_CHECKPOINT_PROCESS:
        AddAttribute(param->AddrValue(), label, kList, LoadTrueFalse, nullptr, nullptr, -999, -999);
        break;
    case ZE_K_OBJ_NONE:
        AddAttribute(param->AddrValue(), label, kReadOnly, nullptr, nullptr, nullptr, -999, -999);
        break;
    default: AddAttribute(param->AddrValue(), label, kEdit, nullptr, nullptr, nullptr, 1, -999); break;
    }
}

void ZEOB_IP_Base::UpdateFromUI()
{
    const ZEST_String defaulted = DefaultedText();
    for (const ZELI_ListEntry* e = m_params.Head(); e != nullptr; e = e->Next()) {
        auto* p = static_cast<ZEOB_InstanceParams*>(e->Element());
        // Only integer fields that hold a number replace the text: 500 becomes "500", while -999
        // leaves the text as it is.
        if (p->ValueInt() != -999)
            p->Value(ZEST_String(std::to_string(p->ValueInt()).c_str()));
        // Undoes Display_empty: the defaulted text, in upper or lower case, goes back to an empty
        // value. It applies to the parameter named "compatible" alone, so the same words in
        // another parameter are kept.
        if (zest_utf8::EqualNoCase(p->Value().View(), defaulted.View()) && p->Name().View() == "compatible")
            p->Value(ZEST_String(""));
        // Runs for every parameter in the list, changed or not.
        p->UpdateValue();
    }
}

void ZEOB_IP_Base::LoadTrueFalse(ZEUI_Attribute* attribute)
{
    attribute->AddListValue(ZEST_String("TRUE"), ZEST_String("TRUE"));
    attribute->AddListValue(ZEST_String("FALSE"), ZEST_String("FALSE"));
}

void ZEOB_IP_Base::LoadSortDirectWrite(ZEUI_Attribute* attribute)
{
    attribute->AddListValue(ZEST_String("TRUE"), ZEST_String("TRUE"));
    attribute->AddListValue(ZEST_String("FALSE"), ZEST_String("FALSE"));
    attribute->AddListValue(ZEST_String("AUTO"), ZEST_String("AUTO"));
}

// Takes over any text, including an empty one. The attribute must be bound to a ZEST_String, since
// the cast is not checked.
void ZEOB_IP_Base::Validate_empty(ZEVABaseType* value, ZEST_String& text)
{
    static_cast<ZEST_String*>(value)->Copy(text);
}

void ZEOB_IP_Base::Display_empty(ZEVABaseType* value, ZEST_String& text)
{
    text.Copy(*static_cast<ZEST_String*>(value));
    // A value the repository holds as NULL reads back as the missing text.
    if (text.View().empty() || text.View() == "-999")
        text = DefaultedText();
}

// The navigator's group nodes build group objects, read by id; the
// statistics node reads its object with the newest sample.
namespace {

zedm_object_hooks_t Stats_hooks()
{
    // Only the select hook is replaced. The others stay those the template supplies for the class.
    zedm_object_hooks_t hooks = zedm_hooks_of<ZEOB_InstanceStats>();
    hooks.select = [](ZEOB_Base* object) { static_cast<ZEOB_InstanceStats*>(object)->SelectById(); };
    return hooks;
}

}  // namespace

ZEDM_NODE_HOOKS(ZEDM_DIR_IP_SGA, zedm_hooks_of<ZEOB_IP_SGA>());
ZEDM_NODE_HOOKS(ZEDM_DIR_IP_Sort, zedm_hooks_of<ZEOB_IP_Sort>());
ZEDM_NODE_HOOKS(ZEDM_DIR_IP_ParallelQuery, zedm_hooks_of<ZEOB_IP_ParallelQuery>());
ZEDM_NODE_HOOKS(ZEDM_DIR_IP_IO, zedm_hooks_of<ZEOB_IP_IO>());
ZEDM_NODE_HOOKS(ZEDM_DIR_IP_Other, zedm_hooks_of<ZEOB_IP_Other>());
ZEDM_NODE_HOOKS(ZEDM_DIR_InstanceStats, Stats_hooks());
