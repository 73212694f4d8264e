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
//   catmgr --release DIR [--package NAME] [--os OS] [--kit DIR]
//          (--import | --standalone PRD | --properties PRODUCT)
//          [--library /abs/libgant.so] [--headless] [--cancel-archive]
//          [--step T (--set ID=TEXT | --row ID=N | --click ID)...]...
//
// Prints "result: N" (the dialog's or sheet's answer) and "product: NAME";
// exit status 0, or 1 (CATMGR-1: usage), 2 (CATMGR-2: catalogue), 3
// (CATMGR-3: the windows were not answered as the script says), 4
// (CATMGR-4: library), 5 (CATMGR-5: no display).
#include "catlib.h"
#include "catlib_codes.h"
#include "zecl_command_line.h"
#include "zeqtui_answers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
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

int fail(int code, const std::string& text)
{
    std::cerr << "CATMGR-" << code << ": " << text << std::endl;
    return code;
}

int catalogueFailure(const std::string& what, int code)
{
    return fail(2, what + ": " + CCorvanRelease::GetErrorString(code));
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
    std::string release, package, os = "LINUX", kit, library, mode, argument;
    bool headless = false;
    bool cancelArchive = false;
    std::deque<zeqtui::ScriptStep> steps;
};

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
        .Each("--step", step("--step"), "the next window the script answers (a template id)", "T")
        .Each("--set", step("--set"), "set a control's text in the current step", "ID=TEXT")
        .Each("--row", step("--row"), "choose a row of a list control in the current step", "ID=N")
        .Each("--click", step("--click"), "click a button in the current step", "ID")
        .Footer("On a display and without --step, the windows are shown and you answer them: for a product\n"
                "import into a package, run\n"
                "  catmgr --release DIR --package NAME --kit KITDIR --import\n"
                "fill in the import dialog and press OK; catmgr then writes the product's install kit.\n"
                "With --step (and always with --headless) the script answers the windows, one step per\n"
                "window in order; a window no step answers is closed as cancelled.\n"
                "A package catmgr makes for a run that imports nothing is removed again, with the release\n"
                "file it made.\n"
                "Prints \"result: N\" and \"product: NAME\". Exit status: 0, or 1 (CATMGR-1: usage), 2 (CATMGR-2:\n"
                "catalogue), 3 (CATMGR-3: the windows were not answered as the script says), 4 (CATMGR-4:\n"
                "library), 5 (CATMGR-5: no display: set DISPLAY or use --headless).");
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

int main(int argc, char** argv)
{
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
    auto importInto = reinterpret_cast<ImportIntoPackage>(entry(library, "gantImportIntoPackage"));
    auto importAlone = reinterpret_cast<ImportStandAlone>(entry(library, "gantImportStandAlone"));
    auto properties = reinterpret_cast<EditProperties>(entry(library, "gantEditProperties"));
    auto writeKit = reinterpret_cast<WriteInstallKit>(entry(library, "gantWriteInstallKit"));
    auto cancel = reinterpret_cast<CancelArchiver>(entry(library, "gantCancelArchiver"));
    auto running = reinterpret_cast<ArchiverRunning>(entry(library, "gantArchiverRunning"));
    if (!importInto || !importAlone || !properties || !writeKit || !cancel || !running) {
        return 4;
    }

    // A person answers on a display when no script is given; a script, or a
    // run without a display, answers from the steps alone.
    const QString platform = QGuiApplication::platformName();
    const bool person = o.steps.empty() && platform != "offscreen" && platform != "minimal";
    zeqtui::Answers answers(std::move(o.steps), std::cout, person);
    // The cancel call of a user who presses Cancel as soon as the archiver
    // runs: checked on every turn of the event loop that the run pumps.
    QTimer canceller;
    if (o.cancelArchive) {
        canceller.setInterval(0);
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            if (running() == 1) {
                cancel();
                canceller.stop();
                std::cout << "cancelled" << std::endl;
            }
        });
        canceller.start();
    }

    char name[64] = {};
    int result = 0;
    if (o.mode == "--standalone") {
        result = importAlone(o.argument.c_str(), o.os.c_str(), o.kit.c_str(), name, sizeof name);
    } else {
        CCorvanRelease release(o.release + "/gant.rel");
        if (int code = release.Restore(); code != 0 && code != catlib::kNoReleaseFile) {
            return catalogueFailure("the release " + o.release, code);
        }
        // Made for an import only, and undone unless one is kept.
        catlib::NewPackage made(release);
        if (release.GetPackage(o.package) == nullptr) {
            if (o.mode != "--import") {
                return fail(2, "the release " + o.release + " has no package " + o.package);
            }
            if (int code = made.Add(o.package, o.os); code != 0) {
                return catalogueFailure("the package " + o.package, code);
            }
        }
        CCorvanPackage* package = release.GetPackage(o.package);
        if (int code = package->Restore(); code != 0) {
            return catalogueFailure("the package " + o.package, code);
        }
        if (o.mode == "--import") {
            result = importInto(&release, package, o.kit.c_str(), completed, name, sizeof name);
            // The catalogue manager's part: the kit of the product imported.
            // A kit that cannot be written undoes the import (said in a box).
            if (completion && writeKit(&release, package, name, o.kit.c_str()) != 1) {
                std::cout << "kit: not written, import undone" << std::endl;
                result = 2;
            }
            if (completion && result == 1) {
                std::cout << "kit: written" << std::endl;
                made.Keep();
            }
        } else if (package->GetProduct(o.argument) == nullptr) {
            return fail(2, "the package " + o.package + " has no product " + o.argument);
        } else {
            result = properties(package, o.argument.c_str());
        }
        if (result == 1) {
            if (int code = package->Save(); code != 0) {
                return catalogueFailure("saving the package " + o.package, code);
            }
        }
    }
    std::cout << "result: " << result << "\nproduct: " << name << std::endl;
    if (!answers.ok()) {
        for (const std::string& problem : answers.problems()) {
            std::cerr << "CATMGR-3: " << problem << std::endl;
        }
        return 3;
    }
    return 0;
}
