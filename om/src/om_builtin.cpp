// The built-in operations: table, listings, lookups and createBuiltIns.
#include "om_builtin.h"

#include <set>

#include "om_message.h"
#include "om_nls.h"
#include "om_query.h"
#include "om_settings.h"
#include "om_start.h"

namespace {

// Defines the built-in operations as a table of message ids and creates those the database lacks.
// Loading the library registers createBuiltIns as a start step; when run, it compares the stored
// rows with the table by built-in id and builds an operation, its formal parameters and their
// allowed values for each id not found. Ids become text through nlsString only at creation.
// Listing and lookup share one query, but only the listing leaves out the operation hidden in
// simplified mode.
constexpr long kMax = 2147483647;

// The start step is there from the moment the library is loaded.
[[maybe_unused]] const bool installed = [] {
    // Runs during static initialisation, so the step installed here must not count on globals of
    // other source files being constructed yet.
    BuiltInOperation::installStartStep();
    return true;
}();
constexpr long kProductType = 18;

// Strings have no bounds, so both bound slots are 0. The values are message ids of the allowed
// texts; an empty list means createOperation adds no allowed values.
BuiltInParameterSpec S(long name, long description, long scalar, long mandatory, long user,
                       std::vector<long> values = {})
{
    return {'S', name, description, scalar, mandatory, user, 0, 0, std::move(values)};
}

BuiltInParameterSpec N(long name, long description, long lower, long upper, long scalar, long mandatory, long user)
{
    return {'N', name, description, scalar, mandatory, user, lower, upper, {}};
}

// The object type travels in the slot that holds the lower bound of a number, and createFormal
// reads it back from p.lower.
BuiltInParameterSpec O(long name, long description, long type, long scalar, long mandatory, long user)
{
    return {'O', name, description, scalar, mandatory, user, type, 0, {}};
}

// Seven optional scalar texts whose name and description ids run in step.
void appendArguments(std::vector<BuiltInParameterSpec>& list, long firstName, long firstDescription)
{
    // With 172 and 186 this adds the pairs 172/186 up to 178/192, so both id runs must stay
    // unbroken for seven entries.
    for (long i = 0; i < 7; ++i)
        list.push_back(S(firstName + i, firstDescription + i, 1, 0, 0));
}

// Operations are created in row order and parameters are added in list order, so moving an entry
// changes the order in which a new database receives them. This is why the seven arguments are
// appended before parameter 24 in the first list.
std::vector<BuiltInOperationSpec> makeTable()
{
    std::vector<BuiltInParameterSpec> sql = {S(19, 69, 0, 0, 0), S(20, 70, 1, 1, 0), S(23, 138, 1, 0, 0),
                                             S(21, 139, 1, 0, 0), S(22, 140, 1, 0, 0)};
    appendArguments(sql, 172, 186);
    sql.push_back(S(24, 141, 1, 1, 0, {71, 72}));
    std::vector<BuiltInParameterSpec> program = {S(11, 66, 1, 1, 0), S(12, 67, 1, 0, 0), S(14, 142, 1, 0, 0),
                                                 S(15, 143, 1, 0, 0)};
    appendArguments(program, 158, 193);
    return {
        {0, 1, 78, {S(2, 79, 1, 1, 0), S(3, 80, 1, 1, 0), S(4, 81, 1, 1, 0, {82, 83})}},
        {1, 6, 109, {S(7, 110, 1, 1, 0), S(8, 111, 1, 1, 0), S(9, 112, 1, 1, 0, {113, 114})}},
        {3, 18, 68, sql},
        {4, 10, 65, program},
        {2, 27, 115, {}},
        {5, 28, 84, {S(29, 85, 1, 1, 0), S(200, 201, 1, 1, 0, {202, 203}), S(222, 223, 1, 0, 0)}},
        {6, 30, 63, {O(31, 64, kProductType, 0, 1, 0)}},
        {7,
         32,
         122,
         {S(33, 33, 0, 0, 0), S(34, 124, 0, 0, 0, {125, 126}), S(35, 127, 1, 1, 0, {128, 129, 130, 131, 132}),
          S(36, 36, 1, 0, 0, {134, 135, 136}), S(37, 137, 1, 0, 0)}},
        {8, 38, 116, {S(40, 117, 1, 1, 0, {118, 119, 120}), S(39, 121, 0, 0, 0)}},
        {9, 48, 73, {S(50, 74, 1, 1, 0), N(51, 75, 0, kMax, 1, 1, 0), S(49, 76, 0, 0, 0), S(52, 77, 1, 0, 0)}},
        {10,
         41,
         53,
         {S(42, 54, 0, 0, 0), S(44, 55, 1, 1, 0, {56, 57}), N(45, 58, 0, 1, 1, 0, 0), S(43, 59, 0, 0, 0),
          S(46, 60, 1, 0, 0), N(144, 61, 0, 1, 1, 0, 0), S(47, 147, 1, 0, 0)}},
        {12, 148, 149, {S(150, 151, 1, 1, 0), S(152, 153, 1, 1, 0)}},
        {13, 154, 155, {S(156, 157, 1, 1, 0)}},
        {100, 204, 205, {S(206, 207, 1, 1, 0), N(208, 209, -kMax, kMax, 1, 1, 0)}},
        {11, 210, 211, {S(212, 213, 1, 0, 0)}},
        {101, 217, 218, {N(219, 220, -kMax, kMax, 1, 1, 0)}},
    };
}

// The result is typed as the base handle whatever the kind, so createOperation has to convert it
// back to StringFormalParameter before it can add allowed values. A kind other than N or O is
// built as a string.
FormalParameter createFormal(const BuiltInParameterSpec& p)
{
    std::string name = nlsString(p.nameID);
    std::string description = nlsString(p.descriptionID);
    switch (p.kind) {
    case 'N':
        return NumberFormalParameter(0, name, description, p.lower, p.upper, p.isScalar, p.isMandatory, p.userDefFlag);
    case 'O': return ObjectFormalParameter(0, name, description, p.lower, p.isScalar, p.isMandatory, p.userDefFlag);
    default: return StringFormalParameter(0, name, description, p.isScalar, p.isMandatory, p.userDefFlag);
    }
}

void createOperation(const BuiltInOperationSpec& spec)
{
    BuiltInOperation operation(nlsString(spec.nameID), nlsString(spec.descriptionID), spec.builtInID);
    for (const BuiltInParameterSpec& p : spec.parameters) {
        FormalParameter formal = createFormal(p);
        operation.addFormalParameter(formal);
        if (p.kind == 'S' && !p.allowedValueIDs.empty()) {
            StringFormalParameter text(formal);
            for (long id : p.allowedValueIDs)
                text.addValue(nlsString(id));
        }
    }
}

}  // namespace

const std::vector<BuiltInOperationSpec>& builtInOperationTable()
{
    // Built once, on the first call. It holds ids rather than texts, so no translated string is
    // kept in it.
    static const std::vector<BuiltInOperationSpec> table = makeTable();
    return table;
}

BuiltInOperation::BuiltInOperation(const NamedObject& other)
{
    attach(kBuiltInOperationType, other);
}

BuiltInOperation::BuiltInOperation(const std::string& name, const std::string& description, long builtInID)
{
    attach(new BuiltInOperationRep(nullptr, name, description, builtInID));
}

// Searches allRows rather than all, so the operation that simplified mode hides can still be found
// by its id. The first match wins, and an unknown id raises OM_MSG_NO_OBJECT.
BuiltInOperation::BuiltInOperation(long builtInID)
{
    BuiltInOperationList list;
    allRows(list);
    for (const BuiltInOperation& op : list)
        if (op.builtInID() == builtInID) {
            attach(kBuiltInOperationType, op);
            return;
        }
    omRaise(OM_MSG_NO_OBJECT, "builtinoperation", 75);
}

long BuiltInOperation::builtInID() const
{
    // The cast is unchecked and relies on the handle being attached to a BuiltInOperationRep.
    return static_cast<BuiltInOperationRep*>(rep())->builtInID_;
}

void BuiltInOperation::allRows(BuiltInOperationList& out)
{
    // Built-in operations are read from the class table of kParallelOperationType, so the type
    // condition is needed to keep other rows of that table out. Rows with a sequence number of
    // zero or below are skipped.
    QueryObjectID query("select NamedObject_ID_sequenceID_, NamedObject_ID_objectType_ from " +
                        classTableName(kParallelOperationType) +
                        " where NamedObject_ID_sequenceID_>0 and NamedObject_ID_objectType_ = " +
                        std::to_string(kBuiltInOperationType));
    ObjectIDList ids;
    query.objectIDs(ids);
    appendHandles(ids, out);
}

void BuiltInOperation::all(BuiltInOperationList& out)
{
    BuiltInOperationList rows;
    allRows(rows);
    // Read once before the loop, so the whole listing follows one setting. Results are appended,
    // and entries already in the caller's list stay.
    bool simplified = isDPKSimplified();
    for (const BuiltInOperation& op : rows)
        if (!simplified || op.builtInID() != kSimplifiedHiddenBuiltInID)
            out.push_back(op);
}

void BuiltInOperation::createBuiltIns()
{
    // Completeness is judged on every stored row (not on the listing that
    // simplified mode shortens), per built-in id, so a set that an earlier
    // failure left short is completed and nothing is created twice.
    BuiltInOperationList stored;
    allRows(stored);
    std::set<long> present;
    for (const BuiltInOperation& op : stored)
        present.insert(op.builtInID());
    OMTransactionScope transaction;
    // If the stored ids cover the first two rows, creation begins at the third; with a complete
    // set the loop creates nothing.
    for (const BuiltInOperationSpec& spec : builtInOperationTable())
        if (!present.count(spec.builtInID))
            createOperation(spec);
}

void BuiltInOperation::installStartStep()
{
    // Passes the function on without calling it, because this already runs while the library
    // loads.
    omSetCreateBuiltIns(&BuiltInOperation::createBuiltIns);
}
