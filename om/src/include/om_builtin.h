// The sixteen built-in operations: their table (built-in id, texts and
// formal parameters as data), their handle, the listings and lookups, and
// createBuiltIns, which the object-model start runs to make sure that the
// repository holds every one of them.
//
// Names and descriptions are language texts (nlsString) fetched when an
// operation is created; the repository keeps the texts, so callers find an
// operation by its built-in id, never by a name in the current language.
#pragma once

#include <string>
#include <vector>

#include "om_operation.h"

class BuiltInOperation;
using BuiltInOperationList = std::vector<BuiltInOperation>;

class BuiltInOperation : public ParallelOperation {
public:
    BuiltInOperation() = default;
    explicit BuiltInOperation(const NamedObject& other);  // type 33
    // A new built-in operation (row written at once; OMMessage 90 when an
    // operation of that name exists).
    BuiltInOperation(const std::string& name, const std::string& description, long builtInID);
    // The first stored built-in operation (in allRows order) with that
    // built-in id; OMMessage 87 (builtinoperation, line 75) when none.
    explicit BuiltInOperation(long builtInID);
    long builtInID() const;

    // Appends every stored built-in operation (the database's order).
    static void allRows(BuiltInOperationList& out);
    // allRows, less the operation that simplified mode hides (id 9, expand
    // a tablespace) when the installation runs simplified.
    static void all(BuiltInOperationList& out);
    // Creates, in one transaction, every built-in operation of the table
    // whose id no stored built-in operation has, with its formal parameters
    // and allowed values. Stored operations are never touched. A failure
    // rolls the whole creation back and passes the message on.
    static void createBuiltIns();
    // Installs createBuiltIns as the object-model start step (done when the
    // library loads).
    static void installStartStep();
};

// One formal parameter of the table: kind 'S' string, 'N' number, 'O'
// object; name and description are text ids.
struct BuiltInParameterSpec {
    char kind;
    long nameID;
    long descriptionID;
    long isScalar;
    long isMandatory;
    long userDefFlag;
    long lower;  // N: lower bound; O: accepted object type
    long upper;  // N: upper bound
    std::vector<long> allowedValueIDs;  // S: allowed values' text ids
};

struct BuiltInOperationSpec {
    long builtInID;
    long nameID;
    long descriptionID;
    std::vector<BuiltInParameterSpec> parameters;
};

// The built-in id simplified mode hides.
inline constexpr long kSimplifiedHiddenBuiltInID = 9;

// The sixteen operations in creation order.
const std::vector<BuiltInOperationSpec>& builtInOperationTable();
