// The message dialog (template 288): shows what the logic decided for a
// message (zeui_message.h): the text, the icon, one to three buttons in the
// template's places with their captions, and the details box in a
// fixed-pitch font, hidden and the dialog shortened when there are no
// details. The clicked button's id ends it; Escape and the close box end it
// with 2.
#pragma once

#include "zeqtui_window.h"
#include "zest_string.h"

class ZEUI_MessageStyle;

namespace zeqtui {
class Catalogue;
}

class ZEUI_MessageDialog : public zeqtui::Dialog {
public:
    ZEUI_MessageDialog(const zeqtui::Catalogue& catalogue, const ZEST_String& text, const ZEUI_MessageStyle& style,
                       const ZEST_String& details, QWidget* parent = nullptr);

    // Whether the details box is shown.
    bool DetailsShown() const { return m_detailsShown; }

protected:
    void onInitDialog() override;

private:
    void PlaceButtons(const ZEUI_MessageStyle& style);
    void ShowIcon(const ZEUI_MessageStyle& style);

    bool m_detailsShown = false;
    int m_first = 1;
};
