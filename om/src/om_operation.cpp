// Parallel operations, statements, the statement wrapper and the
// actual-parameter map.
#include "om_operation.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "om_column.h"
#include "om_query.h"

namespace {

// These numbers tell the link collections apart. Each is used in a setupLinks() below, and
// linkCollection() selects by them.
constexpr long kStatementOperationAssociation = 3;
constexpr long kFormalParametersAssociation = 11;
constexpr long kProcedureStatementsAssociation = 12;
constexpr long kStatementParametersAssociation = 13;

std::map<long, OperationGenerator>& generators()
{
    // Created on first use, so generators can be registered from static initialisers of other
    // source files, whatever order those run in.
    static std::map<long, OperationGenerator> table;
    return table;
}

// Initialising this constant runs the registration while the program or library loads; its value
// is not read.
[[maybe_unused]] const bool operation_classes_registered = [] {
    registerOperationClasses();
    return true;
}();

ObjectIDList listOf(const ObjectID& id)
{
    ObjectIDList list;
    list.append(id);
    return list;
}

}  // namespace

// Each factory makes an empty object of one concrete type. The general operation type has none
// here, just its built-in and procedure kinds.
void registerOperationClasses()
{
    NamedObjectRep::registerBlank(kBuiltInOperationType, []() -> NamedObjectRep* { return new BuiltInOperationRep; });
    NamedObjectRep::registerBlank(kParallelProcedureType, []() -> NamedObjectRep* { return new ParallelProcedureRep; });
    NamedObjectRep::registerBlank(kParallelStatementType, []() -> NamedObjectRep* { return new ParallelStatementRep; });
}

// A second registration for the same number replaces the first, and an empty generator removes the
// entry.
void registerOperationGenerator(long builtInID, OperationGenerator generator)
{
    if (generator)
        generators()[builtInID] = std::move(generator);
    else
        generators().erase(builtInID);
}

// ------------------------------------------------------------ operations

ParallelOperationRep::ParallelOperationRep(const ObjectID*, long type, const std::string& name)
    : NamedObjectRep(checkNameFree(name), type), name_(name)
{ }

// The base class adds its columns first and subclasses call this before adding theirs, so the
// columns run from the root class down to the concrete one.
void ParallelOperationRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "ParallelOperation_name_");
    visitor.stringColumn(description_, "ParallelOperation_description_");
}

void ParallelOperationRep::setupLinks()
{
    formals_.init(kOwnerLink, kFormalParametersAssociation, id_, 0);
}

void ParallelOperationRep::setName(const std::string& name)
{
    // Without this early return, an operation already stored would find its own row in
    // checkNameFree() and be refused its own name.
    if (name == name_)
        return;
    // Checked before the assignment, so a refused name leaves the old one in place.
    checkNameFree(name);
    name_ = name;
}

// Raises if the name is taken and otherwise returns null. The null lets the constructor call it
// inside the base class initialiser, so the check comes before the object is built.
const ObjectID* ParallelOperationRep::checkNameFree(const std::string& name)
{
    // Built-in operations and procedures share this table in the registry, so a name is unique
    // across both kinds.
    QueryObjectID query(classTableName(kParallelOperationType), "ParallelOperation_name_ = :1");
    query.bindText(1, name);
    ObjectIDList found;
    query.objectIDs(found);
    // Any stored operation of that name refuses the new one, also when the
    // table already holds several.
    if (!found.isEmpty())
        omRaise(OM_MSG_OPERATION_NAME_TAKEN, "paralleloperationrep", 41);
    return nullptr;
}

void ParallelOperationRep::formalParameters(FormalParameterList& out)
{
    ObjectIDList ids;
    formals_.load(ids);
    appendHandles(ids, out);
}

// Loads the formal parameters on each call and compares names one by one. An unknown name raises,
// so callers need not test the result.
FormalParameter ParallelOperationRep::formalParameter(const std::string& name)
{
    FormalParameterList formals;
    formalParameters(formals);
    for (const FormalParameter& formal : formals)
        if (formal.parameterName() == name)
            return formal;
    omRaise(OM_MSG_NO_OBJECT, "paralleloperationrep", 94);
}

BuiltInOperationRep::BuiltInOperationRep(const ObjectID*, const std::string& name, const std::string& description,
                                         long builtInID)
    : ParallelOperationRep(nullptr, kBuiltInOperationType, name)
{
    // Description and number must be set before insertRow(), so that the members hold their values
    // when the row is inserted.
    description_ = description;
    builtInID_ = static_cast<std::int32_t>(builtInID);
    insertRow();
    setupLinks();
}

void BuiltInOperationRep::describeColumns(ColumnVisitor& visitor)
{
    ParallelOperationRep::describeColumns(visitor);
    visitor.intColumn(builtInID_, "BuiltInOperation_builtInID_");
}

// The code comes from the generator registered under this operation's number. Without one, a
// message is added and nothing is written, so callers must look at `messages` to notice the
// failure.
void BuiltInOperationRep::writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                                   ObjectMessageList& messages)
{
    ParallelOperation operation(handle());
    auto it = generators().find(builtInID_);
    if (it == generators().end()) {
        messages.emplace_back(operation, omMessage(OM_MSG_NO_GENERATOR, static_cast<long>(builtInID_)));
        return;
    }
    out << it->second(statement, operation, map, messages);
}

ParallelProcedureRep::ParallelProcedureRep(const ObjectID*, const std::string& name)
    : ParallelOperationRep(nullptr, kParallelProcedureType, name)
{
    setupLinks();
}

void ParallelProcedureRep::setupLinks()
{
    ParallelOperationRep::setupLinks();
    statements_.init(kOwnerLink, kProcedureStatementsAssociation, id_, 0);
}

// Adds the statements to `out` in order of position. Sorting a local list first leaves entries
// already in `out` where they are, and the stable sort keeps the loaded order for equal positions.
void ParallelProcedureRep::statements(ParallelStatementList& out)
{
    ObjectIDList ids;
    statements_.load(ids);
    ParallelStatementList sorted;
    appendHandles(ids, sorted);
    std::stable_sort(sorted.begin(), sorted.end());
    out.insert(out.end(), sorted.begin(), sorted.end());
}

void ParallelProcedureRep::writeTcl(std::ostream& out, const ParallelStatement&, const ActualParameterMap&,
                                    ObjectMessageList& messages)
{
    ParallelStatementList list;
    statements(list);
    for (const ParallelStatement& statement : list) {
        // The 1 makes a failing statement raise its error again. That ends the procedure's body,
        // and the catch block around the calling statement receives the error.
        statement.writeTcl(out, messages, 1);
        out << '\n';
    }
}

ParallelOperation::ParallelOperation(const NamedObject& other)
{
    attach(kParallelOperationType, other);
}

// Only rows with a sequence number above 0 can match, whereas checkNameFree() counts any row with
// the name.
ParallelOperation::ParallelOperation(const std::string& name)
{
    QueryObjectID query(classTableName(kParallelOperationType),
                        "ParallelOperation_name_ = :1 and NamedObject_ID_sequenceID_ > 0");
    query.bindText(1, name);
    attach(kParallelOperationType, NamedObject(query.objectID()));
}

std::string ParallelOperation::name() const
{
    return operationRep()->name_;
}

std::string ParallelOperation::description() const
{
    return operationRep()->description_;
}

void ParallelOperation::formalParameters(FormalParameterList& out) const
{
    operationRep()->formalParameters(out);
}

FormalParameter ParallelOperation::formalParameter(const std::string& name) const
{
    return operationRep()->formalParameter(name);
}

void ParallelOperation::addFormalParameter(const FormalParameter& formal)
{
    // The representation is fetched inside the lambda, so when the change runs and not before.
    changeAndMark(*this, [&] { operationRep()->formals_.add(formal.objectID()); });
}

void ParallelOperation::writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                                 ObjectMessageList& messages) const
{
    operationRep()->writeTcl(out, statement, map, messages);
}

// Makes a new procedure, unlike ParallelOperation(name), which looks up a stored one. The int is
// not used.
ParallelProcedure::ParallelProcedure(const std::string& name, int)
{
    attach(new ParallelProcedureRep(nullptr, name));
}

ParallelProcedure::ParallelProcedure(const NamedObject& other)
{
    attach(kParallelProcedureType, other);
}

void ParallelProcedure::statements(ParallelStatementList& out) const
{
    repOf<ParallelProcedureRep>(*this)->statements(out);
}

void ParallelProcedure::addStatement(const ParallelStatement& statement)
{
    changeAndMark(*this, [&] { repOf<ParallelProcedureRep>(*this)->statements_.add(statement.objectID()); });
}

// ------------------------------------------------------------ statements

ParallelStatementRep::ParallelStatementRep(const ObjectID*, int noInsert)
    : NamedObjectRep(nullptr, kParallelStatementType)
{
    // ParallelStatement(int) passes 0, so a new statement gets its row at once.
    if (!noInsert)
        insertRow();
    setupLinks();
}

void ParallelStatementRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(position_, "ParallelStatement_position_");
    visitor.intColumn(continue_, "ParallelStatement_continue_");
}

void ParallelStatementRep::setupLinks()
{
    // Holds one operation: setOperation() stores a list with a single id, and readers take
    // first().
    operation_.init(kDependentLink, kStatementOperationAssociation, id_, 0);
    parameters_.init(kOwnerLink, kStatementParametersAssociation, id_, 0);
}

LinkObjectIDCollection* ParallelStatementRep::linkCollection(long association)
{
    return linkOf(association, {&operation_, &parameters_});
}

// Matches the statement's parameters with the operation's formal ones, checks them, lets the
// operation write its code and wraps that in a Tcl catch block. If the check fails, `out` is
// untouched and the reasons are in `messages`.
void ParallelStatementRep::writeTcl(std::ostream& out, ObjectMessageList& messages, int raiseOnFailure)
{
    ParallelStatement self(handle());
    ActualParameterList parameters;
    self.actualParameters(parameters);
    ParallelOperation operation(NamedObject(operation_.first()));
    ActualParameterMap map(operation, parameters);
    // Checking comes before generation, so generators run only when mandatory parameters have a
    // value and scalar ones no more than one.
    if (!map.validate(self, messages))
        return;
    // The body goes to a buffer first, because its last character decides whether a line end must
    // be added.
    std::ostringstream body;
    operation.writeTcl(body, self, map, messages);
    std::string text = body.str();
    // The closing line must start a line of its own: a body whose last line
    // has no line end (a comment, say) would swallow it.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    // The body sits inside Tcl braces, so its own braces must balance. A body "puts hi" becomes a
    // catch block with that line in it, followed by an if block that prints the error text.
    out << "set statementResult [catch {\n"
        << text << "} statementResultString]\nif {$statementResult} {\nputs $statementResultString\n";
    // With 0 a failure is printed and the script goes on; otherwise the error is raised again for
    // the enclosing code.
    if (raiseOnFailure)
        out << "error $statementResultString\n";
    out << "}\n";
}

// Returns 1 with the script in `out`, replacing what was there. If there is any message it returns
// 0, drops the script and appends the message texts to `out`, each followed by three spaces.
int ParallelStatementRep::generateTcl(std::string& out)
{
    ObjectMessageList messages;
    std::ostringstream text;
    writeTcl(text, messages, 1);
    if (!messages.empty()) {
        for (const ObjectMessage& m : messages)
            out += m.message().text() + "   ";
        return 0;
    }
    out = text.str();
    return 1;
}

ParallelStatement::ParallelStatement(const NamedObject& other)
{
    attach(kParallelStatementType, other);
}

ParallelStatement::ParallelStatement(int)
{
    attach(new ParallelStatementRep(nullptr, 0));
}

ParallelOperation ParallelStatement::operation() const
{
    return ParallelOperation(NamedObject(statementRep()->operation_.first()));
}

void ParallelStatement::setOperation(const ParallelOperation& operation)
{
    changeAndMark(*this, [&] { statementRep()->operation_.set(listOf(operation.objectID())); });
}

void ParallelStatement::actualParameters(ActualParameterList& out) const
{
    ObjectIDList ids;
    ActualParameter::preload(statementRep()->parameters_, ids);
    appendHandles(ids, out);
}

void ParallelStatement::setActualParameters(const ActualParameterList& parameters)
{
    changeAndMark(*this, [&] { statementRep()->parameters_.set(idsOf(parameters)); });
}

void ParallelStatement::addActualParameter(const ActualParameter& parameter)
{
    changeAndMark(*this, [&] { statementRep()->parameters_.add(parameter.objectID()); });
}

void ParallelStatement::removeActualParameter(const ActualParameter& parameter)
{
    changeAndMark(*this, [&] { statementRep()->parameters_.remove(parameter.objectID()); });
}

long ParallelStatement::position() const
{
    return statementRep()->position_;
}

long ParallelStatement::continueFlag() const
{
    return statementRep()->continue_;
}

void ParallelStatement::setPosition(long position)
{
    changeAndMark(*this, [&] { statementRep()->position_ = static_cast<std::int32_t>(position); });
}

// Compares positions alone, so two different statements with the same position count as equal when
// sorting.
bool ParallelStatement::operator<(const ParallelStatement& other) const
{
    return position() < other.position();
}

void ParallelStatement::writeTcl(std::ostream& out, ObjectMessageList& messages, int raiseOnFailure) const
{
    statementRep()->writeTcl(out, messages, raiseOnFailure);
}

// --------------------------------------------------------- parameter map

ActualParameterMap::ActualParameterMap(const ParallelOperation& operation, const ActualParameterList& parameters,
                                       const ActualParameterMap* enclosing)
    : operation_(operation)
{
    FormalParameterList formals;
    operation_.formalParameters(formals);
    // Each formal parameter of the operation gets an entry, even without a value. An empty list
    // thus means "known but not given", and contains() returns null just for formals outside the
    // map.
    for (const FormalParameter& formal : formals)
        if (!entryOf(formal.objectID()))
            entries_.push_back({formal, {}});
    for (const ActualParameter& parameter : parameters) {
        FormalParameter formal = parameter.formalParameter();
        if (isA(parameter.objectID().objectType_, kVariableParameterType)) {
            // A variable parameter has no value of its own. Without an enclosing map it adds
            // nothing, so validate() reports a mandatory formal that depends on it alone.
            if (!enclosing)
                continue;
            FormalParameter variable = VariableParameter(parameter).variable();
            // All values passed for the variable are taken over: if the enclosing map holds two,
            // this formal gets both.
            if (const ActualParameterList* passed = enclosing->contains(variable))
                for (const ActualParameter& value : *passed)
                    insert(formal, value);
        } else {
            insert(formal, parameter);
        }
    }
}

ActualParameterMap::Entry* ActualParameterMap::entryOf(const ObjectID& formal)
{
    for (Entry& e : entries_)
        if (e.formal.objectID() == formal)
            return &e;
    return nullptr;
}

const ActualParameterList* ActualParameterMap::contains(const FormalParameter& formal) const
{
    // Formals are matched by object id, not by name.
    for (const Entry& e : entries_)
        if (e.formal.objectID() == formal.objectID())
            return &e.values;
    return nullptr;
}

// An unknown name already raises in formalParameter(). The list may be empty, and the reference is
// good only as long as the map.
const ActualParameterList& ActualParameterMap::find(const std::string& name) const
{
    const ActualParameterList* entry = contains(operation_.formalParameter(name));
    if (!entry)
        omRaise(OM_MSG_NO_OBJECT, "actualparametermap", __LINE__);
    return *entry;
}

// Gives the first of several values and raises when there is none, so use find() for an optional
// parameter.
ActualParameter ActualParameterMap::value(const std::string& name) const
{
    const ActualParameterList& entry = find(name);
    if (entry.empty())
        omRaise(OM_MSG_NO_OBJECT, "actualparametermap", __LINE__);
    return entry.front();
}

void ActualParameterMap::insert(const FormalParameter& formal, const ActualParameter& parameter)
{
    Entry* entry = entryOf(formal.objectID());
    // A formal that the operation does not list gets an entry of its own here.
    if (!entry) {
        entries_.push_back({formal, {}});
        entry = &entries_.back();
    }
    entry->values.push_back(parameter);
}

// Returns 1 when all is well, else 0. It does not stop at the first error, so `messages` gets
// every problem found. For a mandatory scalar, no value gives one message, two values give
// another, and exactly one passes.
int ActualParameterMap::validate(const NamedObject& subject, ObjectMessageList& messages) const
{
    int errors = 0;
    FormalParameterList formals;
    operation_.formalParameters(formals);
    for (const FormalParameter& formal : formals) {
        const ActualParameterList* entry = contains(formal);
        std::size_t count = entry ? entry->size() : 0;
        if (formal.isMandatory() && count == 0) {
            messages.emplace_back(subject, omMessage(OM_MSG_MANDATORY_PARAMETER, formal.parameterName()));
            ++errors;
        } else if (formal.isScalar() && count > 1) {
            messages.emplace_back(subject, omMessage(OM_MSG_ONE_VALUE_ONLY, formal.parameterName()));
            ++errors;
        }
        // Values are checked one by one even after a count error, and add their own messages.
        if (entry)
            for (const ActualParameter& value : *entry)
                if (!value.validate(messages))
                    ++errors;
    }
    return errors == 0 ? 1 : 0;
}
