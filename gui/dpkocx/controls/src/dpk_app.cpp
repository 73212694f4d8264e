// The control module's application: resource library, image lists, frame
// and object observer.
#include "dpk_app.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "dpk_ctlobj.h"
#include "om_message.h"
#include "om_nls.h"
#include "om_prompt.h"
#include "zeqtui_error.h"
#include "zeqtui_modal.h"

// Starts and stops the state the task dialogs share: the resource library handle, the catalogue
// with its image lists, the frame and the object model's prompt hook. start() finds the library
// for the current language, builds the catalogue and only then installs the text source, the hook
// and the frame; exit() undoes this and also serves as the cleanup of a failed start. Object
// changes travel from the observer as posted events to the frame, which counts them in Qt's event
// loop.
const QEvent::Type ObjectChangedEvent::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

// Guards the frame pointer between objectChanged() and the places in start() and exit() that set
// or drop it, so that no event is posted to a frame being destroyed.
std::mutex frameMutex;

void* openIfPresent(const std::string& path)
{
    struct stat info { };
    // A missing path or one that is not a regular file gives null without reaching dlopen, so the
    // caller can go on to its fallback name.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The object model's prompts as the dialog layer's message boxes when they
// come from the GUI thread; from another thread the default (the standard
// error stream and the default answer), since no window may be made there.
OMPromptAnswer promptInBox(const OMPrompt& prompt)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        std::cerr << "Kitvane: " << prompt.text << '\n';
        return prompt.defaultAnswer;
    }
    zeqtui::Buttons buttons = zeqtui::Buttons::Ok;
    if (prompt.buttons == OMPromptButtons::YesNo)
        buttons = zeqtui::Buttons::YesNo;
    else if (prompt.buttons == OMPromptButtons::RetryCancel)
        buttons = zeqtui::Buttons::RetryCancel;
    zeqtui::Icon icon = zeqtui::Icon::Information;
    if (prompt.icon == OMPromptIcon::Stop)
        icon = zeqtui::Icon::Stop;
    else if (prompt.icon == OMPromptIcon::Question)
        icon = zeqtui::Icon::Question;
    // The default button goes over as an index: 1 when the default answer is No or Cancel,
    // otherwise 0. A YesNo prompt with default No therefore passes 1.
    const int defaultIndex =
        prompt.defaultAnswer == OMPromptAnswer::No || prompt.defaultAnswer == OMPromptAnswer::Cancel;
    switch (zeqtui::messageBox(nullptr, QString::fromStdString(prompt.text), QString(), buttons, icon, defaultIndex)) {
    case zeqtui::AnswerYes: return OMPromptAnswer::Yes;
    case zeqtui::AnswerNo: return OMPromptAnswer::No;
    case zeqtui::AnswerRetry: return OMPromptAnswer::Retry;
    case zeqtui::AnswerCancel: return OMPromptAnswer::Cancel;
    default: return OMPromptAnswer::Ok;
    }
}

}  // namespace

ViewLibrary loadViewLibrary(const std::string& language, const std::string& directory)
{
    ViewLibrary out;
    // An empty or relative directory yields an empty result, so the library looked up never
    // depends on the working directory.
    if (directory.empty() || directory.front() != '/')
        return out;
    const std::filesystem::path dir(directory);
    // The file name has the language in lower case, as the resource
    // loader's libraries do, whatever the case of the setting.
    std::string lower = language;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string path = (dir / ("libdpkview" + lower + ".so")).string();
    out.handle = openIfPresent(path);
    // Any other language falls back to the "us" library: for "DE" the tries are libdpkviewde.so,
    // then libdpkviewus.so. For "us" itself a second try would repeat the first.
    if (!out.handle && lower != "us") {
        path = (dir / "libdpkviewus.so").string();
        out.handle = openIfPresent(path);
    }
    // The path is set only together with a handle, so an empty path means that nothing was loaded.
    if (out.handle)
        out.path = path;
    return out;
}

std::string moduleDirectory()
{
    // Asks the dynamic linker which module holds this very function, which gives the control
    // module's own file and not the host program's. Symbolic links are resolved before the
    // directory is taken; a failure gives an empty string.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&moduleDirectory), &info) == 0 || !info.dli_fname)
        return "";
    std::error_code error;
    const auto path = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : path.parent_path().string();
}

bool DPKFrame::event(QEvent* event)
{
    if (event->type() != ObjectChangedEvent::kType)
        return QObject::event(event);
    // The event owns the copy of the id and frees it; no window is told.
    ++handled_;
    return true;
}

void DPKObjectObserver::objectChanged(ObjectID id, long code)
{
    std::lock_guard lock(frameMutex);
    // The lock is held across the post, so exit() cannot drop the frame between the test and the
    // post. Qt takes ownership of the event, and with no frame the change is dropped.
    if (DPKFrame* frame = DPKApp::instance().frame())
        QCoreApplication::postEvent(frame, new ObjectChangedEvent(id, code));
}

DPKApp& DPKApp::instance()
{
    static DPKApp app;
    return app;
}

bool DPKApp::start()
{
    if (started_)
        return true;
    std::string language = "us";
    try {
        language = nlsLanguage();
    } catch (const OMMessage&) {
        // No language known: the American library.
    }
    view_ = loadViewLibrary(language, viewDirectory_.empty() ? moduleDirectory() : viewDirectory_);
    try {
        // The throw joins the missing library with the failures of the catalogue calls below, so
        // one handler shows the message and cleans up.
        if (!view_.handle)
            throw std::runtime_error("no resource library");
        catalogue_ = std::make_unique<zeqtui::Catalogue>(QStringLiteral(":/dpkview"));
        applicationName_ = catalogue_->findString(0xE000).value_or(QString());
        smallImages_ = catalogue_->imageList({133, 245});
        largeImages_ = catalogue_->imageList({134, 179});
    } catch (const std::exception&) {
        zeqtui::messageBox(nullptr, QStringLiteral("Cannot load the resource-only dll."), QString(),
                           zeqtui::Buttons::Ok, zeqtui::Icon::Stop);
        // started_ is still false here, so exit() releases what was loaded but leaves the prompt
        // hook alone. A later start() begins afresh.
        exit();
        return false;
    }
    setViewTextSource([this](long id) { return viewString(id); });
    omSetPromptHook(&promptInBox);
    {
        std::lock_guard lock(frameMutex);
        frame_ = std::make_unique<DPKFrame>();
    }
    started_ = true;
    return true;
}

void DPKApp::exit()
{
    {
        std::lock_guard lock(frameMutex);
        frame_.reset();
    }
    setViewTextSource({});
    // The hook is taken back only after a completed start, because only then was it installed
    // here.
    if (started_)
        omSetPromptHook({});
    smallImages_.clear();
    largeImages_.clear();
    catalogue_.reset();
    // The library is closed last, after the images and the catalogue are gone, and the handle is
    // then cleared so that a second exit() does not close it again.
    if (view_.handle)
        ::dlclose(view_.handle);
    view_ = ViewLibrary{};
    started_ = false;
}

std::string DPKApp::viewString(long id) const
{
    // Without a catalogue, and for an id that it does not hold, the text is empty rather than an
    // error.
    if (!catalogue_)
        return "";
    return catalogue_->findString(static_cast<int>(id)).value_or(QString()).toStdString();
}
