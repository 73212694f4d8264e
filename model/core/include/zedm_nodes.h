// The navigator's node classes: one ZEDM_DIR_ class per kind of repository
// object, each fixing the folders below its objects, the user-rule categories
// the object editor offers, the GUI commands that apply and how the full
// object is loaded for the property pages. The classes are rows of one table
// (zedm_node_classes(), the data), served by one implementation
// (ZEDM_DIR_Node); the named classes only pick their row.
//
// The full objects belong to the object families above the core. A family
// installs the loading hooks of its node class (ZEDM_DIR_Node::Install):
// how to build the object, how to read it, the extra step after reading and
// the column list the attribute editor offers. Until it does, a node class
// loads a plain ZEOB_Base of the node's type, read by id.
#pragma once

#include <initializer_list>
#include <vector>

#include "zedm_directory.h"

class ZEOB_Base;

// How a node class reads its object in mode 0.
enum zedm_select_t : long {
    ZEDM_SELECT_BY_ID = 0,  // ZEOB_Base::SelectById
    ZEDM_SELECT_OWN = 1,  // the object class's own select
};

// One node class as data.
struct zedm_node_class_t {
    const char* name;  // the class name, e.g. "ZEDM_DIR_Table"
    std::vector<long> codes;  // type codes whose nodes it makes
    std::vector<long> containers;  // folder codes, in order
    std::vector<long> categories;  // user-rule categories, in order
    long has_containers, exportable, validatable, deletable;
    long has_object;  // 0: LoadObject answers null in both modes
    long mask;  // modification mask before the select; -1 keeps the constructor's
    zedm_select_t select;
    long column_list;  // 1: the class keeps a static column-list pointer
};

// The 30 node classes in table order.
const std::vector<zedm_node_class_t>& zedm_node_classes();
// The row of a class by name; null when none.
const zedm_node_class_t* zedm_node_class(const char* name);

// The hooks through which an object family loads the objects of one node
// class. Null members keep the default.
struct zedm_object_hooks_t {
    // A new object of the class with its constructor defaults.
    ZEOB_Base* (*make)() = nullptr;
    // Reads the object whose id was set (select kind of the class).
    void (*select)(ZEOB_Base* object) = nullptr;
    // The extra step after a successful select (mode 0) or after building a
    // new object (other modes).
    void (*after)(ZEOB_Base* object, ZEDM_Directory& node, long mode) = nullptr;
    // The loaded object's column list, for classes that keep one.
    ZELI_List* (*columns)(ZEOB_Base* object) = nullptr;
};

// The hooks of an object family's class T whose default constructor gives
// the object with its defaults: make builds a T; the read stays the class's
// default (ZEOB_Base::SelectById) until the family sets select.
template <class T>
zedm_object_hooks_t zedm_hooks_of()
{
    zedm_object_hooks_t hooks;
    hooks.make = []() -> ZEOB_Base* { return new T; };
    return hooks;
}

// Installs the hooks of a node class when the library loads, in one line of
// the family's folder (model/session's zedm_family_hooks.cpp, say):
//     ZEDM_NODE_HOOKS(ZEDM_DIR_Database, zedm_hooks_of<ZEOB_Database>());
#define ZEDM_NODE_HOOKS(cls, hooks)                                                                                    \
    [[maybe_unused]] static const long cls##_hooks_installed = ZEDM_DIR_Node::Install(#cls, hooks)

// The shared behaviour of every node class: the answers of its table row
// and the held object.
class ZEDM_DIR_Node : public ZEDM_Directory {
public:
    explicit ZEDM_DIR_Node(const zedm_node_class_t& cls) : m_class(&cls) { }
    // Releases the held object before the node part goes.
    ~ZEDM_DIR_Node() override;

    void Containers(long* list) override;
    void RulesCategories(long* list) override;
    long HasContainers() override { return m_class->has_containers; }
    long IsExportable() override { return m_class->exportable; }
    long IsUserValidatable() override { return m_class->validatable; }
    long IsUserDeletable() override { return m_class->deletable; }
    // Releases the held object, builds a new one and holds it; mode 0 sets
    // the mask and the id and reads it (a failed read passes its exception
    // on and the object stays held), then takes the extra step and points
    // the class's column list at the object's. Classes without an object:
    // null in both modes.
    ZEOB_Base* LoadObject(long mode) override;
    std::unique_ptr<ZEOB_Base> NewObject() override;
    // Destroys the held object; the class's column list is cleared when it
    // pointed into it.
    void UnloadObject() override;

    const zedm_node_class_t& NodeClass() const { return *m_class; }
    ZEOB_Base* HeldObject() const { return m_object; }

    // Installs the hooks of the class named `name`; returns 0 when there is
    // no such class.
    static long Install(const char* name, const zedm_object_hooks_t& hooks);
    // The column list of the class named `name` (Index, View, Constraint):
    // the list of the object a node of that class holds, else null.
    static ZELI_List* ColumnList(const char* name);

protected:
    // Releases the held object, builds the class's object, sets its id and
    // reads it (the family's select, else ZEOB_Base::SelectById), then
    // holds it: the no-argument loads of the environment and workload
    // nodes.
    ZEOB_Base* LoadPlain(ze_type_t type);

private:
    const zedm_node_class_t* m_class;
    ZEOB_Base* m_object = nullptr;
};

// A node of the class of a type code; null for a code no class takes.
ZEDM_Directory* zedm_make_node(long type);
// Whether object id is a view (a 401 row with ZE_NUM_ATTR_01 2).
long zedm_is_view(long id);

#define ZEDM_NODE_CLASS(cls)                                                                                           \
    class cls : public ZEDM_DIR_Node {                                                                                 \
    public:                                                                                                            \
        cls() : ZEDM_DIR_Node(*zedm_node_class(#cls)) { }                                                              \
    };
ZEDM_NODE_CLASS(ZEDM_DIR_Tunesession)
ZEDM_NODE_CLASS(ZEDM_DIR_Database)
ZEDM_NODE_CLASS(ZEDM_DIR_Instance)
ZEDM_NODE_CLASS(ZEDM_DIR_IP_SGA)
ZEDM_NODE_CLASS(ZEDM_DIR_IP_Sort)
ZEDM_NODE_CLASS(ZEDM_DIR_IP_ParallelQuery)
ZEDM_NODE_CLASS(ZEDM_DIR_IP_IO)
ZEDM_NODE_CLASS(ZEDM_DIR_IP_Other)
ZEDM_NODE_CLASS(ZEDM_DIR_InstanceStats)
ZEDM_NODE_CLASS(ZEDM_DIR_Lschema)
ZEDM_NODE_CLASS(ZEDM_DIR_Table)
ZEDM_NODE_CLASS(ZEDM_DIR_Column)
ZEDM_NODE_CLASS(ZEDM_DIR_Constraint)
ZEDM_NODE_CLASS(ZEDM_DIR_View)
ZEDM_NODE_CLASS(ZEDM_DIR_Index)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnCluster)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnTablespace)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnSegment)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnDatafile)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnSynonym)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnDbUser)
ZEDM_NODE_CLASS(ZEDM_DIR_CvnDbUserQuota)
ZEDM_NODE_CLASS(ZEDM_DIR_HWEnvironment)
ZEDM_NODE_CLASS(ZEDM_DIR_Disk)
ZEDM_NODE_CLASS(ZEDM_DIR_Application)
ZEDM_NODE_CLASS(ZEDM_DIR_Program)
ZEDM_NODE_CLASS(ZEDM_DIR_Transaction)
ZEDM_NODE_CLASS(ZEDM_DIR_Request)
#undef ZEDM_NODE_CLASS

// The environment and workload folders' owners: no object through the
// virtual LoadObject; a no-argument LoadObject reads their object by id.
class ZEDM_DIR_Environment : public ZEDM_DIR_Node {
public:
    ZEDM_DIR_Environment() : ZEDM_DIR_Node(*zedm_node_class("ZEDM_DIR_Environment")) { }
    using ZEDM_DIR_Node::LoadObject;
    ZEOB_Base* LoadObject() { return LoadPlain(ZE_K_OBJ_ENVIRONMENT); }
};
class ZEDM_DIR_Workload : public ZEDM_DIR_Node {
public:
    ZEDM_DIR_Workload() : ZEDM_DIR_Node(*zedm_node_class("ZEDM_DIR_Workload")) { }
    using ZEDM_DIR_Node::LoadObject;
    ZEOB_Base* LoadObject() { return LoadPlain(ZE_K_OBJ_WORKLOAD); }
};
