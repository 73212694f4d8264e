// The Attributes page's logic (see zeui_attributes.h).
#include "zeui_attributes.h"

#include <cctype>

#include "zeex_exception.h"
#include "zeob_base.h"
#include "zest_utf8.h"
#include "zeui_attribute.h"
#include "zeui_command.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeva_basetype.h"

namespace {

// The words that set a value missing, and the descriptor bits that offer
// them.
constexpr long kMissingWords[][2] = {{ZEUI_K_MISSING_7131, 7131}, {ZEUI_K_MISSING_7130, 7130}};

// Copies the text into a std::string of its own, so the result does not depend on how long the
// ZEST_String lives.
std::string Std(const ZEST_String& text)
{
    return std::string(text.View());
}

// Works on its own copy, so the caller's text keeps its trailing blanks.
std::string TrimRight(std::string text)
{
    // The cast matters: std::isspace is undefined for a negative char, which a byte of a non-ASCII
    // character can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// Rows count from 0 but the list counts from 1, so row 0 selects item 1. A row outside the list
// gives null.
ZEUI_Attribute* Nth(ZELI_List& list, int row)
{
    return row >= 0 && row < list.Count() ? static_cast<ZEUI_Attribute*>(list.Select(row + 1)) : nullptr;
}

}  // namespace

// The value is chosen in a fixed order: the attribute's display callback, then the choice list for
// an integer value, then the value's own display. A null value gives an empty text unless the
// callback supplies one.
std::string zeui_format_value(ZEUI_Attribute& attribute, bool mask)
{
    const long flags = attribute.Flags();
    ZEVABaseType* value = attribute.Value();
    ZEST_String text;
    if ((flags & ZEUI_K_DISPLAYER) && attribute.IsDisplayCB()) {
        attribute.Display(value, text);
    } else if ((flags & ZEUI_K_LIST) && value != nullptr && value->IsInt()) {
        // An integer that has no entry in the list is still shown, as the plain number.
        if (!attribute.DisplayFromList(value, text))
            value->Display(text);
    } else if (value != nullptr) {
        value->Display(text);
    }
    // Masking comes last and replaces whatever was built, so even an empty value shows as "*".
    // With mask false the real text is returned.
    if ((flags & ZEUI_K_MASKED) && mask)
        return "*";
    return Std(text);
}

void ZEUI_AttributeList::Init()
{
    m_list.InsertColumn(Std(zeui_message_text(ZEUI_MSG_COLUMN_ATTRIBUTE)), 100, ZEUI_EDIT_READONLY, true, true);
    m_list.InsertColumn(Std(zeui_message_text(ZEUI_MSG_COLUMN_ATTRIBUTE_VALUE)), 200, ZEUI_EDIT_READONLY, true, true);
    // Registered before the early return below, so the callback is in place even without an
    // object. It goes through ValueText, which asks for the unmasked text, while the cells filled
    // below use the masked one.
    m_list.SetValueText([this](int row, int) { return ValueText(row); });
    if (m_object == nullptr)
        return;
    ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTES, ZEUI_MB_CONTINUE).Run([&] {
        ZELI_List& attributes = m_object->Attributes();
        // The loop index serves both as the attribute's place and as the grid row, so each
        // attribute must add exactly one row to a grid that starts empty.
        for (int row = 0; row < attributes.Count(); ++row) {
            ZEUI_Attribute* attribute = Nth(attributes, row);
            if (attribute->Label() != 0)
                attribute->LabelText(zeui_message_text(attribute->Label()));
            // The attribute's pointer becomes the row's data, which AttributeAt casts back. The
            // grid must therefore not be used after the object's attributes are gone.
            m_list.InsertRow(Std(attribute->LabelText()), attribute);
            const long flags = attribute->Flags();
            const bool viewOnly = (flags & ZEUI_K_READONLY) && (flags & ZEUI_K_LIST);
            m_list.SetCellText(row, 1, viewOnly ? ZEUI_CLICK_TO_VIEW : zeui_format_value(*attribute, true));
            // An attribute that is neither read-only, nor marked as not typed, nor a list becomes
            // typed. This must happen before SetCellEditor, which reads the flags again to choose
            // the editor.
            if (!(flags & (ZEUI_K_READONLY | ZEUI_K_NOT_TYPED | ZEUI_K_LIST)))
                attribute->Flags(flags | ZEUI_K_TYPED);
            m_list.SetCellEditor(row, 1, static_cast<unsigned>(attribute->Flags()));
        }
    });
}

ZEUI_Attribute* ZEUI_AttributeList::AttributeAt(int row) const
{
    return static_cast<ZEUI_Attribute*>(m_list.RowData(row));
}

std::string ZEUI_AttributeList::ValueText(int row) const
{
    ZEUI_Attribute* attribute = AttributeAt(row);
    return attribute != nullptr ? zeui_format_value(*attribute, false) : std::string();
}

// Returns true when the current cell may open an editor. For a choice cell it first refills the
// grid's shared choices from the attribute, so old entries of another row do not remain.
bool ZEUI_AttributeList::Click()
{
    const int row = m_list.CurrentRow();
    const std::optional<unsigned> flags = m_list.FindCellEditor(row, m_list.CurrentColumn());
    ZEUI_Attribute* attribute = AttributeAt(row);
    if (!flags || attribute == nullptr)
        return false;
    if (*flags & ZEUI_EDIT_CHOICE) {
        std::vector<std::string>& choices = m_list.Choices();
        choices.clear();
        const bool loaded = ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTES, ZEUI_MB_CONTINUE).Run([&] {
            ZELI_List* items = attribute->LoadValues();
            for (int32_t i = 1; i <= items->Count(); ++i)
                choices.push_back(Std(static_cast<ZEUI_AttrListItem*>(items->Select(i))->Text()));
        });
        // A failed load has already been reported by the command; the cell stays closed rather
        // than offering a partial list.
        if (!loaded)
            return false;
        // The missing words, once: they stay in the descriptor's list.
        for (const auto& [bit, id] : kMissingWords) {
            if (!(attribute->Flags() & bit))
                continue;
            const std::string word = Std(zeui_message_text(id));
            bool present = false;
            // Trailing blanks and letter case are ignored in the comparison, so a padded entry
            // counts as the same word and is not added twice.
            for (const std::string& choice : choices)
                present = present || zest_utf8::EqualNoCase(TrimRight(choice), word);
            if (!present) {
                attribute->AddListValue(ZEST_String(word.c_str()), -999);
                choices.push_back(word);
            }
        }
    }
    return m_list.Editable(row, m_list.CurrentColumn()).has_value();
}

bool ZEUI_AttributeList::ViewOnly() const
{
    const std::optional<unsigned> flags = m_list.FindCellEditor(m_list.CurrentRow(), m_list.CurrentColumn());
    return flags && (*flags & ZEUI_EDIT_READONLY) && (*flags & ZEUI_EDIT_CHOICE);
}

// Returns the text the cell is to show, or nothing when the entry was refused. The value itself is
// changed inside the command, so a validation that throws is reported there and ends as a refusal.
std::optional<std::string> ZEUI_AttributeList::Commit(const std::string& typed)
{
    // A view-only cell gets its fixed prompt back and the value is not touched.
    if (ViewOnly())
        return std::string(ZEUI_CLICK_TO_VIEW);
    ZEUI_Attribute* attribute = AttributeAt(m_list.CurrentRow());
    if (attribute == nullptr || attribute->Value() == nullptr)
        return std::nullopt;
    ZEVABaseType* value = attribute->Value();
    const long flags = attribute->Flags();
    std::string text = typed;
    const bool accepted = ZEUI_Command(ZEUI_MSG_CTX_ATTRIBUTE_VALUE, ZEUI_MB_CONTINUE | ZEUI_MB_INFORMATION).Run([&] {
        const std::string trimmed = TrimRight(typed);
        // Missing words are tested before validation, and only those whose bit is set in the
        // flags. Otherwise the word would go to the validators as an ordinary entry.
        for (const auto& [bit, id] : kMissingWords) {
            if ((flags & bit) && zest_utf8::EqualNoCase(trimmed, Std(zeui_message_text(id)))) {
                value->SetMissing();
                ZEST_String shown;
                // The cell then shows the value's own display of missing, not the spelling typed.
                text = Std(value->Display(shown));
                return;
            }
        }
        ZEST_String entered(typed.c_str());
        // Only one of the four branches runs: callback, list, range, plain. An attribute with both
        // a callback and a range is thus checked by the callback alone.
        if ((flags & ZEUI_K_VALIDATOR) && attribute->IsValidateCB()) {
            attribute->Validate(value, entered);
        } else if (flags & ZEUI_K_LIST) {
            // An entry not found in the list is still tried as a plain value, so the choices do
            // not limit what may be typed.
            if (!attribute->ValidateFromList(value, entered))
                value->Validate(entered);
        } else if (attribute->HasRange()) {
            value->ValidateRange(entered, static_cast<int32_t>(attribute->RangeMin()),
                                 static_cast<int32_t>(attribute->RangeMax()));
        } else {
            value->Validate(entered);
        }
    });
    if (!accepted)
        return std::nullopt;
    // A masked attribute gives "*" for every accepted entry, a missing word included.
    return (flags & ZEUI_K_MASKED) ? std::string("*") : text;
}
