// The layer's own widget classes (private): Qt widgets that know whether
// they are handling the user's input, so that notifications which the
// original controls send only for the user (a list box's selection, a
// multi-line edit's text, a tab control's change) are told apart from the
// program's changes.
#pragma once

#include <functional>

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeView>

namespace zeqtui::detail {

inline bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

// Counts the user-input events the widget is handling.
template <class Base>
class Tracked : public Base {
public:
    using Base::Base;
    bool inUserInput() const { return depth_ > 0; }

protected:
    bool event(QEvent* e) override
    {
        if (!isUserInput(e->type()))
            return Base::event(e);
        ++depth_;
        const bool done = Base::event(e);
        --depth_;
        return done;
    }
    int depth_ = 0;
};

// The same for a scroll area, whose mouse events go to its viewport.
template <class Base>
class TrackedView : public Tracked<Base> {
public:
    using Tracked<Base>::Tracked;

protected:
    bool viewportEvent(QEvent* e) override
    {
        if (!isUserInput(e->type()))
            return Base::viewportEvent(e);
        ++this->depth_;
        const bool done = Base::viewportEvent(e);
        --this->depth_;
        return done;
    }
};

using ListBox = TrackedView<QListWidget>;
using TabControl = Tracked<QTabBar>;

// A tree or list view that tells its window when it gets another model, so
// that the window's notifications follow the new selection model.
class ItemView : public TrackedView<QTreeView> {
public:
    using TrackedView<QTreeView>::TrackedView;
    std::function<void()> onModelSet;
    void setModel(QAbstractItemModel* model) override
    {
        QTreeView::setModel(model);
        if (onModelSet)
            onModelSet();
    }
    void setSelectionModel(QItemSelectionModel* selection) override
    {
        QTreeView::setSelectionModel(selection);
        if (onModelSet)
            onModelSet();
    }
};

// A multi-line edit: Return presses the window's default button unless the
// edit "accepts Enter" (Ctrl+Return still breaks the line); an optional
// limit cuts input beyond it and reports it.
class MultiLineEdit : public TrackedView<QPlainTextEdit> {
public:
    using TrackedView<QPlainTextEdit>::TrackedView;
    bool acceptsEnter = false;
    int limit = -1;  // characters; -1 none
    std::function<void()> onMaxText;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && !acceptsEnter && !(e->modifiers() & Qt::ControlModifier)) {
            e->ignore();  // the dialog presses its default button
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// A radio button that a click does not check: the window's code sets it.
class ManualRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { }
};

}  // namespace zeqtui::detail
