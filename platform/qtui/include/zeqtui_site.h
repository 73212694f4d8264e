// The site of a control hosted in a page: the container widget and the
// rectangle the host gave the control. A host makes one from its page and
// hands it to the control's SetClientSite as a dispatch object in a
// variant; the control finds it again with ControlSite::from and puts its
// own window (its task dialog) at the siting rectangle with place().
//
// The site's methods run on the GUI thread that made it; a call from
// another thread throws zeole::Error. Dispatch members: "Left", "Top",
// "Width", "Height" (the siting rectangle, I4) and "IsContainerAlive"
// (BOOL).
#pragma once

#include <memory>
#include <thread>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "zeole_dispatch.h"

namespace zeqtui {

class ControlSite : public zeole::DispatchObject {
public:
    // A site in `container` at `rect` (container coordinates).
    static std::shared_ptr<ControlSite> make(QWidget* container, const QRect& rect);

    // The site held by a variant (a dispatch object, or a reference to
    // one), or null when it holds none.
    static std::shared_ptr<ControlSite> from(const zeole::Variant& value);

    // A variant holding this site, for SetClientSite.
    zeole::Variant variant();

    // Puts `page` into the container at the siting rectangle and shows it;
    // false (and nothing done) once the container is gone. Later moves of
    // the site are not followed: the rectangle is the one given at making.
    bool place(QWidget* page);
    QRect rect() const;
    QWidget* container() const;  // null once it is gone

private:
    ControlSite(QWidget* container, const QRect& rect);
    void checkThread(const char* method) const;

    QPointer<QWidget> container_;
    QRect rect_;
    std::thread::id thread_;
    std::weak_ptr<ControlSite> self_;
};

}  // namespace zeqtui
