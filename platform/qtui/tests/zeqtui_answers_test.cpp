// A host's answers to its modal windows: the script's steps by control id,
// the texts of message boxes, windows nobody is there to answer, a person's
// window bounded in time, and the script words of a command line.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <sstream>

#include "zeqtui_answers.h"
#include "zeqtui_test.h"
#include "zeqtui_window.h"

namespace zeqtui {
namespace {

// A window of a host: an edit (10), an editable combo box (11), a list box
// of three rows (12, a tree as the list windows hold), OK (1) and Cancel (2).
class HostWindow : public Dialog {
public:
    HostWindow()
    {
        setWindowTitle(QStringLiteral("Host window"));
        auto* edit = new QLineEdit(this);
        combo = new QComboBox(this);
        combo->setEditable(true);
        auto* holder = new QWidget(this);
        tree = new QTreeWidget(holder);
        for (const char* row : {"a", "b", "c"})
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(row)}));
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        addControl(10, edit);
        addControl(11, combo);
        addControl(12, holder);
        addControl(1, new QPushButton(QStringLiteral("OK"), this));
        addControl(2, new QPushButton(QStringLiteral("Cancel"), this));
    }
    QString text() const { return static_cast<QLineEdit*>(item(10))->text(); }
    QString selected() const
    {
        QString out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out += tree->topLevelItem(i)->isSelected() ? tree->topLevelItem(i)->text(0) : QString();
        return out;
    }
    QComboBox* combo;
    QTreeWidget* tree;
};

std::deque<ScriptStep> Script(const std::vector<std::pair<std::string, std::string>>& words)
{
    std::deque<ScriptStep> steps;
    for (const auto& [option, value] : words) {
        std::string error;
        EXPECT_TRUE(parseScriptWord(option, value, steps, error)) << option << " " << value << ": " << error;
    }
    return steps;
}

TEST(QtUiAnswers, TheScriptFillsControlsByIdAndMessageBoxesAreEchoed)
{
    std::ostringstream out;
    Answers answers(Script({{"--step", "0"},
                            {"--set", "10=hello"},
                            {"--set", "11=h2 {x}"},
                            {"--row", "12=0"},
                            {"--row", "12=2"},
                            {"--click", "1"},
                            {"--step", "0"},
                            {"--click", "6"}}),
                    out, false);
    HostWindow window;
    EXPECT_EQ(runModal(window), 1);
    EXPECT_EQ(window.text(), "hello");
    EXPECT_EQ(window.combo->currentText(), "h2 {x}");
    EXPECT_EQ(window.selected(), "ac");  // rows join the selection
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Go on?"), QString(), Buttons::YesNo), AnswerYes);
    EXPECT_EQ(out.str(), "message: Go on?\n");
    EXPECT_EQ(answers.messages(), std::vector<std::string>{"Go on?"});
    EXPECT_TRUE(answers.ok());
}

TEST(QtUiAnswers, WindowsNobodyAnswersAreClosedAsCancelledAndNamed)
{
    std::ostringstream out;
    {
        // No person: an unscripted window ends at once.
        Answers answers({}, out, false);
        HostWindow window;
        EXPECT_EQ(runModal(window), AnswerCancel);
        EXPECT_EQ(answers.problems(), std::vector<std::string>{"unscripted modal run of \"Host window\" (template 0)"});
    }
    {
        // A step that does not end its window, a control that is not there,
        // a step left over.
        Answers answers(
            Script({{"--step", "0"}, {"--set", "10=x"}, {"--step", "0"}, {"--click", "99"}, {"--step", "5"}}), out,
            false);
        HostWindow first, second;
        EXPECT_EQ(runModal(first), AnswerCancel);
        EXPECT_EQ(runModal(second), AnswerCancel);
        EXPECT_FALSE(answers.ok());
        EXPECT_EQ(answers.problems(),
                  (std::vector<std::string>{"the step for \"Host window\" left it open",
                                            "no fitting control 99 in \"Host window\"",
                                            "the step for \"Host window\" left it open", "1 step(s) left over"}));
    }
    {
        // A person's window left unanswered past the limit.
        Answers answers({}, out, true, std::chrono::milliseconds(200));
        HostWindow window;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(runModal(window), AnswerCancel);
        EXPECT_GE(clock.elapsed(), 150);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(answers.problems(),
                  std::vector<std::string>{"\"Host window\" was not answered within 200 ms: closed as cancelled"});
    }
}

TEST(QtUiAnswers, MalformedScriptWordsAreRefusedWithTheirReason)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> words;
        const char* error;
    } cases[] = {
        {{{"--click", "1"}}, "--click before any --step"},
        {{{"--step", "x"}}, "--step wants a template id: x"},
        {{{"--step", "0"}, {"--click", "OK"}}, "--click wants a control id: OK"},
        {{{"--step", "0"}, {"--set", "10"}}, "--set wants ID=VALUE: 10"},
        {{{"--step", "0"}, {"--row", "12=first"}}, "unknown script word --row 12=first"},
    };
    for (const auto& c : cases) {
        std::deque<ScriptStep> steps;
        std::string error;
        bool ok = true;
        for (const auto& [option, value] : c.words)
            ok = ok && parseScriptWord(option, value, steps, error);
        EXPECT_FALSE(ok) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace zeqtui
