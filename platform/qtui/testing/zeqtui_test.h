// The test fixture of the dialog layer, for every widget test of the suite
// (ze_add_gtest(... QT ...) links it as the test program's main):
//
// - main sets QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR=1, makes a
//   private XDG_RUNTIME_DIR when none is set, and runs the tests under one
//   QApplication with the Fusion style and DejaVu Sans 9 pt (checked);
// - any Qt warning fails the test that caused it, except the offscreen
//   platform's "This plugin does not support propagateSizeHints()";
// - ModalScript answers the modal runs of a test step by step, by control
//   id, without timers: a run nobody scripted, or a step left over, fails;
// - grabArtefact saves a picture of a window in build/artefacts/ for a
//   person to look at (tests never compare pixels);
// - withinTemplate checks a window's size against its template.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "zeqtui_modal.h"
#include "zeqtui_window.h"

class QAbstractButton;
class QDialog;

namespace zeqtui::test {

class ModalScript {
public:
    static constexpr int kAny = -1;

    // What one modal run does, in order; the run must end the dialog.
    class Step {
    public:
        // Types `text` into an edit or editable combo box (cleared first).
        Step& type(int id, const QString& text);
        // Clicks a button with the mouse (a hidden or disabled one does not
        // react, as for a user).
        Step& click(int id);
        // Sets a check box to the state by clicking it.
        Step& check(int id, bool on = true);
        // Selects entry `index` of a combo box, list box or tab control as a
        // user does.
        Step& select(int id, int index);
        // Presses a key in the dialog (Qt::Key_Escape, Qt::Key_Return ...).
        Step& key(int key);
        // Expects a control's text (edits, labels, buttons, combo boxes).
        Step& expectText(int id, const QString& text);
        // Runs any code on the dialog.
        Step& call(std::function<void(QDialog&)> action);

    private:
        friend class ModalScript;
        int templateId_ = kAny;
        QString what_;
        std::vector<std::function<void(QDialog&)>> actions_;
    };

    ModalScript();
    // Fails the test for every step not used.
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Adds the step for the next modal run; `templateId` is the template
    // the run's dialog must come from (kAny: any, 0: a dialog without one,
    // such as a message box).
    Step& step(int templateId = kAny, const QString& what = QString());
    // Modal runs so far, and their results.
    const std::vector<int>& results() const { return results_; }

private:
    int run(QDialog& dialog);
    std::deque<std::unique_ptr<Step>> steps_;
    std::vector<int> results_;
    std::unique_ptr<ModalRunner> runner_;
};

// Clicks a button with the mouse where it reacts (a check box or radio
// button: on its box and text; others: in the middle).
void clickButton(QAbstractButton* button);

// The number of different colours in `image`.
int distinctColours(const QImage& image);

// Saves a picture of `widget` as build/artefacts/<name>.png (showing it
// first when it is not shown) and answers the file's path.
QString grabArtefact(QWidget& widget, const QString& name);

// Success when the window's size is within `factor` of its template's
// (dialog units of the window's font); a pop-up's width must equal the
// template's unless its layout needs more.
::testing::AssertionResult withinTemplate(const Window& window, double factor = 1.15);

// Success when every visible label of the (shown) window shows its whole
// text: as wide as its text needs unless it wraps, as tall as its text
// needs at its width (all lines of a wrapping label), and inside the
// window. A failure names each label that clips its text.
::testing::AssertionResult labelsFit(const Window& window);

// Builds every dialog template of the catalogue's sets, shows it, grabs it
// as the artefact "<name>_<id>" and checks labelsFit; a failure names the
// template and the labels.
::testing::AssertionResult everyTemplateLabelFits(const Catalogue& catalogue, const QString& name);

}  // namespace zeqtui::test
