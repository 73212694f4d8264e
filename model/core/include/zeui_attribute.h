// Attribute descriptors: ZEUI_Attribute tells the GUI's property pages how to
// show and edit one typed value of a repository object (label, edit flags,
// drop-down list, callbacks, range), and ZEUI_AttrListItem is one entry of
// its drop-down list. A descriptor points into the object's value and never
// owns it, so it is valid only while the object lives; it owns its items.
#pragma once

#include <cstdint>
#include <memory>

#include "zeel_element.h"
#include "zeli_list.h"
#include "zest_string.h"

class ZEVABaseType;
class ZEUI_Attribute;

// Callbacks of a descriptor: the loader fills the drop-down list; the
// validator turns typed text into the value; the displayer the value into
// text.
using zeui_loader_t = void (*)(ZEUI_Attribute* attribute);
using zeui_convert_t = void (*)(ZEVABaseType* value, ZEST_String& text);

// Edit and display flags of a descriptor.
constexpr long ZEUI_K_READONLY = 0x1;
constexpr long ZEUI_K_TYPED = 0x2;
constexpr long ZEUI_K_NOT_TYPED = 0x4;
constexpr long ZEUI_K_LIST = 0x8;
constexpr long ZEUI_K_VALIDATOR = 0x40;
constexpr long ZEUI_K_DISPLAYER = 0x80;
constexpr long ZEUI_K_MASKED = 0x100;
constexpr long ZEUI_K_MISSING_7131 = 0x200;
constexpr long ZEUI_K_MISSING_7130 = 0x400;

class ZEUI_AttrListItem : public ZEEL_Element {
public:
    // A text only; a text and an integer; a text and a second text.
    explicit ZEUI_AttrListItem(const ZEST_String& text);
    ZEUI_AttrListItem(const ZEST_String& text, int value);
    ZEUI_AttrListItem(const ZEST_String& text, const ZEST_String& second);
    // Copies the three values into storage of the copy.
    ZEUI_AttrListItem(const ZEUI_AttrListItem& other);
    ZEUI_AttrListItem& operator=(const ZEUI_AttrListItem&) = delete;
    ~ZEUI_AttrListItem() override;
    ZEEL_Element* Clone() const override;

    const ZEST_String& Text() const { return *m_text; }
    // Null when the item carries no integer / no second text.
    const long* Integer() const { return m_integer.get(); }
    const ZEST_String* Second() const { return m_second.get(); }

private:
    std::unique_ptr<ZEST_String> m_text;
    std::unique_ptr<long> m_integer;
    std::unique_ptr<ZEST_String> m_second;
};

class ZEUI_Attribute : public ZEEL_Element {
public:
    // No value, label 0 and empty, flags 0, not loaded, empty list, no
    // callbacks, range -999 .. -999 (none).
    ZEUI_Attribute();
    ZEUI_Attribute(const ZEUI_Attribute&) = delete;
    ZEUI_Attribute& operator=(const ZEUI_Attribute&) = delete;
    // Deletes the items (ClearValues); never the value.
    ~ZEUI_Attribute() override;
    // Descriptors are never copied: null.
    ZEEL_Element* Clone() const override { return nullptr; }

    // ---- Fields (reader and writer of the same name).
    ZEVABaseType* Value() const { return m_value; }
    void Value(ZEVABaseType* value) { m_value = value; }
    long Label() const { return m_label; }
    void Label(long id) { m_label = id; }
    const ZEST_String& LabelText() const { return m_labelText; }
    void LabelText(const ZEST_String& text) { m_labelText.Copy(text); }
    long Flags() const { return m_flags; }
    void Flags(long flags) { m_flags = flags; }
    long Loaded() const { return m_loaded; }
    void Loader(zeui_loader_t loader) { m_loader = loader; }
    void Validator(zeui_convert_t validator) { m_validator = validator; }
    void Displayer(zeui_convert_t displayer) { m_displayer = displayer; }
    void Range(long min, long max)
    {
        m_min = min;
        m_max = max;
    }
    ZELI_List& Values() { return m_values; }

    // ---- The drop-down list.
    void AddListValue(const ZEST_String& text);
    void AddListValue(const ZEST_String& text, int value);
    void AddListValue(const ZEST_String& text, const ZEST_String& second);
    // Deletes every item and marks the list not loaded.
    void ClearValues();
    // When not loaded: runs the loader (if any) with this descriptor and
    // marks the list loaded. Returns the list either way. A loader's
    // exception passes through (the list then stays not loaded).
    ZELI_List* LoadValues();
    // Flag 0x8 and an item (of those already in the list; nothing is
    // loaded) whose text equals text exactly and that carries an integer:
    // stores the integer into value and returns 1. Else 0, value unchanged.
    long ValidateFromList(ZEVABaseType* value, const ZEST_String& text);
    // Flag 0x8: loads the list if needed; the first item carrying an
    // integer equal to value's gives its text into text: 1. Else 0, text
    // unchanged.
    long DisplayFromList(ZEVABaseType* value, ZEST_String& text);
    // The validator / displayer with (value, text) when set, else nothing.
    void Validate(ZEVABaseType* value, ZEST_String& text);
    void Display(ZEVABaseType* value, ZEST_String& text);
    long IsValidateCB() const { return m_validator != nullptr; }
    long IsDisplayCB() const { return m_displayer != nullptr; }
    // 1 when number is not -999.
    static long IsValid(long number) { return number != -999; }
    // 0 when both bounds are -999, else 1.
    long HasRange() const { return IsValid(m_min) || IsValid(m_max); }
    long RangeMin() const { return m_min; }
    long RangeMax() const { return m_max; }

private:
    ZEVABaseType* m_value = nullptr;
    long m_label = 0;
    ZEST_String m_labelText;
    long m_flags = 0;
    long m_loaded = 0;
    ZELI_List m_values{ZELI_REFERENCE};
    zeui_loader_t m_loader = nullptr;
    zeui_convert_t m_validator = nullptr;
    zeui_convert_t m_displayer = nullptr;
    long m_min = -999;
    long m_max = -999;
};
