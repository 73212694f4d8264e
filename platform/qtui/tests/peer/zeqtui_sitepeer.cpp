// A second library that finds a control site in a variant, as a hosted
// control in its own library does.
#include "zeqtui_sitepeer.h"

#include "zeqtui_site.h"

bool zeqtui_sitepeer_place(const zeole::Variant& site, QWidget* page)
{
    const auto found = zeqtui::ControlSite::from(site);
    return found != nullptr && found->place(page);
}
