// The workflow pages in the main tab sheet's page table: the program
// registers them once, before the first window (zeui_view.h).
#pragma once

#include <functional>

#include <QFont>

// Registers the Collect, Analyze, Review Recommendations and Implement pages
// (and the Collect tab's file chooser and input dialog).
void zeui_register_pages();

// The fixed-pitch face of message 23239 at 14 pixels, for the pages' 80-
// column texts.
QFont zeui_fixed_pitch_font();

// View Control Parameters of the Analyze page: the tuning-session sheet on
// its session-rules page, registered by the sheet's owner (the button is
// disabled while none is).
using ZEUI_ControlParameters = std::function<void()>;
void zeui_set_control_parameters(ZEUI_ControlParameters show);
const ZEUI_ControlParameters& zeui_control_parameters();
