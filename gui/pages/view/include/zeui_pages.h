// The workflow pages as parts of the GUI (zeui_view.h): the program adds
// them to the one value of the GUI's parts that the application receives.
#pragma once

#include <functional>
#include <string>

#include <QFont>

#include "zeui_analysis.h"
#include "zeui_view.h"

// View Control Parameters of the Analyze page, for the page's document: the
// tuning-session sheet on its session-rules page
// (zeui_show_control_parameters; the button is disabled while there is
// none).
using ZEUI_ControlParameters = std::function<void(ZEUI_Document& document)>;

// What the program chooses for the workflow pages.
struct ZEUI_PagesSettings {
    // The rule settings the Analyze page's run applies (null: the settings
    // as they are).
    ZEUI_AnalysisLogic::RulesScope rules;
    // Where the implementation files go when the settings name no directory
    // ("": the working directory).
    std::string implementDirectory;
    // The duration collector logs on with the program's repository log-on
    // (zeui_collector_logon).
    bool collectorLogon = false;
    // What the Analyze page's View Control Parameters shows.
    ZEUI_ControlParameters controlParameters;
};

// Adds the Collect, Analyze, Review Recommendations and Implement pages,
// each made with its settings (the Collect tab also with its sheet's file
// chooser and manual input dialog).
void zeui_add_pages(ZEUI_Parts& parts, ZEUI_PagesSettings settings);

// The fixed-pitch face of message 23239 at 14 pixels, for the pages' 80-
// column texts.
QFont zeui_fixed_pitch_font();
