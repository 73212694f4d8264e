// Formal and actual parameters and their validation.
#include "om_parameter.h"

#include "om_bulk.h"
#include "om_column.h"
#include "om_string.h"

namespace {

// Association numbers for the link collections set up below. The first two are also named in
// ActualParameter::preload, which has to ask for the numbers that the collections were initialised
// with.
constexpr long kFormalAssociation = 1;
constexpr long kObjectAssociation = 2;
constexpr long kVariableAssociation = 4;
constexpr long kAllowedValuesAssociation = 14;

// Registration happens as a side effect of static initialisation. The work sits in a function with
// external linkage, so it can be called directly as well.
[[maybe_unused]] const bool parameter_classes_registered = [] {
    registerParameterClasses();
    return true;
}();

}  // namespace

// Covers the concrete classes. The general types kFormalParameterType and kActualParameterType get
// no factory here, since handles use them for a parameter whose exact kind is open. A new concrete
// class needs its own entry.
void registerParameterClasses()
{
    NamedObjectRep::registerBlank(kNumberFormalParameterType,
                                  []() -> NamedObjectRep* { return new NumberFormalParameterRep; });
    NamedObjectRep::registerBlank(kObjectFormalParameterType,
                                  []() -> NamedObjectRep* { return new ObjectFormalParameterRep; });
    NamedObjectRep::registerBlank(kStringFormalParameterType,
                                  []() -> NamedObjectRep* { return new StringFormalParameterRep; });
    NamedObjectRep::registerBlank(kNumberParameterType, []() -> NamedObjectRep* { return new NumberParameterRep; });
    NamedObjectRep::registerBlank(kObjectParameterType, []() -> NamedObjectRep* { return new ObjectParameterRep; });
    NamedObjectRep::registerBlank(kStringParameterType, []() -> NamedObjectRep* { return new StringParameterRep; });
    NamedObjectRep::registerBlank(kVariableParameterType, []() -> NamedObjectRep* { return new VariableParameterRep; });
}

// ---------------------------------------------------------------- formal

FormalParameterRep::FormalParameterRep(const ObjectID*, long type, const std::string& name,
                                       const std::string& description, long isScalar, long isMandatory,
                                       long userDefFlag)
    : NamedObjectRep(nullptr, type), parameterName_(name), description_(description),
      isScalar_(static_cast<std::int32_t>(isScalar)), isMandatory_(static_cast<std::int32_t>(isMandatory)),
      userDefFlag_(static_cast<std::int32_t>(userDefFlag))
{ }

// Each subclass calls this first and then adds its own columns, so the shared columns precede the
// specific ones.
void FormalParameterRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(parameterName_, "FormalParameter_parameterName_");
    visitor.stringColumn(description_, "FormalParameter_description_");
    visitor.intColumn(isScalar_, "FormalParameter_isScalar_");
    visitor.intColumn(isMandatory_, "FormalParameter_isMandatory_");
    visitor.intColumn(userDefFlag_, "FormalParameter_userDefFlag_");
}

// The bounds arrive as long but are stored in 32 bits, as are the flags in the base class. The
// unnamed ObjectID pointer is ignored.
NumberFormalParameterRep::NumberFormalParameterRep(const ObjectID*, const std::string& name,
                                                   const std::string& description, long lBound, long uBound,
                                                   long isScalar, long isMandatory, long userDefFlag)
    : FormalParameterRep(nullptr, kNumberFormalParameterType, name, description, isScalar, isMandatory, userDefFlag),
      lBound_(static_cast<std::int32_t>(lBound)), uBound_(static_cast<std::int32_t>(uBound))
{
    // Called in the concrete constructor and not in FormalParameterRep's, because a base
    // constructor cannot reach a derived class's setupLinks.
    setupLinks();
}

void NumberFormalParameterRep::describeColumns(ColumnVisitor& visitor)
{
    FormalParameterRep::describeColumns(visitor);
    visitor.longColumn(lBound_, "NumberFormalParameter_lBound_");
    visitor.longColumn(uBound_, "NumberFormalParameter_uBound_");
}

// fPOT is the object type that an actual parameter must satisfy; ObjectParameterRep::validate
// passes it to isA.
ObjectFormalParameterRep::ObjectFormalParameterRep(const ObjectID*, const std::string& name,
                                                   const std::string& description, long fPOT, long isScalar,
                                                   long isMandatory, long userDefFlag)
    : FormalParameterRep(nullptr, kObjectFormalParameterType, name, description, isScalar, isMandatory, userDefFlag),
      fPOT_(static_cast<std::int32_t>(fPOT))
{
    setupLinks();
}

void ObjectFormalParameterRep::describeColumns(ColumnVisitor& visitor)
{
    FormalParameterRep::describeColumns(visitor);
    visitor.intColumn(fPOT_, "ObjectFormalParameter_fPOT_");
}

StringFormalParameterRep::StringFormalParameterRep(const ObjectID*, const std::string& name,
                                                   const std::string& description, long isScalar, long isMandatory,
                                                   long userDefFlag)
    : FormalParameterRep(nullptr, kStringFormalParameterType, name, description, isScalar, isMandatory, userDefFlag)
{
    setupLinks();
}

// The permitted texts are separate OMString objects, and this collection holds their IDs. An empty
// collection means that StringParameterRep::validate accepts every text.
void StringFormalParameterRep::setupLinks()
{
    values_.init(kOwnerLink, kAllowedValuesAssociation, id_, 0);
}

// Appends to out without clearing it, so callers pass an empty list if they want just these
// values. Each ID is turned into an OMString handle to read its text.
void StringFormalParameterRep::values(StringList& out)
{
    ObjectIDList ids;
    values_.load(ids);
    for (const ObjectID& id : ids)
        out.push_back(OMString(NamedObject(id)).value());
}

// Keeps the permitted texts distinct: adding "on" twice leaves one entry. The comparison is exact,
// so "On" and "on" count as two values.
void StringFormalParameterRep::addValue(const std::string& text)
{
    StringList present;
    values(present);
    for (const std::string& value : present)
        if (value == text)
            return;
    // Created after the duplicate check, so a repeated text does not leave an extra OMString
    // object behind.
    OMString value(text);
    values_.add(value.objectID());
}

// Attaches with the general type, because ActualParameterRep::formalParameter wraps number, object
// and string formals alike through this constructor.
FormalParameter::FormalParameter(const NamedObject& other)
{
    attach(kFormalParameterType, other);
}

std::string FormalParameter::parameterName() const
{
    return formalRep()->parameterName_;
}

std::string FormalParameter::description() const
{
    return formalRep()->description_;
}

long FormalParameter::isScalar() const
{
    return formalRep()->isScalar_;
}

long FormalParameter::isMandatory() const
{
    return formalRep()->isMandatory_;
}

// Creates a new formal parameter, whereas the constructor taking a NamedObject attaches to an
// existing one. The unnamed first argument is ignored.
NumberFormalParameter::NumberFormalParameter(long, const std::string& name, const std::string& description, long lBound,
                                             long uBound, long isScalar, long isMandatory, long userDefFlag)
{
    attach(
        new NumberFormalParameterRep(nullptr, name, description, lBound, uBound, isScalar, isMandatory, userDefFlag));
}

NumberFormalParameter::NumberFormalParameter(const NamedObject& other)
{
    attach(kNumberFormalParameterType, other);
}

long NumberFormalParameter::lBound() const
{
    return repOf<NumberFormalParameterRep>(*this)->lBound_;
}

long NumberFormalParameter::uBound() const
{
    return repOf<NumberFormalParameterRep>(*this)->uBound_;
}

ObjectFormalParameter::ObjectFormalParameter(long, const std::string& name, const std::string& description, long fPOT,
                                             long isScalar, long isMandatory, long userDefFlag)
{
    attach(new ObjectFormalParameterRep(nullptr, name, description, fPOT, isScalar, isMandatory, userDefFlag));
}

ObjectFormalParameter::ObjectFormalParameter(const NamedObject& other)
{
    attach(kObjectFormalParameterType, other);
}

long ObjectFormalParameter::fPOT() const
{
    return repOf<ObjectFormalParameterRep>(*this)->fPOT_;
}

StringFormalParameter::StringFormalParameter(long, const std::string& name, const std::string& description,
                                             long isScalar, long isMandatory, long userDefFlag)
{
    attach(new StringFormalParameterRep(nullptr, name, description, isScalar, isMandatory, userDefFlag));
}

StringFormalParameter::StringFormalParameter(const NamedObject& other)
{
    attach(kStringFormalParameterType, other);
}

// Appends to the caller's list, as the rep's method does.
void StringFormalParameter::values(StringList& out) const
{
    repOf<StringFormalParameterRep>(*this)->values(out);
}

void StringFormalParameter::addValue(const std::string& text)
{
    // changeAndMark is not told whether the text was new, so a duplicate goes through the same
    // marking as a real addition.
    changeAndMark(*this, [&] { repOf<StringFormalParameterRep>(*this)->addValue(text); });
}

// ---------------------------------------------------------------- actual

void ActualParameterRep::setupLinks()
{
    // The link from an actual parameter to its formal one. Subclasses with a further link call
    // this version first and then initialise their own.
    formal_.init(kDependentLink, kFormalAssociation, id_, 0);
}

// Knows the formal link alone; a subclass with more links has to check its own and fall back to
// this.
LinkObjectIDCollection* ActualParameterRep::linkCollection(long association)
{
    return linkOf(association, {&formal_});
}

// Fetches the formal and object links of a whole parameter collection together, then loads the
// objects they point to, so that validating the parameters later need not fetch them one by one.
// The order matters: linked is filled by the first call and used by the second. Variable links are
// not requested here.
void ActualParameter::preload(LinkObjectIDCollection& parameters, ObjectIDList& ids)
{
    ObjectIDList linked;
    omLoadChildLinks(parameters, kDependentLink, 0, {kFormalAssociation, kObjectAssociation}, ids, &linked);
    omLoadObjects(linked);
}

// Hands set() a list with exactly one ID, which is the one formalParameter() reads back through
// first().
void ActualParameterRep::setFormalParameter(const FormalParameter& formal)
{
    ObjectIDList wanted;
    wanted.append(formal.objectID());
    formal_.set(wanted);
}

FormalParameter ActualParameterRep::formalParameter()
{
    return FormalParameter(NamedObject(formal_.first()));
}

// Common first step of the validate methods: 1 means accepted, 0 means rejected. It accepts
// everything, and the number, object and string versions call it before their own test, so a rule
// added here would apply to those three as well.
int ActualParameterRep::validate(ObjectMessageList&)
{
    return 1;
}

NumberParameterRep::NumberParameterRep(const ObjectID*, long value)
    : ActualParameterRep(nullptr, kNumberParameterType), value_(static_cast<std::int32_t>(value))
{
    setupLinks();
}

void NumberParameterRep::describeColumns(ColumnVisitor& visitor)
{
    ActualParameterRep::describeColumns(visitor);
    visitor.longColumn(value_, "NumberParameter_value_");
}

// Both bounds are inclusive. With bounds 1 and 10, the values 1 and 10 pass while 11 adds a
// message and returns 0. If the lower bound exceeds the upper one, no value passes.
int NumberParameterRep::validate(ObjectMessageList& messages)
{
    if (!ActualParameterRep::validate(messages))
        return 0;
    // Validation needs the formal link to be set already, and to a number formal, because the
    // bounds are read from there.
    NumberFormalParameter formal(formalParameter());
    if (formal.lBound() <= value_ && value_ <= formal.uBound())
        return 1;
    // The message is paired with this parameter's handle, so a caller that collects messages from
    // many parameters can tell which one was rejected.
    messages.emplace_back(handle(), OMMessage(OM_MSG_VALUE_DOES_NOT_FIT));
    return 0;
}

ObjectParameterRep::ObjectParameterRep(const ObjectID*) : ActualParameterRep(nullptr, kObjectParameterType)
{
    setupLinks();
}

// Adds the link to the object that serves as the value. The base call must stay, or the formal
// link would be left uninitialised.
void ObjectParameterRep::setupLinks()
{
    ActualParameterRep::setupLinks();
    object_.init(kDependentLink, kObjectAssociation, id_, 0);
}

// Tests its own link first and leaves other numbers to the base: 2 gives object_, 1 gives formal_.
LinkObjectIDCollection* ObjectParameterRep::linkCollection(long association)
{
    if (association == object_.associationID())
        return &object_;
    return ActualParameterRep::linkCollection(association);
}

// Accepts the linked object if its type satisfies the formal's fPOT according to isA. Both links,
// formal and object, have to be set before this is called.
int ObjectParameterRep::validate(ObjectMessageList& messages)
{
    if (!ActualParameterRep::validate(messages))
        return 0;
    long accepted = ObjectFormalParameter(formalParameter()).fPOT();
    // The type is read from the ID itself, so this test does not need the object's own data.
    if (isA(object_.first().objectType_, accepted))
        return 1;
    messages.emplace_back(handle(), OMMessage(OM_MSG_VALUE_DOES_NOT_FIT));
    return 0;
}

StringParameterRep::StringParameterRep(const ObjectID*) : ActualParameterRep(nullptr, kStringParameterType)
{
    setupLinks();
}

void StringParameterRep::describeColumns(ColumnVisitor& visitor)
{
    ActualParameterRep::describeColumns(visitor);
    visitor.stringColumn(value_, "StringParameter_value_");
}

// Looks for an exact match in the formal's list. With "on" and "off" permitted, "off" passes and
// "Off" is rejected. The message differs from the one used for numbers and objects.
int StringParameterRep::validate(ObjectMessageList& messages)
{
    if (!ActualParameterRep::validate(messages))
        return 0;
    StringList allowed;
    StringFormalParameter(formalParameter()).values(allowed);
    // An empty list means there is no restriction, not that nothing is permitted.
    if (allowed.empty())
        return 1;
    for (const std::string& value : allowed)
        if (value == value_)
            return 1;
    messages.emplace_back(handle(), OMMessage(OM_MSG_VALUE_NOT_ALLOWED));
    return 0;
}

VariableParameterRep::VariableParameterRep(const ObjectID*) : ActualParameterRep(nullptr, kVariableParameterType)
{
    setupLinks();
}

// This parameter has two links to formal parameters: formal_, the one it fills, under association
// 1, and variable_, the one it refers to, under association 4.
void VariableParameterRep::setupLinks()
{
    ActualParameterRep::setupLinks();
    variable_.init(kDependentLink, kVariableAssociation, id_, 0);
}

ActualParameter::ActualParameter(const NamedObject& other)
{
    attach(kActualParameterType, other);
}

FormalParameter ActualParameter::formalParameter() const
{
    return actualRep()->formalParameter();
}

// Needed after creating a parameter, as the creating constructors below do not set the formal
// link.
void ActualParameter::setFormalParameter(const FormalParameter& formal)
{
    changeAndMark(*this, [&] { actualRep()->setFormalParameter(formal); });
}

// Appends to messages and leaves earlier entries alone, so one list can gather the results of
// several parameters.
int ActualParameter::validate(ObjectMessageList& messages) const
{
    return actualRep()->validate(messages);
}

NumberParameter::NumberParameter(long value)
{
    attach(new NumberParameterRep(nullptr, value));
}

NumberParameter::NumberParameter(const NamedObject& other)
{
    attach(kNumberParameterType, other);
}

long NumberParameter::value() const
{
    return repOf<NumberParameterRep>(*this)->value_;
}

// Stores the value without looking at the formal's bounds, which are tested when validate() is
// called. The value is narrowed to 32 bits before that, so the test sees the stored number.
void NumberParameter::setValue(long value)
{
    changeAndMark(*this, [&] { repOf<NumberParameterRep>(*this)->value_ = static_cast<std::int32_t>(value); });
}

// The unnamed int is ignored; it sets this constructor, which creates a new parameter, apart from
// the one that attaches to an existing object. The object link stays unset until setObject.
ObjectParameter::ObjectParameter(int)
{
    attach(new ObjectParameterRep(nullptr));
}

ObjectParameter::ObjectParameter(const NamedObject& other)
{
    attach(kObjectParameterType, other);
}

NamedObject ObjectParameter::object() const
{
    return NamedObject(repOf<ObjectParameterRep>(*this)->object_.first());
}

// Replaces the object through a list of one ID. Whether its type suits the formal is not tested
// here but in validate().
void ObjectParameter::setObject(const NamedObject& object)
{
    changeAndMark(*this, [&] {
        ObjectIDList wanted;
        wanted.append(object.objectID());
        repOf<ObjectParameterRep>(*this)->object_.set(wanted);
    });
}

// Creates a parameter with no text given; setValue supplies it.
StringParameter::StringParameter(int)
{
    attach(new StringParameterRep(nullptr));
}

StringParameter::StringParameter(const NamedObject& other)
{
    attach(kStringParameterType, other);
}

std::string StringParameter::value() const
{
    return repOf<StringParameterRep>(*this)->value_;
}

// Accepts any text; the formal's permitted values are compared in validate().
void StringParameter::setValue(const std::string& value)
{
    changeAndMark(*this, [&] { repOf<StringParameterRep>(*this)->value_ = value; });
}

// Records which formal parameter is referred to. That is not the formal this parameter fills,
// which still has to be set through setFormalParameter.
VariableParameter::VariableParameter(const FormalParameter& variable)
{
    auto* rep = new VariableParameterRep(nullptr);
    // Attached before the link is set, so the handle already holds the new rep if set() throws.
    attach(rep);
    ObjectIDList wanted;
    wanted.append(variable.objectID());
    rep->variable_.set(wanted);
}

VariableParameter::VariableParameter(const NamedObject& other)
{
    attach(kVariableParameterType, other);
}

// Returns the formal referred to, whereas the inherited formalParameter() returns the one being
// filled.
FormalParameter VariableParameter::variable() const
{
    return FormalParameter(NamedObject(repOf<VariableParameterRep>(*this)->variable_.first()));
}
