// Control sites: a container and a rectangle handed to a hosted control.
#include "zeqtui_site.h"

#include "zeqtui_error.h"

namespace zeqtui {

// Holds a container and a rectangle that a hosted page is placed into, and offers them to
// automation callers as methods. The site travels inside a Variant: variant() wraps it and from()
// gets it back. The creating thread is recorded, and the geometry, container and placing calls
// throw on another one.
ControlSite::ControlSite(QWidget* container, const QRect& rect)
    : container_(container), rect_(rect), thread_(std::this_thread::get_id())
{
    AddMethod("Left", 0, [this](const zeole::Arguments&) {
        checkThread("Left");
        return zeole::Variant(static_cast<std::int32_t>(rect_.left()));
    });
    AddMethod("Top", 0, [this](const zeole::Arguments&) {
        checkThread("Top");
        return zeole::Variant(static_cast<std::int32_t>(rect_.top()));
    });
    AddMethod("Width", 0, [this](const zeole::Arguments&) {
        checkThread("Width");
        return zeole::Variant(static_cast<std::int32_t>(rect_.width()));
    });
    AddMethod("Height", 0, [this](const zeole::Arguments&) {
        checkThread("Height");
        return zeole::Variant(static_cast<std::int32_t>(rect_.height()));
    });
    AddMethod("IsContainerAlive", 0, [this](const zeole::Arguments&) {
        checkThread("IsContainerAlive");
        return zeole::Variant(!container_.isNull());
    });
}

std::shared_ptr<ControlSite> ControlSite::make(QWidget* container, const QRect& rect)
{
    std::shared_ptr<ControlSite> site(new ControlSite(container, rect));
    // self_ can be set only once a shared_ptr owns the site, and variant() needs it. It is a weak
    // reference, so the site does not keep itself alive.
    site->self_ = site;
    return site;
}

std::shared_ptr<ControlSite> ControlSite::from(const zeole::Variant& value)
{
    const zeole::Variant& v = value.Deref();
    if (v.Type() != zeole::VarType::Dispatch || v.IsArray())
        return nullptr;
    // The cast gives null for a dispatch object of another class, the same result as for a
    // non-object or an array.
    return std::dynamic_pointer_cast<ControlSite>(v.Object());
}

zeole::Variant ControlSite::variant()
{
    return zeole::Variant(std::static_pointer_cast<zeole::Dispatch>(self_.lock()));
}

void ControlSite::checkThread(const char* method) const
{
    if (std::this_thread::get_id() != thread_)
        throw zeole::Error(zeole::Status::Exception,
                           numberedMessage(msg::kSiteThread, {QString::fromLatin1(method)}).toStdString());
}

bool ControlSite::place(QWidget* page)
{
    checkThread("place");
    if (container_.isNull())
        return false;
    // setParent() hides the page and resets its position, so the geometry and show() must follow
    // it. rect_ is in the container's coordinates.
    page->setParent(container_);
    page->setGeometry(rect_);
    page->show();
    return true;
}

QRect ControlSite::rect() const
{
    checkThread("rect");
    return rect_;
}

QWidget* ControlSite::container() const
{
    checkThread("container");
    // Null once the container is gone, so callers must check.
    return container_.data();
}

}  // namespace zeqtui
