// Parallel operations, parallel statements and the actual-parameter map.
//
// An operation (a built-in operation bound by its built-in id to a Tcl
// generator, or a parallel procedure made of further statements) declares
// formal parameters through owner association 11. A statement names one
// operation (association 3) and owns its actual parameters (association
// 13). Writing a statement builds the ActualParameterMap of its operation,
// validates it (95 mandatory without value, 145 scalar with several, then
// each value's own check, in formal-parameter order) and, when that passes,
// writes the operation's body inside a wrapper that catches the body's Tcl
// error, prints it and raises it again. Problems are collected as
// ObjectMessages; generateTcl turns them into the texts shown to the user.
// Everything here runs under the object-model lock.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "om_handle.h"
#include "om_link.h"
#include "om_parameter.h"

namespace zeole {
class Variant;
}

inline constexpr long kParallelOperationType = 15;
inline constexpr long kParallelProcedureType = 16;
inline constexpr long kParallelStatementType = 17;
inline constexpr long kBuiltInOperationType = 33;

class ParallelOperation;
class ParallelStatement;
class ActualParameterMap;
using ParallelStatementList = std::vector<ParallelStatement>;

// ------------------------------------------------------------ operations

// Type 15 (abstract), table KTParallelOperation_s shared by procedures and
// built-in operations.
class ParallelOperationRep : public NamedObjectRep {
public:
    ParallelOperationRep() = default;
    // A new operation of `type` named `name` (checked as setName before the
    // object is made, so a refused name leaves nothing behind); no row.
    ParallelOperationRep(const ObjectID*, long type, const std::string& name);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    // Writes the Tcl body of `statement`, which runs this operation.
    virtual void writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                          ObjectMessageList& messages) = 0;

    // Sets the name after the uniqueness check: OMMessage 90
    // (paralleloperationrep, line 41) when any stored operation of any kind
    // has that name; the same name as now changes nothing.
    void setName(const std::string& name);
    // OMMessage 90 (paralleloperationrep, line 41) when a stored operation
    // is named `name`; returns null (the unread identity argument).
    static const ObjectID* checkNameFree(const std::string& name);
    // Appends the formal parameters in association order.
    void formalParameters(FormalParameterList& out);
    // The first formal parameter named exactly `name`; OMMessage 87
    // (paralleloperationrep, line 94) when none.
    FormalParameter formalParameter(const std::string& name);

    std::string name_;
    std::string description_;
    LinkObjectIDCollection formals_;
};

// Type 33: the built-in id selects the registered Tcl generator.
class BuiltInOperationRep : public ParallelOperationRep {
public:
    BuiltInOperationRep() = default;
    // A new built-in operation: name (checked as setName), description and
    // id; the row is written at once. The first argument is not read.
    BuiltInOperationRep(const ObjectID*, const std::string& name, const std::string& description, long builtInID);
    void describeColumns(ColumnVisitor& visitor) override;
    // Writes the text of the id's generator. An id that has no registered
    // generator writes nothing and appends message 270 about the operation,
    // so that the statement is not reported as generated.
    void writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                  ObjectMessageList& messages) override;

    std::int32_t builtInID_ = 0;
};

// Type 16: owns its statements through association 12 and writes them in
// order of position.
class ParallelProcedureRep : public ParallelOperationRep {
public:
    ParallelProcedureRep() = default;
    // A new procedure named `name` (checked as setName); no row until
    // inserted or linked. The first argument is not read.
    ParallelProcedureRep(const ObjectID*, const std::string& name);
    void setupLinks() override;
    // The statements sorted by position; statements of equal position keep
    // their association order.
    void statements(ParallelStatementList& out);
    // Each statement's Tcl (raise-on-failure set) followed by a line feed.
    void writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                  ObjectMessageList& messages) override;

    LinkObjectIDCollection statements_;
};

class ParallelOperation : public NamedObject {
public:
    ParallelOperation() = default;
    explicit ParallelOperation(const NamedObject& other);  // type 15 or a subclass
    // The stored operation named exactly `name` (sequence number > 0);
    // OMMessage 87 when none.
    explicit ParallelOperation(const std::string& name);
    std::string name() const;
    std::string description() const;
    void formalParameters(FormalParameterList& out) const;
    FormalParameter formalParameter(const std::string& name) const;
    // Links the formal parameter (its row and the link row are written at
    // once), then marks the operation modified.
    void addFormalParameter(const FormalParameter& formal);
    void writeTcl(std::ostream& out, const ParallelStatement& statement, const ActualParameterMap& map,
                  ObjectMessageList& messages) const;

protected:
    ParallelOperationRep* operationRep() const { return static_cast<ParallelOperationRep*>(rep()); }
};

class ParallelProcedure : public ParallelOperation {
public:
    explicit ParallelProcedure(const std::string& name, int);  // a new procedure
    explicit ParallelProcedure(const NamedObject& other);  // type 16
    void statements(ParallelStatementList& out) const;
    // Adds a statement to the procedure (association 12).
    void addStatement(const ParallelStatement& statement);
};

// The generator of a built-in operation: returns the Tcl of the statement
// and appends an ObjectMessage for each problem it finds. Every value it
// writes goes through tclListElement.
using OperationGenerator = std::function<std::string(const ParallelStatement&, const ParallelOperation&,
                                                     const ActualParameterMap&, ObjectMessageList&)>;
// Installs (or, with an empty function, removes) the generator of a
// built-in id.
void registerOperationGenerator(long builtInID, OperationGenerator generator);

// ------------------------------------------------------------ statements

// Type 17, table KTParallelStatement_s.
class ParallelStatementRep : public NamedObjectRep {
public:
    ParallelStatementRep() = default;
    // A new statement: position -1, continue 0; the row is written at once
    // unless `noInsert` is set. The first argument is not read.
    ParallelStatementRep(const ObjectID*, int noInsert);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;

    // Validates and writes the statement (see ParallelStatement::writeTcl).
    void writeTcl(std::ostream& out, ObjectMessageList& messages, int raiseOnFailure);
    // On success replaces `out` with the Tcl and returns 1; with problems
    // appends each message's text and three blanks to `out` and returns 0.
    int generateTcl(std::string& out);

    std::int32_t position_ = -1;
    std::int32_t continue_ = 0;
    LinkObjectIDCollection operation_;
    LinkObjectIDCollection parameters_;
};

class ParallelStatement : public NamedObject {
public:
    ParallelStatement() = default;
    explicit ParallelStatement(const NamedObject& other);  // type 17
    // A new statement (row written at once); the argument is not read.
    explicit ParallelStatement(int);

    // The statement a task state names: an empty variant or a statement
    // that no longer exists gives a new statement; a one-element array of
    // texts holding the sequence number names the statement. Any other
    // variant, or a text that is not a number, is refused with message 273.
    explicit ParallelStatement(const zeole::Variant& taskState);
    // The task state of this statement: a one-element array (lower bound 0)
    // of texts holding the sequence number in decimal.
    void taskState(zeole::Variant* out) const;
    // The statement's Tcl, or the problem texts, as a text variant; 1 when
    // Tcl was generated, 0 for problems.
    int generateTcl(zeole::Variant& out) const;

    // The one operation (OMMessage 87, link 78, when none).
    ParallelOperation operation() const;
    void setOperation(const ParallelOperation& operation);
    void actualParameters(ActualParameterList& out) const;
    void setActualParameters(const ActualParameterList& parameters);
    void addActualParameter(const ActualParameter& parameter);
    void removeActualParameter(const ActualParameter& parameter);
    long position() const;
    long continueFlag() const;
    void setPosition(long position);
    bool operator<(const ParallelStatement& other) const;

    // Reads the parameters and the operation, builds and validates the map;
    // when a problem is found writes nothing. Otherwise writes
    //   set statementResult [catch {
    //   <the operation's body, ended by a line end>
    //   } statementResultString]
    //   if {$statementResult} {
    //   puts $statementResultString
    //   error $statementResultString      (when raiseOnFailure is set)
    //   }
    void writeTcl(std::ostream& out, ObjectMessageList& messages, int raiseOnFailure) const;

private:
    ParallelStatementRep* statementRep() const { return static_cast<ParallelStatementRep*>(rep()); }
};

// --------------------------------------------------------- parameter map

// The actual parameters of one statement grouped by the formal parameters
// of its operation: every formal parameter has an entry, in the operation's
// order, empty when the statement gives no value for it.
class ActualParameterMap {
public:
    // Builds the map; a variable parameter contributes the values that
    // `enclosing` holds for its variable (nothing without an enclosing map).
    ActualParameterMap(const ParallelOperation& operation, const ActualParameterList& parameters,
                       const ActualParameterMap* enclosing = nullptr);

    ParallelOperation operation() const { return operation_; }
    // The entry of `formal`, or null when it is no formal parameter of the
    // operation.
    const ActualParameterList* contains(const FormalParameter& formal) const;
    // The entry of the formal parameter named `name` (87 when the operation
    // has none).
    const ActualParameterList& find(const std::string& name) const;
    // The first value of that entry (87 when the entry is empty).
    ActualParameter value(const std::string& name) const;
    void insert(const FormalParameter& formal, const ActualParameter& parameter);
    // Appends 95 / 145 about `subject` and the values' own problems, in
    // formal-parameter order; 1 when there was none.
    int validate(const NamedObject& subject, ObjectMessageList& messages) const;

private:
    struct Entry {
        FormalParameter formal;
        ActualParameterList values;
    };
    Entry* entryOf(const ObjectID& formal);
    ParallelOperation operation_;
    std::vector<Entry> entries_;
};

// Registers the blank constructors of the operation and statement classes.
void registerOperationClasses();
