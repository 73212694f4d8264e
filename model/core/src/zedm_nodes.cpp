// The navigator's node classes as one table, their shared implementation
// (ZEDM_DIR_Node), the object-loading hooks the object families install, and
// the choice of a node class by type code.
#include "zedm_nodes.h"

#include <cstring>
#include <map>
#include <string>

#include "zedb_txn.h"
#include "zeob_base.h"
#include "zedb_values.h"

namespace {

// Keeps one table of node classes and uses it to make nodes by type code and to load the
// repository object a node holds. A node works from its m_class row, which says whether it has an
// object, which mask applies and whether a column list is read. Object families call Install to
// put hooks into a per-class state keyed by class name; where a hook is null, loading falls back
// to a plain ZEOB_Base and SelectById. That state is shared by the nodes of a class, so its column
// list comes from whichever of them last read one.
std::vector<long> Range(std::initializer_list<long> head, long from, long to, std::initializer_list<long> tail = {})
{
    std::vector<long> v(head);
    // Both ends are included: Range({200}, 203, 223) gives 200 and then the 21 codes 203 to 223.
    // With from above to, just head and tail remain.
    for (long c = from; c <= to; ++c)
        v.push_back(c);
    v.insert(v.end(), tail);
    return v;
}

// Tells LoadObject to leave the object's mask alone. Zero cannot play this part, because
// ZEDM_DIR_Table has mask 0 and LoadObject does apply it.
constexpr long kKeep = -1;
constexpr long kDependents = 0x4000;
const auto kById = ZEDM_SELECT_BY_ID;
const auto kOwn = ZEDM_SELECT_OWN;

// Per class: hooks installed by its object family, and the column list of
// the object a node of the class holds.
struct ClassState {
    // An entry created by operator[] is value-initialized, so the hooks start out null and the
    // fallbacks apply until Install runs.
    zedm_object_hooks_t hooks;
    ZELI_List* columns = nullptr;
    // Identifies the object the list was read from, so that unloading one node does not drop the
    // list another node of the class has since read.
    const ZEOB_Base* columns_owner = nullptr;
};

std::map<std::string, ClassState>& States()
{
    // A function-local static exists from the first call on, so Install also works while other
    // translation units are still initializing their statics.
    static std::map<std::string, ClassState> states;
    return states;
}

}  // namespace

// A type code may appear in one row only, since zedm_make_node takes the first match. Each name
// also needs a MAKER entry in zedm_make_node, where a missing one makes makers.at throw. The
// vector is static and const, so pointers to its rows stay valid.
const std::vector<zedm_node_class_t>& zedm_node_classes()
{
    // name, codes, containers, categories, HC, Exp, Val, Del, object, mask, select, column list
    static const std::vector<zedm_node_class_t> classes = {
        {"ZEDM_DIR_Tunesession", {10}, {100, 601, 602, 701}, {100, 600, 700}, 1, 0, 0, 1, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_Database",
         {100},
         {200, 400, 500, 505, 506},
         {9998, 100, 400, 401, 408, 409, 410, 411, 500},
         1,
         1,
         0,
         0,
         1,
         kKeep,
         kById,
         0},
        {"ZEDM_DIR_Instance",
         Range({200}, 203, 223),
         {},
         Range({9998, 200}, 203, 213, {215, 216, 217, 218, 219, 220, 221, 222, 223}),
         1,
         1,
         0,
         1,
         1,
         kKeep,
         kOwn,
         0},
        {"ZEDM_DIR_IP_SGA", {300}, {}, {9998, 204, 205, 206, 207, 208, 219}, 0, 0, 0, 0, 1, kKeep, kById, 0},
        {"ZEDM_DIR_IP_Sort", {301}, {}, {9998, 209, 210, 211, 212, 213}, 0, 0, 0, 0, 1, kKeep, kById, 0},
        {"ZEDM_DIR_IP_ParallelQuery", {302}, {}, {9998, 221, 222}, 0, 0, 0, 0, 1, kKeep, kById, 0},
        {"ZEDM_DIR_IP_IO", {303}, {}, {9998, 215, 216, 217, 218, 220, 223}, 0, 0, 0, 0, 1, kKeep, kById, 0},
        {"ZEDM_DIR_IP_Other", {320}, {}, {9998, 203}, 0, 0, 0, 0, 1, kKeep, kById, 0},
        {"ZEDM_DIR_InstanceStats", {399}, {}, {}, 0, 0, 0, 0, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_Lschema",
         {400},
         {401, 407, 408, 413, 504},
         {9998, 400, 401, 407, 408, 409, 410, 411, 412, 402, 403, 405, 413, 504},
         1,
         1,
         1,
         1,
         1,
         kKeep,
         kOwn,
         0},
        {"ZEDM_DIR_Table", {401}, {402, 403}, {9998, 401, 411, 410}, 1, 0, 0, 1, 1, 0, kOwn, 0},
        {"ZEDM_DIR_Column", {402}, {}, {402}, 0, 0, 0, 0, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_Constraint", {403}, {}, {403, 404}, 0, 0, 0, 0, 1, kDependents, kOwn, 1},
        {"ZEDM_DIR_View", {407}, {}, {401, 402}, 0, 0, 0, 1, 1, kDependents, kOwn, 1},
        {"ZEDM_DIR_Index", {408}, {}, {9998, 408, 409, 410, 411, 412}, 0, 0, 0, 1, 1, kDependents, kOwn, 1},
        {"ZEDM_DIR_CvnCluster", {413}, {}, {9998, 413}, 0, 0, 0, 1, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_CvnTablespace", {500}, {503, 501}, {9998, 500, 501, 503}, 1, 0, 0, 1, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_CvnSegment", {501}, {}, {501}, 0, 0, 0, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_CvnDatafile", {503}, {}, {9998, 503}, 0, 0, 0, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_CvnSynonym", {504, 505}, {}, {504}, 0, 0, 0, 1, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_CvnDbUser", {506}, {}, {9998, 506, 507}, 0, 0, 0, 1, 1, kDependents, kOwn, 0},
        {"ZEDM_DIR_CvnDbUserQuota", {507}, {}, {507}, 0, 0, 0, 1, 0, kKeep, kById, 0},
        {"ZEDM_DIR_Environment", {600}, {602}, {600, 602}, 1, 0, 0, 1, 0, kKeep, kById, 0},
        {"ZEDM_DIR_HWEnvironment", {601}, {}, {601}, 0, 0, 0, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_Disk", {602}, {}, {602}, 0, 0, 0, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_Workload", {700}, {701}, {700, 701, 702, 703, 704}, 1, 0, 0, 1, 0, kKeep, kById, 0},
        {"ZEDM_DIR_Application", {701}, {702}, {9998, 700, 701, 702, 703, 704}, 1, 0, 1, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_Program", {702}, {703}, {9998, 702, 703, 704}, 1, 0, 0, 1, 1, kKeep, kById, 0},
        {"ZEDM_DIR_Transaction", {703}, {704}, {9998, 703, 704}, 1, 0, 0, 1, 1, kKeep, kOwn, 0},
        {"ZEDM_DIR_Request", {704}, {}, {9998, 704}, 0, 0, 0, 1, 1, kDependents, kOwn, 0},
    };
    return classes;
}

// Compares by text, so any pointer to the right characters will do, but name must not be null.
// Install uses the null result to refuse unknown names.
const zedm_node_class_t* zedm_node_class(const char* name)
{
    for (const zedm_node_class_t& c : zedm_node_classes())
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

ZEDM_Directory* zedm_make_node(long type)
{
    // MAKER turns the class identifier itself into the key, so the name in the table must match
    // the C++ class name letter for letter.
    static const std::map<std::string, ZEDM_Directory* (*)()> makers = {
#define MAKER(cls)                                                                                                     \
    {                                                                                                                  \
#cls, []() -> ZEDM_Directory* { return new cls; }                                                              \
    }
        MAKER(ZEDM_DIR_Tunesession),    MAKER(ZEDM_DIR_Database),      MAKER(ZEDM_DIR_Instance),
        MAKER(ZEDM_DIR_IP_SGA),         MAKER(ZEDM_DIR_IP_Sort),       MAKER(ZEDM_DIR_IP_ParallelQuery),
        MAKER(ZEDM_DIR_IP_IO),          MAKER(ZEDM_DIR_IP_Other),      MAKER(ZEDM_DIR_InstanceStats),
        MAKER(ZEDM_DIR_Lschema),        MAKER(ZEDM_DIR_Table),         MAKER(ZEDM_DIR_Column),
        MAKER(ZEDM_DIR_Constraint),     MAKER(ZEDM_DIR_View),          MAKER(ZEDM_DIR_Index),
        MAKER(ZEDM_DIR_CvnCluster),     MAKER(ZEDM_DIR_CvnTablespace), MAKER(ZEDM_DIR_CvnSegment),
        MAKER(ZEDM_DIR_CvnDatafile),    MAKER(ZEDM_DIR_CvnSynonym),    MAKER(ZEDM_DIR_CvnDbUser),
        MAKER(ZEDM_DIR_CvnDbUserQuota), MAKER(ZEDM_DIR_Environment),   MAKER(ZEDM_DIR_HWEnvironment),
        MAKER(ZEDM_DIR_Disk),           MAKER(ZEDM_DIR_Workload),      MAKER(ZEDM_DIR_Application),
        MAKER(ZEDM_DIR_Program),        MAKER(ZEDM_DIR_Transaction),   MAKER(ZEDM_DIR_Request),
#undef MAKER
    };
    // Code 505 yields a ZEDM_DIR_CvnSynonym just as 504 does, and 205 lies in the 203 to 223 range
    // of ZEDM_DIR_Instance. A code in no row, such as 304, gives null.
    for (const zedm_node_class_t& c : zedm_node_classes())
        for (long code : c.codes)
            if (code == type)
                return makers.at(c.name)();
    return nullptr;
}

// Tables and views are both stored with type 401, and ZE_NUM_ATTR_01 equal to 2 marks a view. The
// status of the select is not checked; kind is preset to 0, which counts as not a view.
long zedm_is_view(long id)
{
    static const ZEST_String sql("SELECT ZE_NUM_ATTR_01 FROM ZE_OBJECT WHERE ZE_ID = :1 AND ZE_TYPE = 401");
    ZEVA_Int key(static_cast<int32_t>(id)), kind(0);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, ZEDB_Values{&key}, ZEDB_Values{&kind});
    txn.Commit();
    return kind.Int() == 2;
}

// ---- ZEDM_DIR_Node --------------------------------------------------------

ZEDM_DIR_Node::~ZEDM_DIR_Node()
{
    UnloadObject();
}

// Writes at most ZEDM_K_LIST codes and no terminator. For ZEDM_DIR_Table just 402 and 403 are
// written and the other entries keep their old contents, so the caller prepares the array.
void ZEDM_DIR_Node::Containers(long* list)
{
    for (std::size_t i = 0; i < m_class->containers.size() && i < ZEDM_K_LIST; ++i)
        list[i] = m_class->containers[i];
}

void ZEDM_DIR_Node::RulesCategories(long* list)
{
    for (std::size_t i = 0; i < m_class->categories.size() && i < ZEDM_K_LIST; ++i)
        list[i] = m_class->categories[i];
}

void ZEDM_DIR_Node::UnloadObject()
{
    if (!m_object)
        return;
    ClassState& state = States()[m_class->name];
    // Done before the delete so that ColumnList cannot go on returning a list read from an object
    // that is gone. The list itself is dropped here, not freed.
    if (state.columns_owner == m_object) {
        state.columns = nullptr;
        state.columns_owner = nullptr;
    }
    delete m_object;
    m_object = nullptr;
}

std::unique_ptr<ZEOB_Base> ZEDM_DIR_Node::NewObject()
{
    if (!m_class->has_object)
        return nullptr;
    const zedm_object_hooks_t& hooks = States()[m_class->name].hooks;
    if (hooks.make)
        return std::unique_ptr<ZEOB_Base>(hooks.make());
    auto object = std::make_unique<ZEOB_Base>();
    // A view's row carries the table type, so the fallback object must look for that type. Objects
    // from a make hook are left with the type they set themselves.
    object->Type(Type() == ZE_K_OBJ_VIEW ? ZE_K_OBJ_TABLE : Type());
    return object;
}

// Mode 0 reads the row of the node's id; any other mode leaves the new object unread and goes
// straight to the after hook. The node keeps ownership, so the result lasts until the next load or
// unload.
ZEOB_Base* ZEDM_DIR_Node::LoadObject(long mode)
{
    if (!m_class->has_object)
        return nullptr;
    UnloadObject();
    // This reference survives hooks that add entries for other classes, because std::map does not
    // move its elements on insertion.
    ClassState& state = States()[m_class->name];
    const zedm_object_hooks_t& hooks = state.hooks;
    m_object = NewObject().release();
    if (mode == 0) {
        // The mask and the id must be in place before the select: a select hook may look at the
        // mask, and SelectById binds the id.
        if (m_class->mask != kKeep)
            m_object->Mod(static_cast<unsigned long>(m_class->mask));
        m_object->Id(Id());
        if (hooks.select)
            hooks.select(m_object);
        else
            m_object->SelectById();
        // Comes after the select, so the hook gets an object whose row has been read. The flag is
        // set for constraints, views and indexes.
        if (hooks.columns && m_class->column_list) {
            state.columns = hooks.columns(m_object);
            state.columns_owner = m_object;
        }
    }
    if (hooks.after)
        hooks.after(m_object, *this, mode);
    return m_object;
}

// Unlike LoadObject, this ignores has_object, the mask, the column list and the after hook, and it
// always reads the row. The type argument matters only when no make hook is installed.
ZEOB_Base* ZEDM_DIR_Node::LoadPlain(ze_type_t type)
{
    UnloadObject();
    const zedm_object_hooks_t& hooks = States()[m_class->name].hooks;
    m_object = hooks.make ? hooks.make() : new ZEOB_Base;
    if (!hooks.make)
        m_object->Type(type);
    m_object->Id(Id());
    if (hooks.select)
        hooks.select(m_object);
    else
        m_object->SelectById();
    return m_object;
}

long ZEDM_DIR_Node::Install(const char* name, const zedm_object_hooks_t& hooks)
{
    if (!zedm_node_class(name))
        return 0;
    // Replaces the whole set, so a hook left null here returns to its fallback even if an earlier
    // call had set it.
    States()[name].hooks = hooks;
    return 1;
}

ZELI_List* ZEDM_DIR_Node::ColumnList(const char* name)
{
    // Uses find rather than operator[] so that asking does not create an entry. The result is null
    // until a load has read columns for the class.
    auto it = States().find(name);
    return it == States().end() ? nullptr : it->second.columns;
}
