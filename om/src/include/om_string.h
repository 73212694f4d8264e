// Two small persistent classes of the generic layer: OMString, a text kept
// as an object of its own so that lists of texts can hang off other objects
// through owner associations, and Folder, a named record with one breakable
// association to anything filed in it.
#pragma once

#include <cstdint>
#include <string>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"

inline constexpr long kOMStringType = 32;
inline constexpr long kFolderType = 36;
inline constexpr long kFolderAssociation = 32;

// Type 32, table KTOMString_s: the column OMString_value_.
class OMStringRep : public NamedObjectRep {
public:
    OMStringRep() = default;
    // A new string holding `value`: new identity, state new, cached; no row
    // until an owner association takes it. The first argument is not read.
    OMStringRep(const ObjectID*, const std::string& value);
    void describeColumns(ColumnVisitor& visitor) override;
    std::string value() const { return value_; }

private:
    std::string value_;
};

class OMString : public NamedObject {
public:
    OMString() = default;
    // A new string object (no row until an owner links it).
    explicit OMString(const std::string& value);
    // Checked conversion: OMMessage 88 unless `other` is a string.
    explicit OMString(const NamedObject& other);
    std::string value() const;
};

// Type 36, table KTFolder_s. Association 32, breakable, the folder on the
// left.
class FolderRep : public NamedObjectRep {
public:
    // A blank folder; its time of last update is now until a row is read.
    FolderRep();
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string folderName_;
    std::string description_;
    OMTime lastUpdate_;
    std::int32_t userData1_ = 0;
    std::int32_t userData2_ = 0;
    LinkObjectIDCollection contents_;
};
