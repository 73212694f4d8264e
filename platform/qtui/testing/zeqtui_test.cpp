// The fixture's scripted modal runs, artefact pictures and size check.
#include "zeqtui_test.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <set>
#include <string>

#include "zeqtui_catalogue.h"
#include "zeqtui_resources.h"
#include "zeqtui_window.h"
#include "zeqtui_units.h"

namespace zeqtui::test {
namespace {

// Plays prepared answers to modal dialogs and checks how built windows look. A Step method stores
// a lambda and touches no dialog. The runner made by the script's constructor calls run() for a
// modal run, and run() takes the oldest queued step, shows the dialog and plays the lambdas on it
// in the order they were added. Control ids are resolved through the dialog's Window at that
// moment, so a script may be written before the ids are in place. Mismatches are recorded as
// non-fatal failures and the run still returns a result, so the code under test gets its answer.
QWidget* control(QDialog& dialog, int id)
{
    Window* window = Window::of(&dialog);
    QWidget* w = window != nullptr ? window->item(id) : nullptr;
    if (w == nullptr)
        ADD_FAILURE() << "the scripted dialog has no control " << id;
    return w;
}

// A dialog that is no Window is reported as template 0, the same number run() compares a step's
// template with.
QString describe(QDialog& dialog)
{
    Window* window = Window::of(&dialog);
    return QStringLiteral("\"%1\" (template %2)").arg(dialog.windowTitle()).arg(window ? window->templateId() : 0);
}

}  // namespace

ModalScript::Step& ModalScript::Step::type(int id, const QString& text)
{
    // The id and the text are captured by value, because the lambda runs inside a later modal run,
    // when the caller's arguments may be gone.
    actions_.push_back([id, text](QDialog& d) {
        QWidget* w = control(d, id);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The old text is cleared in one go, but the new text arrives as key events, so it
            // passes through the widget's own key handling as a user's typing would.
            edit->clear();
            QTest::keyClicks(edit, text);
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
            // qobject_cast answers null for a null pointer as well as for another class, so a
            // missing control falls through these branches without a check of its own.
            multi->clear();
            QTest::keyClicks(multi, text);
        } else if (auto* box = qobject_cast<QComboBox*>(w); box != nullptr && box->lineEdit() != nullptr) {
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), text);
        } else if (w != nullptr) {
            // Reached for a control that exists but is of another kind, or for a combo box without
            // an edit line. A missing control was already reported by control().
            ADD_FAILURE() << "control " << id << " takes no typing";
        }
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::click(int id)
{
    actions_.push_back([id](QDialog& d) {
        if (auto* button = qobject_cast<QAbstractButton*>(control(d, id)))
            clickButton(button);
        else
            ADD_FAILURE() << "control " << id << " is no button";
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::check(int id, bool on)
{
    actions_.push_back([id, on](QDialog& d) {
        auto* button = qobject_cast<QAbstractButton*>(control(d, id));
        if (button == nullptr) {
            ADD_FAILURE() << "control " << id << " is no button";
            return;
        }
        // A click toggles a check box, so one that already has the wanted state is left alone:
        // check(id, true) on a ticked box sends no click and triggers no handler.
        if (button->isChecked() != on)
            clickButton(button);
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::select(int id, int index)
{
    actions_.push_back([id, index](QDialog& d) {
        QWidget* w = control(d, id);
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            // setCurrentIndex() does not emit activated() and reports nothing when the index stays
            // the same. Handlers that listen for a user's choice therefore need the signal sent
            // here, even for the entry that is already current.
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);  // what the pop-up list does on a user's choice
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            // visualItemRect() is in viewport coordinates, so the click must go to the viewport.
            // Sent to the list itself it would be off by the frame and would miss the item
            // handling.
            const QRect r = list->visualItemRect(list->item(index));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        } else if (w != nullptr) {
            ADD_FAILURE() << "control " << id << " has no entries to select";
        }
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::key(int key)
{
    actions_.push_back([key](QDialog& d) {
        // Keys go to the focused control, as from a keyboard. One that the control ignores, such
        // as Escape in an edit, travels up to the dialog, which also gets the key directly when
        // nothing has the focus.
        QWidget* target = d.focusWidget() != nullptr ? d.focusWidget() : &d;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::expectText(int id, const QString& text)
{
    actions_.push_back([id, text](QDialog& d) {
        QWidget* w = control(d, id);
        QString actual;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            actual = edit->text();
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(w))
            actual = multi->toPlainText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            actual = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            actual = button->text();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            actual = box->currentText();
        // Both sides are compared as UTF-8 std::string, which gtest prints readably when they
        // differ.
        EXPECT_EQ(actual.toStdString(), text.toStdString()) << "text of control " << id;
    });
    return *this;
}

ModalScript::Step& ModalScript::Step::call(std::function<void(QDialog&)> action)
{
    actions_.push_back(std::move(action));
    return *this;
}

// The callback holds `this`, so a script must stay at its address, which is why copying is
// deleted. runner_ is the last member declared, so the queue and the results exist before a run
// can arrive.
ModalScript::ModalScript() : runner_(std::make_unique<ModalRunner>([this](QDialog& d) { return run(d); })) { }

ModalScript::~ModalScript()
{
    // The runner is dropped first, since its callback points into this object. The steps still
    // queued are then reported one failure each.
    runner_.reset();
    for (const auto& step : steps_)
        ADD_FAILURE() << "a scripted step was not used: " << step->what_.toStdString() << " (template "
                      << step->templateId_ << ")";
}

ModalScript::Step& ModalScript::step(int templateId, const QString& what)
{
    // The step lives on the heap, so the reference returned for chaining stays good while other
    // steps are queued or taken. It ends with the run that uses the step, because run() then owns
    // it.
    steps_.push_back(std::make_unique<Step>());
    steps_.back()->templateId_ = templateId;
    steps_.back()->what_ = what;
    return *steps_.back();
}

int ModalScript::run(QDialog& dialog)
{
    // With no step left the dialog is not shown at all. The caller gets 2, the id of Cancel, and
    // the failure names the dialog.
    if (steps_.empty()) {
        ADD_FAILURE() << "unscripted modal run of " << describe(dialog).toStdString();
        results_.push_back(2);
        return 2;
    }
    // The step leaves the queue before its actions run, because an action may open another modal
    // window. That nested call of run() must find the next step at the front; its result is also
    // stored before the outer one, so a box opened from a dialog comes first in results_.
    const std::unique_ptr<Step> step = std::move(steps_.front());
    steps_.pop_front();
    Window* window = Window::of(&dialog);
    const int templateId = window != nullptr ? window->templateId() : 0;
    // A wrong template is reported but the step is played all the same, so the dialog is still
    // driven towards an end. kAny skips the comparison, while 0 asks for a dialog that has no
    // Window.
    if (step->templateId_ != kAny && step->templateId_ != templateId)
        ADD_FAILURE() << "the step \"" << step->what_.toStdString() << "\" expected template " << step->templateId_
                      << ", the run is " << describe(dialog).toStdString();
    bool finished = false;
    // The lambda writes to a local variable, so the connection has to be cut before run() returns;
    // the dialog outlives this call.
    const auto link = QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    // A dialog object can be run more than once, and this keeps the answer of an earlier run from
    // being taken for the new one.
    dialog.setResult(0);
    dialog.show();
    for (const auto& action : step->actions_) {
        // Tested before each action: in click(1).click(2), where the first click ends the dialog,
        // the second is reported and not played. An ending by the last action is the normal case.
        if (finished) {
            ADD_FAILURE() << "the step \"" << step->what_.toStdString() << "\" goes on after its dialog ended";
            break;
        }
        action(dialog);
    }
    QObject::disconnect(link);
    // A step whose actions did not end the dialog is a failure, and done(2) then ends it as
    // cancelled so that the caller still gets a definite result.
    if (!finished) {
        ADD_FAILURE() << "the step \"" << step->what_.toStdString() << "\" left " << describe(dialog).toStdString()
                      << " open";
        dialog.done(2);
    }
    dialog.hide();
    results_.push_back(dialog.result());
    return dialog.result();
}

void clickButton(QAbstractButton* button)
{
    // The middle suits a push button. A check box or radio button reacts on its indicator and
    // text, so when a layout stretches it far beyond a short text, the middle of the widget would
    // miss.
    QPoint at = button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom() copies the general widget state but not the text, and the style needs the text to
    // work out how wide the clickable area is.
    option.text = button->text();
    if (qobject_cast<QCheckBox*>(button) != nullptr)
        at = button->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, button).center();
    else if (qobject_cast<QRadioButton*>(button) != nullptr)
        at = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

int distinctColours(const QImage& image)
{
    // Whole QRgb values are compared, alpha included, so the same colour at two opacities counts
    // twice. An image without pixels gives 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

QString grabArtefact(QWidget& widget, const QString& name)
{
    if (!widget.isVisible())
        widget.show();
    const QString dir = QStringLiteral(ZE_ARTEFACT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // A failed save fails the test without stopping it, and the path is returned either way.
    EXPECT_TRUE(widget.grab().save(path)) << "cannot save " << path.toStdString();
    return path;
}

::testing::AssertionResult withinTemplate(const Window& window, double factor)
{
    const QWidget* w = window.widget();
    const int id = window.templateId();
    const QVariant size = w->property("zeqtui_template_size");  // set when the window is built
    if (!size.isValid())
        return ::testing::AssertionFailure() << "window " << id << " was not built from a template";
    // The template's size is in dialog units, which depend on the font, so it is converted with
    // this window's own font before the comparison in pixels.
    const QSize templ = dialogUnits(w->font()).pixels(size.toSize());
    const QSize actual = w->size();
    // Only too large is refused here. With the factor 1.15 a template 200 px wide allows up to 230
    // px.
    if (actual.width() > templ.width() * factor || actual.height() > templ.height() * factor)
        return ::testing::AssertionFailure()
            << "window " << id << " is " << actual.width() << " x " << actual.height() << " px, its template "
            << templ.width() << " x " << templ.height() << " px (factor " << factor << ")";
    const bool popup = qobject_cast<const QDialog*>(w) != nullptr;
    // Pop-ups are held to the exact width unless their layout needs more. For a template 370 px
    // wide, 380 px passes the factor but fails here when the minimum hint is 300 px; with a hint
    // of 380 px it is accepted.
    if (popup && actual.width() != templ.width() && w->minimumSizeHint().width() <= templ.width())
        return ::testing::AssertionFailure()
            << "pop-up " << id << " is " << actual.width() << " px wide, its template " << templ.width() << " px";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult labelsFit(const Window& window)
{
    const QWidget* top = window.widget();
    std::string problems;
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(top) || label->text().isEmpty())
            continue;
        const QRect inside = label->contentsRect();
        // A wrapping label has no single natural height, so it is asked for the height at its
        // present width; this is why the window must have been laid out first.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        const QRect onTop(label->mapTo(top, QPoint(0, 0)), label->size());
        std::string why;
        // The first reason that applies is the one reported, so a label that is both too narrow
        // and outside the window is named once, for its width.
        if (!label->wordWrap() && label->width() < label->sizeHint().width())
            why = std::to_string(label->width()) + " px wide, its text needs " +
                std::to_string(label->sizeHint().width());
        else if (label->height() < needed)
            why = std::to_string(label->height()) + " px tall, its text needs " + std::to_string(needed);
        else if (!top->rect().contains(onTop))
            why = "outside the window";
        else if (inside.isEmpty())
            why = "no room for its text";
        if (!why.empty())
            problems += " \"" + label->text().toStdString() + "\" is " + why + ";";
    }
    if (problems.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << window.templateId() << ":" << problems;
}

::testing::AssertionResult everyTemplateLabelFits(const Catalogue& catalogue, const QString& name)
{
    std::string problems;
    // The set gathers ids across the prefixes, so a template id found under several of them is
    // built once, and the windows come in ascending order.
    std::set<int> ids;
    for (const QString& prefix : catalogue.prefixes()) {
        for (const auto& entry : ResourceSet::load(prefix)->dialogs)
            ids.insert(entry.first);
    }
    for (const int id : ids) {
        const auto window = catalogue.build(id);
        window->widget()->show();
        grabArtefact(*window->widget(), QStringLiteral("%1_%2").arg(name).arg(id));
        // A misfit is noted and the loop goes on, so one run pictures the remaining templates too
        // and a single failure lists the misfits found.
        if (const ::testing::AssertionResult fits = labelsFit(*window); !fits)
            problems += std::string(fits.message()) + "\n";
    }
    if (problems.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems;
}

}  // namespace zeqtui::test
