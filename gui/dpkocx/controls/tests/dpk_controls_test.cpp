// The control module headless: the resource library's fallback, the
// registration codes, the task controls' interface, and each task dialog
// loading, editing by control id, storing and reloading a statement; the
// list windows' menus and payloads; the property dialogs.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QPushButton>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "dpk_app.h"
#include "dpk_control.h"
#include "dpk_ids.h"
#include "dpk_module.h"
#include "dpk_property_dialogs.h"
#include "dpk_task_dialogs.h"
#include "om_model_test_env.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "ze_scratch_dir.h"
#include "zeqtui_test.h"

namespace fs = std::filesystem;
namespace ctl = dpkview::ctl;
namespace dlg = dpkview::dlg;

namespace {

// canonical() gives an absolute path without symbolic links, which loadViewLibrary() needs, and
// throws if the build's directory does not exist.
std::string libDir()
{
    return fs::canonical(ZE_LIB_DIR).string();
}

// Starts the module's application on the build's resource library.
void startApp()
{
    // The directory has to be set before start(), which loads the library from it. A failing
    // assertion leaves only this helper; the calling test goes on.
    DPKApp::instance().setViewDirectory(libDir());
    ASSERT_TRUE(DPKApp::instance().start());
}

class TempDir : public ZeScratchDir {
public:
    TempDir() : ZeScratchDir("dpkview.") { }
    void link(const std::string& name) const
    {
        // Whatever the name, the link leads to the American library. The cases below therefore
        // check which file name is picked, not what language the texts are in.
        fs::create_symlink(fs::path(libDir()) / "libdpkviewus.so", path / name);
    }
    // Initialised from the base class, whose constructor has already run by then.
    fs::path path = Path();
};

// Expects the object model's error report `id` as a message box (the
// module's prompt hook) and answers it.
void expectReport(zeqtui::test::ModalScript& script, const char* id)
{
    // The steps use 0 for a message box and the template id for a dialog built from a template.
    // The id is looked for inside the text, so the wording around it may change without breaking
    // the tests.
    script.step(0, id)
        .call([id](QDialog& dialog) {
            zeqtui::Window* window = zeqtui::Window::of(&dialog);
            ASSERT_NE(window, nullptr);
            const QString text = window->item(zeqtui::kMessageTextId)->property("text").toString();
            EXPECT_TRUE(text.contains(QLatin1String(id))) << text.toStdString();
        })
        .click(zeqtui::AnswerOk);
}

// Each case gives a language setting, the files present and the file expected to be loaded. For
// "Us" with only libdpkviewUS.so the name sought is libdpkviewus.so, so on a file system that
// respects case nothing is found.
TEST(Module, ResourceLibraryFallback)
{
    struct {
        const char* language;
        std::vector<std::string> files;
        const char* loaded;  // file name, or "" for none
    } cases[] = {
        {"de", {"libdpkviewde.so", "libdpkviewus.so"}, "libdpkviewde.so"},
        {"de", {"libdpkviewus.so"}, "libdpkviewus.so"},  // another language missing: the American one
        {"us", {}, ""},
        // The file name has the language in lower case, whatever the setting's case.
        {"US", {"libdpkviewus.so"}, "libdpkviewus.so"},
        {"Us", {"libdpkviewUS.so"}, ""},
        {"DE", {"libdpkviewde.so", "libdpkviewus.so"}, "libdpkviewde.so"},
        {"DE", {"libdpkviewus.so"}, "libdpkviewus.so"},
        {"de", {}, ""},
    };
    for (const auto& c : cases) {
        // A fresh directory for each case, so that links of an earlier case cannot serve as the
        // fallback.
        TempDir dir;
        for (const std::string& f : c.files)
            dir.link(f);
        ViewLibrary view = loadViewLibrary(c.language, dir.path.string());
        // An empty expected name stands for no library at all, so the handle must be null exactly
        // then.
        EXPECT_EQ(view.handle != nullptr, *c.loaded != '\0') << c.language;
        if (view.handle) {
            EXPECT_EQ(fs::path(view.path).filename(), c.loaded) << c.language;
            ::dlclose(view.handle);
        }
    }
    TempDir dir;
    dir.link("libdpkviewus.so");
    // The directory does hold the library, so a null handle can only come from the path being
    // relative.
    const fs::path relative = fs::relative(dir.path);
    EXPECT_EQ(loadViewLibrary("us", relative.string()).handle, nullptr);  // only absolute directories
}

TEST(Module, NoResourceLibraryFailsTheCall)
{
    // The application is one object for the whole process and may be running from an earlier test.
    // Without exit() the call below would have no library to load and could not fail.
    DPKApp::instance().exit();
    TempDir empty;
    DPKApp::instance().setViewDirectory(empty.path.string());
    // The answer has to be prepared before the call, because the message box is modal and would
    // otherwise wait for a user.
    zeqtui::test::ModalScript script;
    script.step(0, "the start's message")
        .expectText(zeqtui::kMessageTextId, "Cannot load the resource-only dll.")
        .click(zeqtui::AnswerOk);
    EXPECT_EQ(DllRegisterServer(), kSelfRegTypeLib);
    EXPECT_FALSE(DPKApp::instance().started());
    // Puts the shared application back on the real library for the tests that follow, and shows
    // that a failed start can be repeated.
    startApp();
    EXPECT_EQ(DPKApp::instance().loadedViewPath(), libDir() + "/libdpkviewus.so");
    EXPECT_EQ(DPKApp::instance().smallImages().size(), 32);
    EXPECT_EQ(DPKApp::instance().largeImages().front().width(), 32);
}

TEST(Module, ObserverPostsToTheFrame)
{
    startApp();
    DPKFrame* frame = DPKApp::instance().frame();
    ASSERT_NE(frame, nullptr);
    // Compares with the count before, as the frame may already have handled notices of earlier
    // tests.
    const long before = frame->handled();
    DPKApp::instance().observer().objectChanged(ObjectID{}, 1);
    EXPECT_EQ(frame->handled(), before);  // queued, not called
    // Delivers what is queued for the frame without running an event loop, so the step from before
    // to before + 1 is certain at this point.
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(frame->handled(), before + 1);
}

// ------------------------------------------------------------ with a repository

class Controls : public ModelTest {
protected:
    // Sets up the small repository that the control tests share: three hosts, three packages and
    // one installation with two products. The order matters: first the environment, then the
    // application, then the data, and at the end the commit.
    void SetUp() override
    {
        ModelTest::SetUp();
        DPKApp::instance().exit();  // started afresh: its prompt hook replaces the environment's
        startApp();
        Begin("", {"h1", "h2", "h3"});
        Raw("update KTHost_s set Host_isDistributionHost_ = 1 where Host_hostName_ in ('h1', 'h3')");
        // h2 is the one host that is no distribution host. This is why "beta", held by h2 alone,
        // is absent from the distribute dialog but present in the install and delete dialogs.
        Raw("update KTHost_s set Host_isDistributionHost_ = 0 where Host_hostName_ = 'h2'");
        // Gives a host's sequence number as text for the statements below, so that the rows do not
        // depend on which numbers the hosts were given.
        auto host = [&](const char* name) { return std::to_string(Host(name).objectID().sequenceID_); };
        // Packages (state 2): 1 "alpha" held by h1 and h3, linked to h3;
        // 2 "beta" held by h2 only; 3 "Gamma" held by h1, no linked host.
        const char* names[] = {"alpha", "beta", "Gamma"};
        for (int p = 1; p <= 3; ++p)
            Raw("insert into KTPackage_s values (" + std::to_string(p) + ", 14, '" + names[p - 1] + "', 1, null, 2)");
        Raw("insert into KTMOwnerLinks values (" + host("h1") + ", 11, 1, 14, 34)");
        Raw("insert into KTMOwnerLinks values (" + host("h3") + ", 11, 1, 14, 34)");
        Raw("insert into KTMOwnerLinks values (" + host("h2") + ", 11, 2, 14, 34)");
        Raw("insert into KTMOwnerLinks values (" + host("h1") + ", 11, 3, 14, 34)");
        // The link that makes h3 the preselected host of "alpha". No such row exists for "beta" or
        // "Gamma".
        Raw("insert into KTBreakableLinks values (1, 14, " + host("h3") + ", 11, 38)");
        // Products 1 and 2 installed on h1.
        for (int p = 1; p <= 2; ++p)
            Raw("insert into KTProduct_s values (" + std::to_string(p) + ", 18, 'P" + std::to_string(p) + "', 'L" +
                std::to_string(p) + "', '1.0', 1, 10)");
        // A single installation, owned by h1, to which both products are then linked; through it
        // the products count as installed.
        Raw("insert into KTInstallation_s values (1, 12, '/c', 'us', 1, '4', 0)");
        Raw("insert into KTOwnerLinks values (" + host("h1") + ", 11, 1, 12, 19)");
        Raw("insert into KTMOwnerLinks values (1, 12, 1, 18, 18)");
        Raw("insert into KTMOwnerLinks values (1, 12, 2, 18, 18)");
        omCommit();  // the controls' operations are the outermost transactions
        container.resize(640, 480);
    }
    void TearDown() override
    {
        // The controls must be released before the environment takes down the object model that
        // their dialogs use.
        controls.clear();
        ModelTest::TearDown();
    }
    // A control of `progId`, sited in the container.
    zeole::DispatchDriver& Make(const char* progId)
    {
        std::shared_ptr<zeole::Dispatch> object;
        const ControlSpec* spec = controlSpec(progId);
        EXPECT_NE(spec, nullptr);
        // Made directly from the spec, so the tests do not need the classes to be registered.
        object = std::make_shared<TaskControl>(*spec);
        // A deque does not move its elements when it grows at the end, so a reference returned
        // earlier stays good while a test makes further controls. A vector could move them.
        controls.emplace_back(object);
        zeole::DispatchDriver& driver = controls.back();
        // Siting the control creates its page inside the container, at the rectangle that the
        // distribute test checks later.
        auto site = zeqtui::ControlSite::make(&container, QRect(10, 10, 600, 400));
        std::vector<zeole::Variant> args{site->variant()};
        EXPECT_TRUE(driver.CallMethod("SetClientSite", args).Bool());
        return driver;
    }
    // Neither this cast nor the one in Dialog() is checked: the caller must name the dialog class
    // that belongs to the control's progId.
    static TaskControl& Control(zeole::DispatchDriver& d) { return static_cast<TaskControl&>(*d.Object()); }
    template <class D>
    static D& Dialog(zeole::DispatchDriver& d)
    {
        return static_cast<D&>(Control(d).dialog());
    }
    // Without a state the control starts a new task; with one it loads the saved statement.
    static bool Initialize(zeole::DispatchDriver& d, const zeole::Variant& state = zeole::Variant())
    {
        std::vector<zeole::Variant> args{state, zeole::Variant()};
        return d.CallMethod("InitializeTask", args).Bool();
    }
    static bool State(zeole::DispatchDriver& d, zeole::Variant& out)
    {
        // The state comes back through a reference to out, so out must live through the call.
        // After a refused call the tests expect it to be still empty.
        std::vector<zeole::Variant> args{zeole::Variant::Ref(out, zeole::VarType::Variant)};
        return d.CallMethod("GetTaskState", args).Bool();
    }
    // The statement's string parameters as "name=value;" in their order.
    std::string Parameters(const zeole::Variant& state)
    {
        // Reading a statement needs a transaction around it, here until the text is built. For
        // "alpha" on h3 the result is the name of 150, "=alpha;", the name of 152 and "=h3;".
        OMTransactionScope lock;
        ParallelStatement statement(state);
        ActualParameterList list;
        statement.actualParameters(list);
        std::string out;
        for (const ActualParameter& p : list)
            out += p.formalParameter().parameterName() + "=" + StringParameter(p).value() + ";";
        return out;
    }
    // The statement number a task state holds.
    static std::string ElementText(const zeole::Variant& state)
    {
        zeole::Variant element;
        // The state is an array whose element 0 holds the statement number as text; the index is
        // passed as an array with one entry per dimension.
        const std::int32_t zero[] = {0};
        EXPECT_EQ(state.Array().GetElement(zero, element), zeole::Status::Ok);
        return element.BStr().Text();
    }
    // Lists the names in row order with a star after each selected one: "alpha,Gamma*," means two
    // rows with the second selected. An empty list gives an empty text.
    static std::string Selected(CLV_Wnd& list)
    {
        std::string out;
        for (std::size_t i = 0; i < list.count(); ++i)
            out += list.rowAt(i).cells.at(1).text + (list.isSelected(i) ? "*" : "") + ",";
        return out;
    }

    QWidget container;
    std::deque<zeole::DispatchDriver> controls;  // references stay valid
};

TEST(Module, TemplatesKeepTheirSizes)
{
    startApp();
    for (int id : {dlg::kInstall, dlg::kDeinstall, dlg::kDeletePackage, dlg::kDistribute, dlg::kPropagateConfigurations,
                   dlg::kRefreshObjects, dlg::kProductProperties, dlg::kPackageProperties}) {
        // Built straight from the catalogue without a control, so the check covers the template
        // alone. The window is shown first so that its layout has been worked out when it is
        // measured.
        auto window = DPKApp::instance().catalogue().build(id);
        window->widget()->show();
        EXPECT_TRUE(zeqtui::test::withinTemplate(*window)) << id;
        zeqtui::test::grabArtefact(*window->widget(), QStringLiteral("dpkview_%1").arg(id));
    }
}

// Every label of every template of the task controls shows its whole text.
TEST(Module, EveryLabelOfEveryTemplateFitsItsText)
{
    startApp();
    EXPECT_TRUE(zeqtui::test::everyTemplateLabelFits(DPKApp::instance().catalogue(), QStringLiteral("dpkview_labels")));
}

// Runs the console's start and stop twice: once with a control alive, where the cache has to
// survive, and once without, where it has to be emptied.
TEST_F(Controls, ConsoleStopFreesTheCacheOnceNoControlHoldsIt)
{
    omLock();
    // stopConsole() discards the cache only when the initialization count has reached 0, and the
    // environment's own start would keep it above that.
    omTerminate();  // the environment's start: the console's is the only one
    omCommit();
    DPKStopFunction stop = nullptr;
    ASSERT_EQ(DPK_StartConsole("", nullptr, nullptr, &stop), kDpkOk);
    ASSERT_NE(stop, nullptr);
    zeole::DispatchDriver& d = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(d));  // reads the packages into the cache
    stop();
    EXPECT_GT(ObjectCache::instance().entries(), 0U);  // the control's objects stay
    // Lets the last control go while the cache still has its entries. No stop runs here, so they
    // are discarded only by the stop of the second start.
    controls.clear();
    ASSERT_EQ(DPK_StartConsole("", nullptr, nullptr, &stop), kDpkOk);
    stop();
    EXPECT_EQ(ObjectCache::instance().entries(), 0U);
    EXPECT_EQ(omInitializationCount(), 0);
}

// Covers registering twice, creating by name, the unload answer with and without a living control,
// and a class name that is already taken.
TEST_F(Controls, RegistrationCodes)
{
    ASSERT_EQ(DllRegisterServer(), kDpkOk);
    ASSERT_EQ(DllRegisterServer(), kDpkOk);  // registers anew
    std::shared_ptr<zeole::Dispatch> control;
    // The name is given in lower case on purpose: classes are found whatever the case of the name.
    ASSERT_EQ(zeole::CreateInstance("dpk.distpackctrl.1", control), zeole::Status::Ok);
    EXPECT_EQ(control->IdOfName("InitializeTask"), 1);
    EXPECT_EQ(control->IdOfName("GetHelp"), 6);
    EXPECT_EQ(DllCanUnloadNow(), kDpkFalse);
    control.reset();
    EXPECT_EQ(DllCanUnloadNow(), kDpkOk);
    // DllGetClassObject() looks in the module's table of specs, so the unknown name is refused
    // even though the module is registered.
    zeole::ClassFactory factory;
    EXPECT_EQ(DllGetClassObject("DPK.Nothing.1", &factory), kDpkClassNotAvailable);
    EXPECT_EQ(DllGetClassObject("DPK.InstallCtrl.1", &factory), kDpkOk);

    ASSERT_EQ(DllUnregisterServer(), kDpkOk);
    EXPECT_EQ(zeole::CreateInstance("DPK.DistPackCtrl.1", control), zeole::Status::NotRegistered);
    // Takes one of the module's names under a registration of the test's own. Registering then
    // meets a conflict for that class alone and reports it, while the install control can still be
    // created.
    zeole::Registration foreign;
    ASSERT_EQ(zeole::RegisterClassFactory(
                  "DPK.DelPackCtrl.1", [] { return std::shared_ptr<zeole::Dispatch>(); }, foreign),
              zeole::Status::Ok);
    EXPECT_EQ(DllRegisterServer(), kSelfRegClass);
    EXPECT_EQ(zeole::CreateInstance("DPK.InstallCtrl.1", control), zeole::Status::Ok);  // the others stay
    control.reset();
    // Both registrations are given back, so that later tests in this process find the names free.
    foreign.Revoke();
    DllUnregisterServer();
}

TEST_F(Controls, InterfaceAnswers)
{
    for (const ControlSpec& spec : controlSpecs()) {
        zeole::DispatchDriver& d = Make(spec.progId);
        zeole::BString file;
        // The variables that the references point to must exist before the argument list is made
        // and stay until the results are read.
        zeole::Variant fileOut{file};
        // Starts as false, so that true after the call proves the control wrote it.
        zeole::Variant numeric{false};
        zeole::Variant context{zeole::BString()};
        std::vector<zeole::Variant> args{zeole::Variant::Ref(fileOut, zeole::VarType::BStr),
                                         zeole::Variant::Ref(numeric, zeole::VarType::Bool),
                                         zeole::Variant::Ref(context, zeole::VarType::BStr)};
        EXPECT_TRUE(d.CallMethod("GetHelp", args).Bool());
        EXPECT_EQ(fileOut.BStr().Text(), "dpkocx.hlp>concept");
        EXPECT_TRUE(numeric.Bool());
        // The help context is 131072 plus the template id, so it differs from control to control;
        // a template id of 100 would give 131172.
        EXPECT_EQ(context.BStr().Text(), std::to_string(131072 + spec.templateId)) << spec.progId;
        zeole::Variant state;
        EXPECT_FALSE(State(d, state)) << spec.progId;  // no task loaded yet
        EXPECT_TRUE(state.IsEmpty());
        EXPECT_FALSE(d.CallMethod("IsModified", {}).Bool());
    }
}

TEST_F(Controls, GenerateTclOutputsOnFailureAndSuccess)
{
    zeole::DispatchDriver& d = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(d));
    // Each output starts with a value that is not its empty one. A failing call must reset them
    // all, which could not be seen if they were empty from the start.
    zeole::Variant remote{true};
    zeole::Variant script{zeole::BString("old")};
    zeole::Variant dests{std::int16_t{7}};
    zeole::Variant params{std::int32_t{1}};
    zeole::Variant inputs{std::int32_t{2}};
    zeole::Variant errors{std::int32_t{3}};
    // The same output variables serve both calls, so the second call also has to clear the errors
    // that the first one left.
    auto generate = [&](zeole::DispatchDriver& driver) {
        std::vector<zeole::Variant> args{zeole::Variant(),
                                         zeole::Variant(),
                                         zeole::Variant(std::int16_t{0}),
                                         zeole::Variant(std::int16_t{0}),
                                         zeole::Variant::Ref(remote, zeole::VarType::Bool),
                                         zeole::Variant::Ref(script, zeole::VarType::BStr),
                                         zeole::Variant::Ref(dests, zeole::VarType::I2),
                                         zeole::Variant::Ref(params, zeole::VarType::Variant),
                                         zeole::Variant::Ref(inputs, zeole::VarType::Variant),
                                         zeole::Variant::Ref(errors, zeole::VarType::Variant)};
        return driver.CallMethod("GenerateTcl", args).Bool();
    };
    // Distribute package without package and host: the mandatory parameters
    // are missing.
    EXPECT_FALSE(generate(d));
    EXPECT_FALSE(remote.Bool());
    EXPECT_EQ(script.BStr().Text(), "");
    EXPECT_EQ(dests.I2(), 0);
    EXPECT_TRUE(params.IsEmpty());
    EXPECT_TRUE(inputs.IsEmpty());
    ASSERT_TRUE(errors.IsArray());
    // The errors come as an array of texts; element 0 is checked for the message id and not for
    // its full wording.
    EXPECT_EQ(errors.Array().ElementCount(0), 1U);
    zeole::Variant first;
    const std::int32_t zero[] = {0};
    ASSERT_EQ(errors.Array().GetElement(zero, first), zeole::Status::Ok);
    EXPECT_NE(first.BStr().Text().find("OM-95"), std::string::npos) << first.BStr().Text();

    // The refresh operation has no parameters: its script comes back.
    zeole::DispatchDriver& r = Make("DPK.RefreshObjCtrl.1");
    EXPECT_TRUE(generate(r));
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_NE(script.BStr().Text().find("set statementResult [catch {"), std::string::npos);
    zeole::Variant validateErrors{std::int32_t{5}};
    std::vector<zeole::Variant> args{zeole::Variant(), zeole::Variant(),
                                     zeole::Variant::Ref(validateErrors, zeole::VarType::Variant)};
    EXPECT_TRUE(r.CallMethod("Validate", args).Bool());
    EXPECT_TRUE(validateErrors.IsEmpty());
    // A task state of another form is refused: FALSE, the errors as passed.
    validateErrors = zeole::Variant(std::int32_t{5});
    args[0] = zeole::Variant(std::int32_t{12});
    zeqtui::test::ModalScript boxes;
    // A refused state is reported in a message box, not through the error argument, which
    // therefore has to keep its 5. This differs from the valid task above, where the argument is
    // emptied.
    expectReport(boxes, "OM-273");
    EXPECT_FALSE(r.CallMethod("Validate", args).Bool());
    EXPECT_EQ(validateErrors.I4(), 5);
}

// A dialog whose store sets a parameter its operation does not have.
class BadParameterDlg : public DistPackDlg {
protected:
    bool storeToStatement() override
    {
        // The regular store runs first and writes its parameters. The failure after it thus hits a
        // statement that has already been changed, which is what the test needs.
        DistPackDlg::storeToStatement();
        setStringParameter(222, "x");  // a formal parameter of the install operation only
        return true;
    }
};

TEST_F(Controls, UnknownParameterNameChangesNothing)
{
    BadParameterDlg dialog;
    ASSERT_TRUE(dialog.create(&container));
    ASSERT_TRUE(dialog.InitializeTask(zeole::Variant()));
    // The selection also fills in the host, so the regular store has both a package and a host to
    // write before the bad parameter.
    dialog.packageList()->select(0, true);  // "alpha", host h3
    zeqtui::test::ModalScript script;
    expectReport(script, "OM-87");
    zeole::Variant state;
    // The failure has to show in three places: the result, the untouched state and the empty
    // parameter table.
    EXPECT_FALSE(dialog.GetTaskState(&state));
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_EQ(Count("KTActualParameter_s"), "0");  // the whole store was undone
}

// Follows one task through the whole dialog: choosing a package fills the hosts, storing writes
// the parameters, and a second control reads them back. Then it goes through the combinations in
// which package or host is absent.
TEST_F(Controls, DistributePackageRoundTrip)
{
    zeole::DispatchDriver& d = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(d));
    auto& dialog = Dialog<DistPackDlg>(d);
    DMListWnd& list = *dialog.packageList();
    EXPECT_EQ(Selected(list), "alpha,Gamma,");  // beta: no distribution host holds it
    EXPECT_EQ(dialog.page()->item(ctl::kPackageList), &list);
    EXPECT_EQ(dialog.page()->geometry(), QRect(10, 10, 600, 400));
    auto* combo = dialog.page()->itemAs<QComboBox>(ctl::kHost);
    list.select(0, true);
    // Two items, h1 and h3. The link makes h3 the chosen one, although h1 also holds the package.
    EXPECT_EQ(combo->count(), 2);  // the holding hosts
    EXPECT_EQ(combo->currentText(), "h3");
    EXPECT_TRUE(d.CallMethod("IsModified", {}).Bool());
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), nlsString(150) + "=alpha;" + nlsString(152) + "=h3;");
    // Storing the task clears the modified mark that the selection had set.
    EXPECT_FALSE(d.CallMethod("IsModified", {}).Bool());

    // A package without a linked host: no host chosen, the text as typed.
    list.deselectAll();
    // Row 1 is "Gamma" here, because "beta" has no row in this list. Its only holder is h1, hence
    // one item, and without a linked host the index stays -1.
    list.select(1, true);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentIndex(), -1);
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), nlsString(150) + "=Gamma;");
    // A host that is no item of the box is stored as typed. The blank and the braces show that the
    // text passes unchanged through the store and the reload.
    combo->setEditText("h9 {x}");
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), nlsString(150) + "=Gamma;" + nlsString(152) + "=h9 {x};");

    // A second control given the state shows the same choice.
    zeole::DispatchDriver& again = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(again, state));
    EXPECT_EQ(Selected(*Dialog<DistPackDlg>(again).packageList()), "alpha,Gamma*,");
    // The second control got the package selected by its load and not by a user, so its host box
    // was not refilled and the stored text was not overwritten.
    EXPECT_EQ(Dialog<DistPackDlg>(again).page()->itemAs<QComboBox>(ctl::kHost)->currentText(), "h9 {x}");
    zeqtui::test::grabArtefact(*Dialog<DistPackDlg>(again).page(), "dpk_distpack");

    // Nothing chosen: no parameters; only a host: only 152.
    list.deselectAll();
    combo->setEditText("");
    // "Gamma" was found in the list, so it does not count as a missing package, and an empty
    // selection really removes it.
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), "");
    combo->setEditText("h1");
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), nlsString(152) + "=h1;");
}

// A saved task is opened only by a control of its own operation: another
// control refuses it and changes nothing; a saved task that is gone is said
// before the new one starts.
TEST_F(Controls, ASavedTaskOpensOnlyInItsOwnControl)
{
    zeole::DispatchDriver& d = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(d));
    Dialog<DistPackDlg>(d).packageList()->select(0, true);  // "alpha", host h3
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));
    const std::string saved = nlsString(150) + "=alpha;" + nlsString(152) + "=h3;";
    ASSERT_EQ(Parameters(state), saved);

    // Every pass makes a control of another operation and a new script with one answer, so each
    // control has to report the refusal for itself.
    for (const char* other : {"DPK.InstallCtrl.1", "DPK.DelPackCtrl.1", "DPK.RefreshObjCtrl.1"}) {
        zeole::DispatchDriver& wrong = Make(other);
        zeqtui::test::ModalScript boxes;
        expectReport(boxes, "OM-273");
        EXPECT_FALSE(Initialize(wrong, state)) << other;
        zeole::Variant none;
        EXPECT_FALSE(State(wrong, none)) << other;  // nothing loaded: nothing to save
        EXPECT_TRUE(none.IsEmpty()) << other;
    }
    // Read again after the refusals, to show that none of the other controls altered the saved
    // statement.
    EXPECT_EQ(Parameters(state), saved);
    zeole::DispatchDriver& again = Make("DPK.DistPackCtrl.1");
    ASSERT_TRUE(Initialize(again, state));
    EXPECT_EQ(Selected(*Dialog<DistPackDlg>(again).packageList()), "alpha*,Gamma,");

    // The statement is gone: said, then a new task without parameters.
    {
        OMTransactionScope lock;
        // The state itself still exists and names the statement that is removed here, which is the
        // situation of a document older than the repository's contents.
        ParallelStatement(state).remove(0);
    }
    zeole::DispatchDriver& stale = Make("DPK.DistPackCtrl.1");
    zeqtui::test::ModalScript boxes;
    // The number in the message must be the one that the state holds, so the expected text is put
    // together from the state.
    boxes.step(0, "the gone task")
        .expectText(zeqtui::kMessageTextId,
                    QString::fromStdString("OM-278: The saved task (statement " + ElementText(state) +
                                           ") no longer exists: a new task is started."))
        .click(zeqtui::AnswerOk);
    // Succeeds in spite of the message: the control is left with a new task, and no package is
    // selected.
    ASSERT_TRUE(Initialize(stale, state));
    EXPECT_EQ(Selected(*Dialog<DistPackDlg>(stale).packageList()), "alpha,Gamma,");
}

// Stores "Gamma", changes the stored text to "GAMMA" behind the dialog's back, and expects a new
// control to select the same row.
TEST_F(Controls, PackageNamesMatchWithoutCase)
{
    zeole::DispatchDriver& d = Make("DPK.DelPackCtrl.1");
    ASSERT_TRUE(Initialize(d));
    auto& dialog = Dialog<DelPackDlg>(d);
    EXPECT_EQ(Selected(*dialog.packageList()), "alpha,beta,Gamma,");  // every package of state 2
    dialog.packageList()->select(2, true);
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), nlsString(156) + "=Gamma;");
    {
        OMTransactionScope lock;  // the stored name in another case
        ParallelStatement statement(state);
        // The only parameter of this task is the package name, so it is element 0; at() would
        // throw if the store had written nothing.
        ActualParameterList list;
        statement.actualParameters(list);
        StringParameter(list.at(0)).setValue("GAMMA");
    }
    zeole::DispatchDriver& again = Make("DPK.DelPackCtrl.1");
    ASSERT_TRUE(Initialize(again, state));
    EXPECT_EQ(Selected(*Dialog<DelPackDlg>(again).packageList()), "alpha,beta,Gamma*,");
    zeqtui::test::grabArtefact(*Dialog<DelPackDlg>(again).page(), "dpk_delpack");
}

// Goes through the install options: the default state, all three parameters set, a reload in a
// second control, and the box cleared again.
TEST_F(Controls, InstallParameters)
{
    zeole::DispatchDriver& d = Make("DPK.InstallCtrl.1");
    ASSERT_TRUE(Initialize(d));
    auto& dialog = Dialog<InstallDlg>(d);
    zeqtui::Page& page = *dialog.page();
    EXPECT_FALSE(page.item(ctl::kResponseFile)->isEnabled());
    // Every option the page shows is stored: no box that does nothing.
    QStringList boxes;
    for (const QCheckBox* box : page.findChildren<QCheckBox*>())
        boxes << box->text();
    EXPECT_EQ(boxes.join('|').toStdString(), "&Overwrite products already installed|Use a &response file");
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));  // 200 is stored even without a package
    EXPECT_EQ(Parameters(state), nlsString(200) + "=" + nlsString(202) + ";");
    dialog.packageList()->select(1, true);
    zeqtui::test::clickButton(page.itemAs<QAbstractButton>(ctl::kOverwriteInstalled));
    // The click alone has to enable the path field; no exchange has run between it and the next
    // check.
    zeqtui::test::clickButton(page.itemAs<QAbstractButton>(ctl::kUseResponseFile));
    EXPECT_TRUE(page.item(ctl::kResponseFile)->isEnabled());
    page.itemAs<QLineEdit>(ctl::kResponseFile)->setText("/tmp/a b {c}.rsp");
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state),
              nlsString(29) + "=beta;" + nlsString(200) + "=" + nlsString(203) + ";" + nlsString(222) +
                  "=/tmp/a b {c}.rsp;");
    zeole::DispatchDriver& again = Make("DPK.InstallCtrl.1");
    ASSERT_TRUE(Initialize(again, state));
    zeqtui::Page& other = *Dialog<InstallDlg>(again).page();
    EXPECT_TRUE(other.itemAs<QAbstractButton>(ctl::kOverwriteInstalled)->isChecked());
    EXPECT_TRUE(other.itemAs<QAbstractButton>(ctl::kUseResponseFile)->isChecked());
    EXPECT_TRUE(other.item(ctl::kResponseFile)->isEnabled());
    EXPECT_EQ(other.itemAs<QLineEdit>(ctl::kResponseFile)->text(), "/tmp/a b {c}.rsp");
    EXPECT_EQ(Selected(*Dialog<InstallDlg>(again).packageList()), "alpha,beta*,Gamma,");
    // Clearing "use a response file" keeps the path out of the statement.
    zeqtui::test::clickButton(other.itemAs<QAbstractButton>(ctl::kUseResponseFile));
    // The field is greyed, but nothing empties it, so the missing parameter 222 comes from the box
    // and not from an empty path.
    EXPECT_FALSE(other.item(ctl::kResponseFile)->isEnabled());
    ASSERT_TRUE(State(again, state));
    EXPECT_EQ(Parameters(state).find(nlsString(222)), std::string::npos);
    zeqtui::test::grabArtefact(other, "dpk_install");
}

// Moves products between the two lists and checks that what is stored is the contents of the right
// list, whichever of its rows are selected.
TEST_F(Controls, DeinstallPerProduct)
{
    zeole::DispatchDriver& d = Make("DPK.DeinstallCtrl.1");
    ASSERT_TRUE(Initialize(d));
    auto& dialog = Dialog<DeinstallDlg>(d);
    EXPECT_EQ(Selected(*dialog.left()), "L1,L2,");
    EXPECT_FALSE(dialog.page()->item(ctl::kAddProducts)->isEnabled());
    dialog.left()->select(1, true);
    // The add button is enabled by the selection, through the function that the dialog handed to
    // the pair.
    EXPECT_TRUE(dialog.page()->item(ctl::kAddProducts)->isEnabled());
    zeqtui::test::clickButton(dialog.page()->itemAs<QAbstractButton>(ctl::kAddProducts));
    EXPECT_EQ(Selected(*dialog.left()), "L1,");
    // A moved row arrives selected in the list that receives it, hence the star.
    EXPECT_EQ(Selected(*dialog.right()), "L2*,");
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));
    {
        OMTransactionScope lock;
        ParallelStatement statement(state);
        ActualParameterList list;
        statement.actualParameters(list);
        ASSERT_EQ(list.size(), 1U);
        // Row 1 was "L2", product 2. The parameter holds the product as an object, so it is
        // identified by its number and not by a name.
        EXPECT_EQ(ObjectParameter(list[0]).object().objectID().sequenceID_, 2);
        EXPECT_EQ(list[0].formalParameter().parameterName(), nlsString(31));
    }
    zeole::DispatchDriver& again = Make("DPK.DeinstallCtrl.1");
    ASSERT_TRUE(Initialize(again, state));
    EXPECT_EQ(Selected(*Dialog<DeinstallDlg>(again).right()), "L2*,");
    EXPECT_EQ(Selected(*Dialog<DeinstallDlg>(again).left()), "L1,");
    // Delete in the right list moves the row back.
    Dialog<DeinstallDlg>(again).right()->command(kCommandDelete);
    EXPECT_EQ(Selected(*Dialog<DeinstallDlg>(again).right()), "");
    ASSERT_TRUE(State(again, state));
    // With the right list empty no parameter at all is stored; the single one of the loaded
    // statement has been removed.
    EXPECT_EQ(Parameters(state), "");

    // Two products added one after the other are both deinstalled, though
    // the second add leaves only the second selected.
    auto& both = Dialog<DeinstallDlg>(again);
    // Row 1 goes first. The other product then stands at row 0, so both indexes are valid when
    // they are used.
    for (long row : {1L, 0L}) {
        both.left()->deselectAll();
        both.left()->select(row, true);
        zeqtui::test::clickButton(both.page()->itemAs<QAbstractButton>(ctl::kAddProducts));
    }
    EXPECT_EQ(Selected(*both.left()), "");
    ASSERT_TRUE(State(again, state));
    {
        OMTransactionScope lock;
        ActualParameterList list;
        ParallelStatement(state).actualParameters(list);
        std::vector<long> products;
        for (const ActualParameter& parameter : list)
            products.push_back(ObjectParameter(parameter).object().objectID().sequenceID_);
        // Sorted because the test is about which products are stored, not about their order.
        std::sort(products.begin(), products.end());
        EXPECT_EQ(products, (std::vector<long>{1, 2}));
    }
    // Every heading of both lists fits its column, margins included, and
    // the product's name and operating system are in view side by side.
    both.page()->show();
    for (CAddDelListWnd* list : {both.left(), both.right()}) {
        auto* tree = list->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        EXPECT_LE(tree->columnWidth(0) + tree->columnWidth(1), tree->viewport()->width());
        // The header margin is counted twice, once for each side of the heading.
        const int margins = 2 * tree->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree->header());
        for (int c = 0; c < tree->columnCount(); ++c) {
            const QString heading = tree->headerItem()->text(c);
            EXPECT_GE(tree->columnWidth(c), tree->header()->fontMetrics().horizontalAdvance(heading) + margins)
                << heading.toStdString();
        }
    }
    zeqtui::test::grabArtefact(*Dialog<DeinstallDlg>(again).page(), "dpk_deinstall");
}

// Checks the description and note of a dialog without lists, and that the refresh control shows
// its page again on a new task while the propagate control leaves a hidden page hidden.
TEST_F(Controls, RefreshShowsAndRaises)
{
    zeole::DispatchDriver& d = Make("DPK.RefreshObjCtrl.1");
    ASSERT_TRUE(Initialize(d));
    auto& dialog = Dialog<NoteDlg>(d);
    EXPECT_EQ(dialog.note().toStdString(), DPKApp::instance().viewString(131));
    EXPECT_FALSE(dialog.description().isEmpty());
    EXPECT_EQ(dialog.page()->itemAs<QPlainTextEdit>(ctl::kNote)->toPlainText(), dialog.note());
    dialog.page()->hide();
    ASSERT_TRUE(Initialize(d));  // shown again before the load
    EXPECT_FALSE(dialog.page()->isHidden());
    zeole::Variant state;
    ASSERT_TRUE(State(d, state));
    EXPECT_EQ(Parameters(state), "");
    zeole::DispatchDriver& p = Make("DPK.PropConfigCtrl.1");
    ASSERT_TRUE(Initialize(p));
    Dialog<NoteDlg>(p).page()->hide();
    ASSERT_TRUE(Initialize(p));  // the other controls do not show it again
    EXPECT_TRUE(Dialog<NoteDlg>(p).page()->isHidden());
    zeqtui::test::grabArtefact(*dialog.page(), "dpk_refresh");
}

// Drives the lists without a user: the menus are built but not opened, commands are sent directly,
// and the drag is made of events sent by hand.
TEST_F(Controls, ListMenusAndPayloads)
{
    zeole::DispatchDriver& d = Make("DPK.DeinstallCtrl.1");
    ASSERT_TRUE(Initialize(d));
    CAddDelListWnd& left = *Dialog<DeinstallDlg>(d).left();
    CAddDelListWnd& right = *Dialog<DeinstallDlg>(d).right();
    EXPECT_EQ(left.buildContextMenu(), nullptr);  // nothing selected
    left.select(0, true);
    left.select(1, true);
    QMenu* menu = left.buildContextMenu();  // products: the owner builds its items (none)
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().last()->data().toInt(), kCommandOpenItem);
    // Copying by itself must not move anything; the rows change sides only when the other list
    // pastes.
    left.command(kCommandCopy);
    EXPECT_EQ(Selected(right), "");
    right.command(kCommandPaste);  // the chosen list takes the products
    EXPECT_EQ(Selected(right), "L1*,L2*,");
    QMenu* chosenMenu = right.buildContextMenu();
    ASSERT_NE(chosenMenu, nullptr);
    right.buildContextMenu();  // twice: no duplicates
    // The count stays at two although the menu was built twice, so building has to replace the
    // earlier items.
    ASSERT_EQ(chosenMenu->actions().size(), 2);
    EXPECT_EQ(chosenMenu->actions().first()->data().toInt(), kCommandDeleteItem);
    EXPECT_EQ(chosenMenu->actions().first()->text(), "Delete products");
    // One selected row is left, and the menu text changes from the plural to the singular.
    right.select(0, false);
    right.buildContextMenu();
    EXPECT_EQ(chosenMenu->actions().first()->text(), "Delete product");
    // Foreign payloads are refused.
    auto foreign = std::make_unique<QMimeData>();
    // The length is given explicitly because the data has zero bytes in it, and a QByteArray made
    // from the bare text would end at the first one.
    foreign->setData(DPKApp::clipboardFormat(), QByteArray("DPKSEL1\0\x01\0\0\0\x03\0\0\0", 16));
    EXPECT_FALSE(readSelectionPayload(foreign.get()));  // one identity announced, half of it given
    foreign->setData(DPKApp::clipboardFormat(), QByteArray("\xde\xad\xbe\xef", 4));
    EXPECT_FALSE(readSelectionPayload(foreign.get()));
    QMimeData text;
    text.setText("3 1");
    EXPECT_FALSE(readSelectionPayload(&text));
    // Two identities, one with a negative number, go through writing and reading and must come
    // back equal and in the same order.
    const auto round = readSelectionPayload(selectionPayload({{3, 7, 0}, {71, -2, 0}}).get());
    ASSERT_TRUE(round);
    EXPECT_EQ(*round, (ObjDataList{{3, 7, 0}, {71, -2, 0}}));
    // The clipboard takes over the data object, hence release(). It still holds the four bytes set
    // last, so the later paste meets a payload that is refused.
    QApplication::clipboard()->setMimeData(foreign.release());
    // Row -1 stands for all rows, so the delete command after it empties the right list.
    right.select(-1, true);
    right.command(kCommandDelete);  // everything back to the left
    right.command(kCommandPaste);  // a refused payload changes nothing
    EXPECT_EQ(Selected(right), "");

    // Dragging: the left list's payload dropped on the chosen list moves its
    // rows; a foreign payload is not accepted on entering.
    left.deselectAll();
    left.select(1, true);
    // The events carry only a pointer to this data and do not own it, so it has to live until the
    // drop has been handled.
    const std::unique_ptr<QMimeData> dragged = selectionPayload(left.selectedObjects());
    QTreeWidget* target = right.findChild<QTreeWidget*>();
    ASSERT_NE(target, nullptr);
    // A tree widget gets its drag and drop events on its viewport, so the position is worked out
    // in the viewport's coordinates and the events are sent there.
    const QPoint at = target->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &drop);
    EXPECT_EQ(Selected(right), "L2*,");
    QMimeData refused;
    refused.setData(DPKApp::clipboardFormat(), QByteArray("\xde\xad\xbe\xef", 4));
    QDragEnterEvent refusedEnter(at, Qt::CopyAction, &refused, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &refusedEnter);
    EXPECT_FALSE(refusedEnter.isAccepted());
}

// Opens both property dialogs through openObjectProperties() and then asks for a product that does
// not exist.
TEST_F(Controls, PropertyDialogs)
{
    int shown = 0;
    zeqtui::test::ModalScript script;
    // All steps are laid down before the dialogs are opened, because each call below returns only
    // once its dialog has been closed.
    script.step(dlg::kPackageProperties, "package without a linked host")
        .call([&](QDialog& dialog) {
            // The cast to a reference throws if another dialog came up, so the step cannot pass by
            // checking the wrong one.
            auto& page = dynamic_cast<PackagePropertiesDlg&>(dialog);
            EXPECT_EQ(page.name, "Gamma");
            EXPECT_EQ(page.host, "");
            EXPECT_EQ(page.os, QString::fromStdString(DPKApp::instance().viewString(59394)));
            EXPECT_EQ(page.productList()->count(), 0U);
            EXPECT_TRUE(page.windowTitle().endsWith(" - Gamma"));
            ++shown;
        })
        .click(ctl::kOk);
    script.step(dlg::kProductProperties, "product")
        .call([&](QDialog& dialog) {
            auto& page = dynamic_cast<ProductPropertiesDlg&>(dialog);
            EXPECT_EQ(page.size, "10 KB");
            EXPECT_EQ(page.label, "L2");
            ++shown;
        })
        .click(ctl::kOk);
    openObjectProperties(ObjectKind::Package, 3);
    openObjectProperties(ObjectKind::Product, 2);
    // The checks sit inside the callbacks; the count proves that both of them ran.
    EXPECT_EQ(shown, 2);
    script.step(0, "a product that is gone")
        .expectText(zeqtui::kMessageTextId, QString::fromStdString(DPKApp::instance().viewString(268)))
        .click(zeqtui::AnswerOk);
    // load() is called directly, since only its failing path is wanted: the message, the result
    // false and the members left empty.
    ProductPropertiesDlg gone(99);
    EXPECT_FALSE(gone.load());
    EXPECT_TRUE(gone.label.isEmpty());
}

}  // namespace
