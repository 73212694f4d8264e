// The parameter groups of an instance: ZEOB_IP_Base and its five kinds
// (types 300 SGA, 301 sort, 302 parallel query, 303 I/O, 320 other), each a
// ZE_OBJECT row under the instance that stores nothing of its own. A group
// is the handle through which the edit page shows the parameters of the
// group (rows of ZE_INSTANCE_PARAMS of its parent and type) as attributes
// and writes the edited values back.
#pragma once

#include "zeli_list.h"
#include "zeob_base.h"
#include "zeob_instanceparams.h"

class ZEUI_Attribute;

class ZEOB_IP_Base : public ZEOB_Base {
public:
    // Status 0x1800, an empty parameter list.
    ZEOB_IP_Base();
    // The row's values and clones of the other group's parameters.
    ZEOB_IP_Base(const ZEOB_IP_Base& other);
    // Deletes the parameters of the list.
    ~ZEOB_IP_Base() override;

    ZELI_List* Params() { return &m_params; }
    // Deletes every parameter of the list and empties it.
    void ClearParmList();
    // The list := the parameters of Parent with this group's type.
    void GetParameters();
    // Header attributes, then one attribute per parameter by its kind.
    void AttributesOnEdit(long adding) override;
    // The descriptor of one parameter of the list.
    void AddAttributeByName(ZEOB_InstanceParams* param);
    // Writes the value of every parameter of the list back (ZE_VALUE only).
    void UpdateFromUI() override;

    static long HasContainers() { return 0; }
    long Containers() override { return 0; }

    // Value-list loaders: TRUE, FALSE; TRUE, FALSE, AUTO.
    static void LoadTrueFalse(ZEUI_Attribute* attribute);
    static void LoadSortDirectWrite(ZEUI_Attribute* attribute);
    // Stores the entered text as it is (an empty entry is accepted).
    static void Validate_empty(ZEVABaseType* value, ZEST_String& text);
    // The value's text, or the text of message 7130 when it is empty.
    static void Display_empty(ZEVABaseType* value, ZEST_String& text);

protected:
    // type and the type's display name as the group's name.
    void Kind(ze_type_t type);

private:
    ZELI_List m_params;
};

#define ZEOB_IP_GROUP(cls, type, ...)                                                                                  \
    class cls : public ZEOB_IP_Base {                                                                                  \
    public:                                                                                                            \
        cls() { Kind(type); }                                                                                          \
        cls(const cls& other) = default;                                                                               \
        /* The common category 9998, then the parameter kinds of the group; */                                         \
        /* 0-terminated. */                                                                                            \
        static void RulesCategories(long* list) { ZEOB_Base::LoadObjectList(list, {9998, __VA_ARGS__, 0}); }           \
    };

ZEOB_IP_GROUP(ZEOB_IP_SGA, ZE_K_OBJ_INSTANCE_SGA, 204, 205, 206, 207, 208, 219)
ZEOB_IP_GROUP(ZEOB_IP_Sort, ZE_K_OBJ_INSTANCE_SORT, 209, 210, 211, 212, 213)
ZEOB_IP_GROUP(ZEOB_IP_ParallelQuery, ZE_K_OBJ_INSTANCE_PARALLEL_QUERY, 221, 222)
ZEOB_IP_GROUP(ZEOB_IP_IO, ZE_K_OBJ_INSTANCE_IO, 215, 216, 217, 218, 220, 223)
ZEOB_IP_GROUP(ZEOB_IP_Other, ZE_K_OBJ_INSTANCE_OTHER, 203)

#undef ZEOB_IP_GROUP
