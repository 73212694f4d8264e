// catmgr, the catalogue manager host: loads the product import library
// (libgant.so) by absolute path at run time, opens or creates a release and
// package through the catalogue (CATLIB), runs the import in catalogue or
// stand-alone mode or the properties page of a product, and saves the
// package. After a catalogue-mode import it writes the product's install kit
// (the catalogue manager's part, through the library's kit entry). A package
// it made for a run that imports nothing goes again, with the release file
// it made.
//
// Its windows are answered by a person on a display, or by the script on its
// command line (zeqtui_answers.h); --headless runs offscreen and answers
// only from the script.
//
// A run holds the release's lock (catlib_lock.h) from before it reads the
// release until it has saved: a second run on the same release is refused
// (CATMGR-8). SIGTERM, SIGINT and SIGHUP end a run as Cancel does: the
// import in progress is undone, the windows close, what the run made at its
// start goes again; then it ends with 128 + the signal's number (CATMGR-9).
//
//   catmgr --release DIR [--package NAME] [--os OS] [--kit DIR]
//          (--import | --standalone PRD | --properties PRODUCT)
//          [--library /abs/libgant.so] [--headless] [--cancel-archive]
//          [--hold-archive FILE]
//          [--step T (--set ID=TEXT | --row ID=N | --click ID)...]...
//
// Prints "result: N" (1 OK, 2 cancelled, 3 failed and undone, 0 not opened)
// and "product: NAME"; the exit status is in kFooter below.
#include "catlib.h"
#include "catlib_codes.h"
#include "zecl_command_line.h"
#include "zeqtui_answers.h"

#include "catlib_lock.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// The C entries of the import library (named in import/README.md).
using ImportIntoPackage = int (*)(CCorvanRelease*, CCorvanPackage*, const char*, void (*)(), char*, std::size_t);
using ImportStandAlone = int (*)(const char*, const char*, const char*, char*, std::size_t);
using EditProperties = int (*)(CCorvanPackage*, const char*);
using WriteInstallKit = int (*)(CCorvanRelease*, CCorvanPackage*, const char*, const char*);
using CancelArchiver = void (*)();
using ArchiverRunning = int (*)();
using Interrupt = void (*)();
using HoldArchiver = void (*)(const char*);

// The answers of the import entries and the properties entry.
constexpr int kNotOpened = 0, kOk = 1, kCancelled = 2, kFailed = 3;

// ---- signals ----
// The handler only notes the signal, tells the library (atomic flags) and
// wakes the event loop through a pipe; the GUI thread then closes the
// windows, and the run unwinds as after Cancel.
volatile std::sig_atomic_t g_signal = 0;
int g_wake[2] = {-1, -1};
std::atomic<Interrupt> g_interrupt{nullptr};
static_assert(std::atomic<Interrupt>::is_always_lock_free);

extern "C" void onSignal(int number)
{
    if (g_signal == 0) {
        g_signal = number;
    }
    if (Interrupt interrupt = g_interrupt.load()) {
        interrupt();
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
}

void catchSignals()
{
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake[0] = g_wake[1] = -1;
    }
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
}

// Closes every window shown (as Cancel closes it) once a signal came.
void closeWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
            dialog->done(kCancelled);
        }
    }
}

int fail(int code, const std::string& text)
{
    std::cerr << "CATMGR-" << code << ": " << text << std::endl;
    return code;
}

int catalogueFailure(const std::string& what, int code)
{
    return fail(2, what + ": " + CCorvanRelease::GetErrorText(code));
}

// The library beside the program: <bin>/../lib/libgant.so.
std::string defaultLibrary()
{
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return (self.parent_path().parent_path() / "lib" / "libgant.so").lexically_normal().string();
}

// Whether the import called the catalogue manager back (a product was
// imported and its kit is now the host's to write).
bool completion = false;

void completed()
{
    completion = true;
    std::cout << "completion" << std::endl;
}

struct Options {
    std::string release, package, os = "LINUX", kit, library, mode, argument, hold;
    bool headless = false;
    bool cancelArchive = false;
    std::deque<zeqtui::ScriptStep> steps;
};

constexpr const char* kFooter =
    "On a display and without --step, the windows are shown and you answer them: for a product\n"
    "import into a package, run\n"
    "  catmgr --release DIR --package NAME --kit KITDIR --import\n"
    "fill in the import dialog and press OK; catmgr then writes the product's install kit.\n"
    "With --step (and always with --headless) the script answers the windows, one step per\n"
    "window in order; a window no step answers is closed as cancelled.\n"
    "A package catmgr makes for a run that imports nothing is removed again, with the release\n"
    "file it made. A run holds the release: a second run on it meanwhile is refused (CATMGR-8).\n"
    "SIGTERM, SIGINT and SIGHUP undo the import in progress as Cancel does.\n"
    "Prints \"result: N\" (1 OK, 2 cancelled, 3 failed and undone, 0 not opened) and\n"
    "\"product: NAME\". Exit status: 0 when the import or edit is kept, or 1 (CATMGR-1: usage),\n"
    "2 (CATMGR-2: catalogue), 3 (CATMGR-3: the windows were not answered as the script says),\n"
    "4 (CATMGR-4: library), 5 (CATMGR-5: no display: set DISPLAY or use --headless),\n"
    "6 (CATMGR-6: the import or edit failed and was undone), 7 (CATMGR-7: cancelled, nothing\n"
    "kept), 8 (CATMGR-8: the release is in use by another run), 128 + N after signal N\n"
    "(CATMGR-9: the import was undone).";

// Reads the command line into `o`; nothing when the program goes on, else
// its exit status (0 after --help, 1 after a wrong call: CATMGR-1).
std::optional<int> parse(int argc, char** argv, Options& o)
{
    std::string standalone, properties;
    bool import = false;
    zecl::CommandLine line("catmgr",
                           "The catalogue manager host: runs the product import into a package of a release, the "
                           "stand-alone import of a product, or a product's properties page, and saves the package.",
                           {"CATMGR-1", 1});
    auto step = [&o](const char* option) {
        return [&o, option](const std::string& value) {
            std::string error;
            zeqtui::parseScriptWord(option, value, o.steps, error);
            return error;
        };
    };
    line.Option("--release", &o.release, "the release's directory", "DIR")
        .Option("--package", &o.package, "the package (made when it is not there)", "NAME")
        .Option("--os", &o.os, "the package's operating system", "OS")
        .Option("--kit", &o.kit, "the install kit's directory", "DIR")
        .Option("--library", &o.library, "the import library (absolute path; default: beside the program)", "PATH")
        .Flag("--import", &import, "import a product into the package")
        .Option("--standalone", &standalone, "import the product PRD alone", "PRD")
        .Option("--properties", &properties, "show the properties page of a product of the package", "PRODUCT")
        .Flag("--headless", &o.headless, "run without a display, answering every window from the script")
        .Flag("--cancel-archive", &o.cancelArchive, "cancel the archiver as soon as it runs")
        .Option("--hold-archive", &o.hold,
                "hold the first archiver run after its first file until FILE exists (for tests)", "FILE")
        .Each("--step", step("--step"), "the next window the script answers (a template id)", "T")
        .Each("--set", step("--set"), "set a control's text in the current step", "ID=TEXT")
        .Each("--row", step("--row"), "choose a row of a list control in the current step", "ID=N")
        .Each("--click", step("--click"), "click a button in the current step", "ID")
        .Footer(kFooter);
    if (const auto status = line.Parse(argc, argv))
        return status;
    o.mode = import ? "--import" : !standalone.empty() ? "--standalone" : !properties.empty() ? "--properties" : "";
    o.argument = !standalone.empty() ? standalone : properties;
    const int modes = int{import} + int{!standalone.empty()} + int{!properties.empty()};
    if (modes != 1 || (o.mode != "--standalone" && (o.release.empty() || o.package.empty()))) {
        fail(1,
             "catmgr: exactly one of --import, --standalone PRD or --properties PRODUCT, with --release and --package");
        return 1;
    }
    return std::nullopt;
}

void* entry(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::cerr << "CATMGR-4: the library lacks " << name << std::endl;
    }
    return symbol;
}

}  // namespace

// The release a run changes: --release, or for a stand-alone import the
// directory above the product-definition file's package (empty when that
// is not an existing directory: the library says so).
std::string releaseOf(const Options& o)
{
    if (o.mode != "--standalone") {
        return o.release;
    }
    const std::filesystem::path prd = std::filesystem::path(o.argument).lexically_normal();
    std::error_code error;
    const std::filesystem::path release = prd.parent_path().parent_path();
    return prd.is_absolute() && std::filesystem::is_directory(release, error) ? release.string() : std::string();
}

// The library's entries.
struct Entries {
    ImportIntoPackage importInto;
    ImportStandAlone importAlone;
    EditProperties properties;
    WriteInstallKit writeKit;
};

// What a run did: the entry's answer, whether the import was kept, the
// product named.
struct Outcome {
    int result = kNotOpened;
    bool kept = false;
    std::string name;
    std::optional<int> failure;  // an exit status said already
};

Outcome runCatalogue(const Options& o, const Entries& e)
{
    Outcome out;
    CCorvanRelease release(o.release + "/gant.rel");
    if (int code = release.Restore(); code != 0 && code != catlib::kNoReleaseFile) {
        out.failure = catalogueFailure("the release " + o.release, code);
        return out;
    }
    // Made for an import only, and undone unless one is kept.
    catlib::NewPackage made(release);
    if (release.GetPackage(o.package) == nullptr) {
        if (o.mode != "--import") {
            out.failure = fail(2, "the release " + o.release + " has no package " + o.package);
            return out;
        }
        if (int code = made.Add(o.package, o.os); code != 0) {
            out.failure = catalogueFailure("the package " + o.package, code);
            return out;
        }
    }
    CCorvanPackage* package = release.GetPackage(o.package);
    if (int code = package->Restore(); code != 0) {
        out.failure = catalogueFailure("the package " + o.package, code);
        return out;
    }
    if (g_signal != 0) {
        out.result = kCancelled;
        return out;
    }
    if (o.mode == "--import") {
        char name[64] = {};
        out.result = e.importInto(&release, package, o.kit.c_str(), completed, name, sizeof name);
        out.name = name;
        // The catalogue manager's part: the kit of the product imported,
        // and the package saved with it. A kit that cannot be written (or a
        // signal meanwhile) undoes the import (said in a box).
        if (completion && e.writeKit(&release, package, name, o.kit.c_str()) != 1) {
            std::cout << "kit: not written, import undone" << std::endl;
            out.result = g_signal != 0 ? kCancelled : kFailed;
        }
        if (completion && out.result == kOk) {
            std::cout << "kit: written" << std::endl;
            made.Keep();
            out.kept = true;
        }
        return out;
    }
    out.name = o.argument;
    if (package->GetProduct(o.argument) == nullptr) {
        out.failure = fail(2, "the package " + o.package + " has no product " + o.argument);
        return out;
    }
    out.result = e.properties(package, o.argument.c_str());
    if (out.result == kOk) {
        if (int code = package->Save(); code != 0) {
            out.failure = catalogueFailure("saving the package " + o.package, code);
            return out;
        }
        out.kept = true;
    }
    return out;
}

int main(int argc, char** argv)
{
    catchSignals();
    Options o;
    if (const auto status = parse(argc, argv, o)) {
        return *status;
    }
    if (o.library.empty()) {
        o.library = defaultLibrary();
    }
    if (o.library.empty() || o.library.front() != '/') {
        return fail(4, "the library must be named by an absolute path: " + o.library);
    }
    if (o.headless) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!zeqtui::DisplayAvailable()) {
        // Said before Qt would end the process for want of a display.
        return fail(5,
                    "catmgr needs a display: set DISPLAY (or WAYLAND_DISPLAY) to one that runs, or run it with "
                    "--headless and --step lines that answer its windows");
    }
    QApplication application(argc, argv);
    // Closed on every way out, before the application ends: the import
    // library's windows and resources are gone by then.
    const std::unique_ptr<void, int (*)(void*)> loaded(dlopen(o.library.c_str(), RTLD_NOW | RTLD_LOCAL), &dlclose);
    void* library = loaded.get();
    if (library == nullptr) {
        return fail(4, std::string("cannot load the import library: ") + dlerror());
    }
    Entries e{reinterpret_cast<ImportIntoPackage>(entry(library, "gantImportIntoPackage")),
              reinterpret_cast<ImportStandAlone>(entry(library, "gantImportStandAlone")),
              reinterpret_cast<EditProperties>(entry(library, "gantEditProperties")),
              reinterpret_cast<WriteInstallKit>(entry(library, "gantWriteInstallKit"))};
    auto cancel = reinterpret_cast<CancelArchiver>(entry(library, "gantCancelArchiver"));
    auto running = reinterpret_cast<ArchiverRunning>(entry(library, "gantArchiverRunning"));
    auto interrupt = reinterpret_cast<Interrupt>(entry(library, "gantInterrupt"));
    auto hold = reinterpret_cast<HoldArchiver>(entry(library, "gantHoldArchiver"));
    if (!e.importInto || !e.importAlone || !e.properties || !e.writeKit || !cancel || !running || !interrupt || !hold) {
        return 4;
    }
    // From here a signal stops the import as well; one that came earlier
    // is passed on now.
    g_interrupt.store(interrupt);
    if (g_signal != 0) {
        interrupt();
    }
    std::unique_ptr<QSocketNotifier> woken;
    if (g_wake[0] >= 0) {
        woken = std::make_unique<QSocketNotifier>(g_wake[0], QSocketNotifier::Read);
        QObject::connect(woken.get(), &QSocketNotifier::activated, [] {
            char bytes[16];
            while (::read(g_wake[0], bytes, sizeof bytes) > 0) { }
            closeWindows();
        });
    }

    // A person answers on a display when no script is given; a script, or a
    // run without a display, answers from the steps alone.
    const QString platform = QGuiApplication::platformName();
    const bool person = o.steps.empty() && platform != "offscreen" && platform != "minimal";
    zeqtui::Answers answers(std::move(o.steps), std::cout, person);
    // The cancel call of a user who presses Cancel as soon as the archiver
    // runs, and the note that it runs for a test that holds it: checked on
    // every turn of the event loop that the run pumps.
    QTimer watcher;
    if (o.cancelArchive || !o.hold.empty()) {
        if (!o.hold.empty()) {
            hold(o.hold.c_str());
        }
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (running() == 1) {
                watcher.stop();
                std::cout << "archiving" << std::endl;
                if (o.cancelArchive) {
                    cancel();
                    std::cout << "cancelled" << std::endl;
                }
            }
        });
        watcher.start();
    }

    // The release stays locked until the run has saved and undone what it
    // made (the lock ends after the run's catalogue objects).
    catlib::ReleaseLock lock;
    if (const std::string release = releaseOf(o); !release.empty()) {
        const int code = lock.Take(release, o.mode == "--import");
        if (code == catlib::kReleaseBusy) {
            return fail(8,
                        "the release " + release + " is in use by another import or properties edit" +
                            (lock.Holder() != 0 ? " (process " + std::to_string(lock.Holder()) + ")" : "") +
                            "; nothing was changed. Run again when it has ended.");
        }
        if (code != 0 && o.mode != "--standalone") {
            return catalogueFailure("the release " + release, code);
        }
    }

    Outcome out;
    if (o.mode == "--standalone") {
        char name[64] = {};
        if (g_signal == 0) {
            out.result = e.importAlone(o.argument.c_str(), o.os.c_str(), o.kit.c_str(), name, sizeof name);
        }
        out.name = name;
        out.kept = out.result == kOk;
    } else {
        out = runCatalogue(o, e);
        if (out.failure) {
            return *out.failure;
        }
    }
    std::cout << "result: " << out.result << "\nproduct: " << out.name << std::endl;
    if (g_signal != 0 && !out.kept) {
        const int number = g_signal;
        const char* name = number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
        fail(9, std::string("ended by ") + name + ": the run was undone, nothing of it was kept");
        return 128 + number;
    }
    if (!answers.ok()) {
        for (const std::string& problem : answers.problems()) {
            std::cerr << "CATMGR-3: " << problem << std::endl;
        }
        return 3;
    }
    if (out.result == kOk) {
        return 0;
    }
    const bool edit = o.mode == "--properties";
    if (out.result == kCancelled) {
        return fail(7,
                    edit ? "the properties edit was cancelled: nothing was changed"
                         : "the import was cancelled: nothing of the product was kept");
    }
    return fail(6,
                edit ? "the properties edit failed and was undone: nothing was changed"
                     : "the import failed and was undone: nothing of the product was kept");
}
