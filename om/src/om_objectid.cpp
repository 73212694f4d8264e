// The class registry as data, identity allocation and the is-a test.
#include "om_objectid.h"

#include <algorithm>
#include <array>

#include "om_column.h"
#include "om_cursor.h"
#include "om_message.h"

namespace {

// A row's position must equal its type number, because row() and isA() index the table directly.
// The two numbers after the name are the parent and the root of the family. Parent chains must end
// at 0, or isA() would not finish. A subclass repeats its root's table name, and most subclasses
// leave the sequence empty.
constexpr std::array<ClassRegistryRow, kClassCount> kRegistry = {{
    {0, "Null", 0, 0, "", ""},
    {1, "NamedObject", 0, 0, "", ""},
    {2, "ActualParameter", 1, 2, "KTActualParameter_s", "KTActualParameterSequence"},
    {3, "NumberParameter", 2, 2, "KTActualParameter_s", ""},
    {4, "ObjectParameter", 2, 2, "KTActualParameter_s", ""},
    {5, "StringParameter", 2, 2, "KTActualParameter_s", ""},
    {6, "VariableParameter", 2, 2, "KTActualParameter_s", ""},
    {7, "FormalParameter", 1, 7, "KTFormalParameter_s", "KTFormalParameterSequence"},
    {8, "NumberFormalParameter", 7, 7, "KTFormalParameter_s", ""},
    {9, "ObjectFormalParameter", 7, 7, "KTFormalParameter_s", ""},
    {10, "StringFormalParameter", 7, 7, "KTFormalParameter_s", ""},
    {11, "Host", 1, 11, "KTHost_s", "KTHostSequence"},
    {12, "Installation", 1, 12, "KTInstallation_s", "KTInstallationSequence"},
    {13, "ParallelJob", 1, 13, "KTParallelJob_s", "KTParallelJobSequence"},
    {14, "Package", 1, 14, "KTPackage_s", "KTPackageSequence"},
    {15, "ParallelOperation", 1, 15, "KTParallelOperation_s", "KTParallelOperationSequence"},
    {16, "ParallelProcedure", 15, 15, "KTParallelOperation_s", ""},
    {17, "ParallelStatement", 1, 17, "KTParallelStatement_s", "KTParallelStatementSequence"},
    {18, "Product", 1, 18, "KTProduct_s", "KTProductSequence"},
    {19, "Run", 1, 19, "KTRun_s", "KTRunSequence"},
    {20, "Schedule", 1, 20, "KTSchedule_s", "KTScheduleSequence"},
    {21, "RepeatedSchedule", 20, 20, "KTSchedule_s", ""},
    {22, "LogMessage", 1, 22, "KTLogMessage_s", "KTLogMessageSequence"},
    {23, "WeeklySchedule", 20, 20, "KTSchedule_s", ""},
    {24, "MonthlySchedule", 20, 20, "KTSchedule_s", ""},
    {25, "MonthWeekSchedule", 20, 20, "KTSchedule_s", ""},
    {26, "WeeklyEntry", 1, 26, "KTWeeklyEntry_s", "KTWeeklyEntrySequence"},
    {27, "MonthlyEntry", 1, 27, "KTMonthlyEntry_s", "KTMonthlyEntrySequence"},
    {28, "MonthWeekEntry", 1, 28, "KTMonthWeekEntry_s", "KTMonthWeekEntrySequence"},
    {29, "Database", 1, 29, "KTDatabase_s", "KTDatabaseSequence"},
    {30, "Tablespace", 1, 30, "KTTablespace_s", "KTTablespaceSequence"},
    {31, "Release", 1, 31, "KTRelease_s", "KTReleaseSequence"},
    {32, "OMString", 1, 32, "KTOMString_s", "KTOMStringSequence"},
    {33, "BuiltInOperation", 15, 15, "KTParallelOperation_s", ""},
    {34, "AgentJob", 1, 34, "KTAgentJob_s", "KTAgentJobSequence"},
    {35, "SharedCorvanClient", 1, 35, "KTSharedCorvanClient_s", "KTSharedCorvanClientSequence"},
    {36, "Folder", 1, 36, "KTFolder_s", "KTFolderSequence"},
    {37, "SharedCorvanConfiguration", 1, 37, "KTSharedCorvanConfiguration_s", "KTSharedCorvanConfigSequence"},
    {38, "GlobalConfiguration", 1, 38, "KTGlobalConfiguration_s", "KTGlobalConfigurationSequence"},
    {39, "ConsoleConfiguration", 38, 38, "KTGlobalConfiguration_s", "KTGlobalConfigurationSequence"},
    {40, "HostConfiguration", 38, 38, "KTGlobalConfiguration_s", "KTGlobalConfigurationSequence"},
    {41, "ConsoleSharedCorvanSetting", 1, 41, "KTConsoleSKSetting_s", "KTConsoleSKSettingSequence"},
    {42, "VirtualCircuitEndPoint", 1, 42, "KTVCEndPoint_s", "KTVCEndPointSequence"},
    {43, "ConsoleUserDatabaseAuthentication", 1, 43, "KTDBAuth_s", "KTDBAuthSequence"},
    {44, "ConsoleUserHostAuthentication", 1, 44, "KTHostAuth_s", "KTHostAuthSequence"},
    {45, "ConsoleUserDefaultAuthentication", 1, 45, "KTDefAuth_s", "KTDefAuthSequence"},
}};

}  // namespace

// Raises for a number outside the registry. The reference points into the constant table, so it
// stays valid while the program runs.
const ClassRegistryRow& ClassRegistry::row(long type)
{
    if (!isValidType(type)) {
        omRaise(OM_MSG_NO_CLASS_FOR_TYPE, "classregistry", __LINE__, type);
    }
    return kRegistry[static_cast<std::size_t>(type)];
}

// Climbs the parent chain until it meets the ancestor or reaches 0. isA(21, 1) goes 21, 20, 1 and
// is true; isA(21, 2) goes on to 0 and is false. A type is its own ancestor, 0 is nobody's, and an
// invalid type gives false where row() would raise.
bool isA(long type, long ancestor)
{
    if (!ClassRegistry::isValidType(type))
        return false;
    while (type != 0) {
        if (type == ancestor)
            return true;
        type = kRegistry[static_cast<std::size_t>(type)].parent;
    }
    return false;
}

// A family's first class is its own root: 20 and 23 both give 20.
long classRootType(long type)
{
    return ClassRegistry::row(type).root;
}
// Reads just the type's own row, so 23 gives an empty name. Pass the result of classRootType() to
// get the family's sequence.
std::string classSequenceName(long type)
{
    return ClassRegistry::row(type).sequence;
}
std::string classTableName(long type)
{
    return ClassRegistry::row(type).table;
}

// Numbers come from the root's sequence, so a family shares one series while the id keeps its
// exact type. Type 23 has root 20 and reads KTScheduleSequence.nextval.
ObjectID ObjectID::allocate(long objectType, Repository* repository)
{
    std::string sequence = classSequenceName(classRootType(objectType));
    // Types 0 and 1 end here: their root is 0, whose row names no sequence.
    if (sequence.empty()) {
        omRaise(OM_MSG_NO_CLASS_FOR_TYPE, "objectid", __LINE__, objectType);
    }
    ObjectID id(objectType, 0);
    CorvanCursor cursor(0, repository);
    // A sequence name cannot be a bind variable, so it is put into the statement text; it comes
    // from the registry table.
    cursor.parse("select " + sequence + ".nextval from dual");
    // The fetch writes straight into the id, so this must come before executeAndFetch() and
    // replaces the 0 set above.
    cursor.defineInt(1, &id.sequenceID_);
    if (cursor.executeAndFetch(1) != 1)
        omRaise(OM_MSG_DATABASE_ERROR, "objectid", __LINE__, "no value from " + sequence);
    return id;
}

// The prefix lets a row hold an id under its own column names: "NamedObject_ID_" gives
// NamedObject_ID_sequenceID_, the column that the lookup of an operation by name tests.
void ObjectID::describeColumns(ColumnVisitor& visitor, const std::string& prefix)
{
    visitor.longColumn(sequenceID_, prefix + "sequenceID_");
    visitor.intColumn(objectType_, prefix + "objectType_");
}

bool ObjectIDList::contains(const ObjectID& id) const
{
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}
