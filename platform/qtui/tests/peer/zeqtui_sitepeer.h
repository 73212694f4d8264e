// A second library that finds a control site in a variant (for the tests).
#pragma once

#include "zeole_variant.h"

class QWidget;

// Finds the site in `site` and places `page` there; false when there is no
// site or its container is gone.
bool zeqtui_sitepeer_place(const zeole::Variant& site, QWidget* page);
