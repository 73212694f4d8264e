// Strings and folders.
#include "om_string.h"

#include <ctime>

#include "om_column.h"

namespace {

// Gives each persistent class here a factory and a column listing. The initialiser runs at load
// and registers, per type constant, a lambda that makes a blank representation, so callers need
// not name the concrete class. Column listings start with the base's columns and pass fields by
// reference to a visitor.
[[maybe_unused]] const bool string_classes_registered = [] {
    NamedObjectRep::registerBlank(kOMStringType, []() -> NamedObjectRep* { return new OMStringRep; });
    NamedObjectRep::registerBlank(kFolderType, []() -> NamedObjectRep* { return new FolderRep; });
    return true;
}();

}  // namespace

OMStringRep::OMStringRep(const ObjectID* id, const std::string& value)
    : NamedObjectRep(id, kOMStringType), value_(value)
{ }

void OMStringRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(value_, "OMString_value_");
}

OMString::OMString(const std::string& value)
{
    attach(new OMStringRep(nullptr, value));
}

OMString::OMString(const NamedObject& other)
{
    attach(kOMStringType, other);
}

std::string OMString::value() const
{
    // The unchecked cast relies on both constructors attaching under kOMStringType.
    return static_cast<OMStringRep*>(rep())->value();
}

FolderRep::FolderRep()
{
    // Starts as the construction time; a visitor can overwrite it through timeColumn.
    lastUpdate_.value = std::time(nullptr);
}

void FolderRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(folderName_, "Folder_folderName_");
    visitor.stringColumn(description_, "Folder_description_");
    visitor.timeColumn(lastUpdate_, "Folder_lastUpdate_");
    visitor.longColumn(userData1_, "Folder_userData1_");
    visitor.longColumn(userData2_, "Folder_userData2_");
}

void FolderRep::setupLinks()
{
    // The collection is keyed by id_, so id_ must be set before this runs.
    contents_.init(kBreakableLink, kFolderAssociation, id_, 0);
}
