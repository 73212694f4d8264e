// The Recommendation Detail dialog (template 145): one long text in a
// fixed-pitch read-only box under a one-line label. The recommendation
// form shows the audit text the analysis wrote for a recommendation (its
// text as the label); the text form shows a label, a text and a caption of
// its caller's.
#pragma once

#include <string>

#include "zeqtui_window.h"

class ZEVD_Validate;

class ZEUI_RecommendationDetailDialog : public zeqtui::Dialog {
public:
    // The recommendation stays its owner's: neither copied nor deleted.
    explicit ZEUI_RecommendationDetailDialog(const ZEVD_Validate* recommendation, QWidget* parent = nullptr);
    // An empty caption keeps the template's "Recommendation Detail".
    ZEUI_RecommendationDetailDialog(const std::string& label, const std::string& detail, const std::string& caption,
                                    QWidget* parent = nullptr);
    ~ZEUI_RecommendationDetailDialog() override;

protected:
    void onInitDialog() override;

private:
    const ZEVD_Validate* m_recommendation = nullptr;
    std::string m_label;
    std::string m_detail;
    std::string m_caption;
};
