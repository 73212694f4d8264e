// Formal and actual parameters of parallel operations, and the object
// message pair in which validation collects its findings.
//
// An operation declares formal parameters (a name, a description, the
// scalar and mandatory flags; a number one adds inclusive bounds, an object
// one the class it accepts, a string one a list of allowed values). A
// statement supplies actual parameters, each bound to one formal parameter
// through association 1 and carrying a number, a text, an object or a
// variable. Validation never throws for a value that does not fit: it
// appends an ObjectMessage (99 or 100) to the caller's list and answers 0.
// Everything here runs under the object-model lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "om_domain.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_message.h"

inline constexpr long kActualParameterType = 2;
inline constexpr long kNumberParameterType = 3;
inline constexpr long kObjectParameterType = 4;
inline constexpr long kStringParameterType = 5;
inline constexpr long kVariableParameterType = 6;
inline constexpr long kFormalParameterType = 7;
inline constexpr long kNumberFormalParameterType = 8;
inline constexpr long kObjectFormalParameterType = 9;
inline constexpr long kStringFormalParameterType = 10;

using StringList = std::vector<std::string>;

// An object paired with a message about it.
class ObjectMessage {
public:
    ObjectMessage(const NamedObject& object, const OMMessage& message) : object_(object), message_(message) { }
    virtual ~ObjectMessage() = default;
    ObjectMessage(const ObjectMessage&) = default;
    ObjectMessage& operator=(const ObjectMessage&) = default;
    NamedObject object() const { return object_; }
    OMMessage message() const { return message_; }

private:
    NamedObject object_;
    OMMessage message_;
};
using ObjectMessageList = std::vector<ObjectMessage>;

class FormalParameter;
class ActualParameter;
using FormalParameterList = std::vector<FormalParameter>;
using ActualParameterList = std::vector<ActualParameter>;

// ---------------------------------------------------------------- formal

// Type 7 (abstract), table KTFormalParameter_s.
class FormalParameterRep : public NamedObjectRep {
public:
    FormalParameterRep() = default;
    // A new formal parameter of `type` (8, 9 or 10): no row until its
    // operation links it. The first argument is not read.
    FormalParameterRep(const ObjectID*, long type, const std::string& name, const std::string& description,
                       long isScalar, long isMandatory, long userDefFlag);
    void describeColumns(ColumnVisitor& visitor) override;

    std::string parameterName_;
    std::string description_;
    std::int32_t isScalar_ = 0;
    std::int32_t isMandatory_ = 0;
    std::int32_t userDefFlag_ = 0;
};

// Type 8: a number within [lBound_, uBound_] (signed, both inclusive).
class NumberFormalParameterRep : public FormalParameterRep {
public:
    NumberFormalParameterRep() = default;
    NumberFormalParameterRep(const ObjectID*, const std::string& name, const std::string& description, long lBound,
                             long uBound, long isScalar, long isMandatory, long userDefFlag);
    void describeColumns(ColumnVisitor& visitor) override;

    std::int32_t lBound_ = 0;
    std::int32_t uBound_ = 0;
};

// Type 9: an object of class fPOT_ or one of its subclasses.
class ObjectFormalParameterRep : public FormalParameterRep {
public:
    ObjectFormalParameterRep() = default;
    ObjectFormalParameterRep(const ObjectID*, const std::string& name, const std::string& description, long fPOT,
                             long isScalar, long isMandatory, long userDefFlag);
    void describeColumns(ColumnVisitor& visitor) override;

    std::int32_t fPOT_ = 0;
};

// Type 10: a text; the allowed values are OMStrings owned through
// association 14 (none: any text).
class StringFormalParameterRep : public FormalParameterRep {
public:
    StringFormalParameterRep() = default;
    StringFormalParameterRep(const ObjectID*, const std::string& name, const std::string& description, long isScalar,
                             long isMandatory, long userDefFlag);
    void setupLinks() override;
    // Appends the allowed values' texts in association order.
    void values(StringList& out);
    // Adds `text` as an allowed value unless one with exactly that text
    // exists; the value's row and its link row are written at once.
    void addValue(const std::string& text);

    LinkObjectIDCollection values_;
};

class FormalParameter : public NamedObject {
public:
    FormalParameter() = default;
    // Checked conversion to type 7 (OMMessage 88 otherwise).
    explicit FormalParameter(const NamedObject& other);
    std::string parameterName() const;
    std::string description() const;
    long isScalar() const;
    long isMandatory() const;

protected:
    FormalParameterRep* formalRep() const { return static_cast<FormalParameterRep*>(rep()); }
};

class NumberFormalParameter : public FormalParameter {
public:
    // A new one (no row until linked); the first argument is not read.
    NumberFormalParameter(long, const std::string& name, const std::string& description, long lBound, long uBound,
                          long isScalar, long isMandatory, long userDefFlag);
    explicit NumberFormalParameter(const NamedObject& other);  // type 8
    long lBound() const;
    long uBound() const;
};

class ObjectFormalParameter : public FormalParameter {
public:
    ObjectFormalParameter(long, const std::string& name, const std::string& description, long fPOT, long isScalar,
                          long isMandatory, long userDefFlag);
    explicit ObjectFormalParameter(const NamedObject& other);  // type 9
    long fPOT() const;
};

class StringFormalParameter : public FormalParameter {
public:
    StringFormalParameter(long, const std::string& name, const std::string& description, long isScalar,
                          long isMandatory, long userDefFlag);
    explicit StringFormalParameter(const NamedObject& other);  // type 10
    void values(StringList& out) const;
    // Adds an allowed value (see StringFormalParameterRep::addValue), then
    // marks the parameter modified.
    void addValue(const std::string& text);
};

// ---------------------------------------------------------------- actual

// Type 2 (abstract), table KTActualParameter_s: association 1 to the formal
// parameter the value is given for.
class ActualParameterRep : public NamedObjectRep {
public:
    ActualParameterRep() = default;
    ActualParameterRep(const ObjectID*, long type) : NamedObjectRep(nullptr, type) { }
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;
    // Makes association 1 hold exactly `formal`.
    void setFormalParameter(const FormalParameter& formal);
    // The one formal parameter; OMMessage 87 (link, line 78) when none.
    FormalParameter formalParameter();
    // Non-zero when the value is acceptable; problems are appended to
    // `messages` about this parameter. The base accepts everything.
    virtual int validate(ObjectMessageList& messages);

    LinkObjectIDCollection formal_;
};

// Type 3: a number checked against a number formal parameter's bounds.
class NumberParameterRep : public ActualParameterRep {
public:
    NumberParameterRep() = default;
    explicit NumberParameterRep(const ObjectID*, long value = 0);
    void describeColumns(ColumnVisitor& visitor) override;
    int validate(ObjectMessageList& messages) override;

    std::int32_t value_ = 0;
};

// Type 4: association 2 to any object, checked against the formal
// parameter's accepted class.
class ObjectParameterRep : public ActualParameterRep {
public:
    ObjectParameterRep() = default;
    explicit ObjectParameterRep(const ObjectID*);
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;
    int validate(ObjectMessageList& messages) override;

    LinkObjectIDCollection object_;
};

// Type 5: a text, checked against the allowed values.
class StringParameterRep : public ActualParameterRep {
public:
    StringParameterRep() = default;
    explicit StringParameterRep(const ObjectID*);
    void describeColumns(ColumnVisitor& visitor) override;
    int validate(ObjectMessageList& messages) override;

    std::string value_;
};

// Type 6: passes on the value of a formal parameter of the enclosing
// procedure (association 4); always acceptable.
class VariableParameterRep : public ActualParameterRep {
public:
    VariableParameterRep() = default;
    explicit VariableParameterRep(const ObjectID*);
    void setupLinks() override;

    LinkObjectIDCollection variable_;
};

class ActualParameter : public NamedObject {
public:
    ActualParameter() = default;
    explicit ActualParameter(const NamedObject& other);  // type 2 or a subclass
    // Fills `ids` with the actual parameters `parameters` (a statement's
    // collection) holds and reads ahead, in bulk, what validating and writing
    // them reads: their rows, their formal parameter links (association 1)
    // and object links (association 2), read with the list in one statement,
    // and the rows of the formal parameters and objects linked.
    static void preload(LinkObjectIDCollection& parameters, ObjectIDList& ids);
    FormalParameter formalParameter() const;
    // Binds `formal`, then marks modified.
    void setFormalParameter(const FormalParameter& formal);
    int validate(ObjectMessageList& messages) const;

protected:
    ActualParameterRep* actualRep() const { return static_cast<ActualParameterRep*>(rep()); }
};

class NumberParameter : public ActualParameter {
public:
    // A new number parameter (no row until a statement links it).
    explicit NumberParameter(long value);
    explicit NumberParameter(const NamedObject& other);  // type 3
    long value() const;
    void setValue(long value);
};

class ObjectParameter : public ActualParameter {
public:
    // A new object parameter; the argument is not read.
    explicit ObjectParameter(int);
    explicit ObjectParameter(const NamedObject& other);  // type 4
    // The referenced object; OMMessage 87 (link, line 78) when none.
    NamedObject object() const;
    void setObject(const NamedObject& object);
};

class StringParameter : public ActualParameter {
public:
    // A new string parameter with an empty value; the argument is not read.
    explicit StringParameter(int);
    explicit StringParameter(const NamedObject& other);  // type 5
    std::string value() const;
    void setValue(const std::string& value);
};

class VariableParameter : public ActualParameter {
public:
    // A new variable parameter passing on `variable`.
    explicit VariableParameter(const FormalParameter& variable);
    explicit VariableParameter(const NamedObject& other);  // type 6
    // The formal parameter whose value it passes on (87 when none).
    FormalParameter variable() const;
};

// Registers the blank constructors of the parameter classes (done when the
// library loads; tests that replace them call it again).
void registerParameterClasses();
