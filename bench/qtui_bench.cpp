// The dialog layer's cost of a window: 100 times build, show and grab of
// the 36-control sample page (template 500 of the layer's samples), against
// the same page written by hand in Qt. Target: 100 windows in under 1 s
// (Release, one core); aim: no more than 1.5 times the hand-written page.
//
//   build/bin/qtui_bench        (runs offscreen; taskset -c 0 for one core)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "qt_bench_main.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_window.h"

namespace {

// Both window benchmarks use this count for one iteration, so a reported time covers the whole
// batch: 800 ms for 100 windows is 8 ms a window.
const int kWindows = BenchScale(100, 1);

// Template 500 written by hand: the same controls, states and layout.
std::unique_ptr<QWidget> handWritten()
{
    // The page owns every control, directly or through the group box, so destroying the returned
    // pointer frees them all. The raw pointers below must not be deleted or used after that.
    auto page = std::make_unique<QWidget>();
    QWidget* p = page.get();
    auto button = [p](const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), p);
        b->setAutoDefault(false);
        return b;
    };
    auto* name = new QLineEdit(p);
    auto* password = new QLineEdit(p);
    password->setEchoMode(QLineEdit::Password);
    auto* text = new QPlainTextEdit(p);
    // The bar is shown even though the text is empty, so its layout and painting count in the
    // cost.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* title = new QLabel(QStringLiteral("<title text>"), p);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icon = new QLabel(p);
    // A new pixmap holds undefined pixels until it is filled. The label keeps its own shared copy,
    // so this local may go out of scope.
    QPixmap folder(16, 15);
    folder.fill(Qt::yellow);
    icon->setPixmap(folder);
    auto* dflt = button("Default");
    dflt->setDefault(true);
    auto* group = new QGroupBox(QStringLiteral("Group"), p);
    auto* grid = new QGridLayout(group);
    // These boxes and buttons are made without a parent. The grid is already installed on the
    // group box, so adding them makes the group box their parent.
    grid->addWidget(new QCheckBox(QStringLiteral("Check")), 0, 0);
    auto* hiddenCheck = new QCheckBox(QStringLiteral("Hidden check"));
    // An explicitly hidden child stays hidden when the page is shown, and the grid reserves no
    // room for it. It still costs its construction.
    hiddenCheck->hide();
    grid->addWidget(hiddenCheck, 0, 1);
    // The four radio buttons share the group box as parent and so form one exclusive set. "Radio
    // C" below has the page as parent and does not take part in it.
    grid->addWidget(new QRadioButton(QStringLiteral("Radio A")), 1, 0);
    grid->addWidget(new QRadioButton(QStringLiteral("Radio B")), 1, 1);
    grid->addWidget(new QRadioButton(QStringLiteral("Manual A")), 2, 0);
    grid->addWidget(new QRadioButton(QStringLiteral("Manual B")), 2, 1);
    auto* sorted = new QComboBox(p);
    // The combo box keeps the order given here and does not sort, so the items are listed in their
    // final order.
    sorted->addItems({QStringLiteral("apple"), QStringLiteral("Fig"), QStringLiteral("Pear")});
    auto* editable = new QComboBox(p);
    // Making the box editable creates a line edit inside it, one more child widget to build and
    // paint.
    editable->setEditable(true);
    editable->addItems({QStringLiteral("one"), QStringLiteral("two")});
    auto* line = new QFrame(p);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto* disabled = new QLineEdit(QStringLiteral("disabled"), p);
    disabled->setEnabled(false);
    auto* readOnly = new QLineEdit(QStringLiteral("read-only"), p);
    readOnly->setReadOnly(true);
    auto* list = new QListWidget(p);
    list->addItems({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    auto* tree = new QTreeView(p);
    tree->setHeaderHidden(true);
    auto* view = new QTreeView(p);
    view->setRootIsDecorated(false);
    auto* hiddenCombo = new QComboBox(p);
    hiddenCombo->hide();
    hiddenCombo->setEnabled(false);
    auto* disabledCheck = new QCheckBox(QStringLiteral("Disabled check"), p);
    disabledCheck->setEnabled(false);

    // The nested layouts start without a parent. Each is taken over by the layout it is added to,
    // and the outermost one belongs to the page.
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    // The form makes the label itself and ties it to the field, so the ampersand gives Alt+N as
    // the way to the name.
    form->addRow(QStringLiteral("&Name:"), name);
    form->addRow(QStringLiteral("Password:"), password);
    left->addLayout(form);
    left->addWidget(text);
    left->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(icon);
    buttons->addWidget(button("Push"));
    buttons->addWidget(dflt);
    buttons->addWidget(button("Owner"));
    left->addLayout(buttons);
    left->addWidget(group);
    auto* combos = new QHBoxLayout;
    combos->addWidget(sorted);
    combos->addWidget(editable);
    left->addLayout(combos);
    left->addWidget(line);
    left->addWidget(new QProgressBar(p));
    auto* edits = new QHBoxLayout;
    edits->addWidget(disabled);
    edits->addWidget(readOnly);
    left->addLayout(edits);
    left->addWidget(new QLabel(QStringLiteral("Static"), p));
    auto* right = new QVBoxLayout;
    right->addWidget(list);
    right->addWidget(tree);
    right->addWidget(view);
    right->addWidget(new QTabBar(p));
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Options:"), p));
    options->addWidget(new QCheckBox(QStringLiteral("Option 1"), p));
    options->addWidget(new QCheckBox(QStringLiteral("Option 2"), p));
    options->addWidget(disabledCheck);
    right->addLayout(options);
    auto* last = new QHBoxLayout;
    last->addWidget(hiddenCombo);
    last->addWidget(new QRadioButton(QStringLiteral("Radio C"), p));
    // The stretch takes the spare width, which pushes the two buttons after it to the right edge.
    last->addStretch(1);
    last->addWidget(button("More"));
    last->addWidget(button("Help"));
    right->addLayout(last);
    // Constructing the layout with the page installs it there, and adding both columns brings
    // everything in them under its control.
    auto* top = new QHBoxLayout(p);
    top->addLayout(left);
    top->addLayout(right);
    // The size is set before the page is shown, so the first layout already works with it.
    page->resize(629, 368);
    return page;
}

void BM_TemplatePage(benchmark::State& state)
{
    // The catalogue is made once outside the timed loop, so its construction is not part of the
    // figure.
    const zeqtui::Catalogue cat(QStringLiteral(":/qtui-samples"));
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i) {
            // The page lives for one pass, so its destruction is timed too, as it is for the
            // hand-written page.
            zeqtui::Page page(cat, 500);
            page.show();
            benchmark::DoNotOptimize(page.grab());
        }
    }
    state.SetLabel(std::to_string(kWindows) + " windows");
}
// The library picks the number of iterations to reach the minimum time, measured in processor time
// because real time is not asked for.
BENCHMARK(BM_TemplatePage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

void BM_HandWrittenPage(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kWindows; ++i) {
            auto page = handWritten();
            page->show();
            // No event loop runs here, so showing alone would leave painting pending. The grab
            // lays out and renders the page at once, and its result is kept from being optimised
            // away.
            benchmark::DoNotOptimize(page->grab());
        }
    }
    state.SetLabel(std::to_string(kWindows) + " windows (reference)");
}
BENCHMARK(BM_HandWrittenPage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

// Parsing the samples' whole resource set (without the cache).
void BM_ParseSampleSet(benchmark::State& state)
{
    // One iteration is one full parse whose result is dropped, so the figure does not depend on
    // the window count.
    for (auto _ : state)
        benchmark::DoNotOptimize(zeqtui::ResourceSet::parse(QStringLiteral(":/qtui-samples")));
}
BENCHMARK(BM_ParseSampleSet)->Unit(benchmark::kMicrosecond);

}  // namespace

// Widgets need an application object before the first one is built, so the benchmarks are run from
// inside the helper that creates it.
int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
