// The Attributes page's logic, without windows: an object's attribute
// descriptors (ZEUI_Attribute, filled by the object's AttributesOnEdit or
// AttributesOnAdd) as the rows of an editable list, label and value; the
// display text of a value; the choices of a list attribute (with the
// "missing" entries 7131 / 7130 where the descriptor allows them); and the
// commit of a typed text into the object's typed value, in the order
// validate callback, list, range, the value's own conversion.
//
// A masked attribute (0x100) shows "*"; its real text is only ever handed to
// the editor (ValueText), never to a message, log or report.
#pragma once

#include <optional>
#include <string>

#include "zeui_edit_list.h"

class ZEOB_Base;
class ZEUI_Attribute;

// The value cell of a list that can only be looked at.
inline constexpr const char* ZEUI_CLICK_TO_VIEW = "<click to view>";

// The display text of an attribute's value: the display callback (0x80),
// else the text of the list item holding the value (0x8 with an integer
// value), else the value's own; "*" for a masked attribute when mask is
// set.
std::string zeui_format_value(ZEUI_Attribute& attribute, bool mask);

class ZEUI_AttributeList {
public:
    explicit ZEUI_AttributeList(ZEUI_EditList& list) : m_list(list) { }

    // The object whose descriptors are listed (filled by the caller).
    void SetObject(ZEOB_Base* object) { m_object = object; }
    ZEOB_Base* Object() const { return m_object; }

    // The two columns and one row per descriptor (an error is reported,
    // 23163; the rows read so far stay). A descriptor editable in none of
    // the other ways gets the single-line edit (0x2).
    void Init();
    ZEUI_Attribute* AttributeAt(int row) const;
    // The unmasked display text of a row (the editor's start text).
    std::string ValueText(int row) const;

    // A click on the current cell: fills the choices of a list attribute;
    // true when an editor may open there.
    bool Click();
    // The current cell shows a list that can only be looked at.
    bool ViewOnly() const;
    // Commits text typed into the current row: the cell's new text, or
    // nothing when the value was refused (reported, 23174; the value is as
    // it was).
    std::optional<std::string> Commit(const std::string& text);

private:
    ZEUI_EditList& m_list;
    ZEOB_Base* m_object = nullptr;
};
