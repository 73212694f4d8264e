// The control module's application: the controls' resource library
// (dpkview) loaded by absolute path with its language fallback, the two
// image lists of the list windows, the private clipboard format, the object
// observer handed to the object model and the frame that receives its
// notifications on the GUI thread.
//
// The application starts at the first call of an entry point of the module
// (never at load: a failing start fails that call) and ends with exit(),
// which releases the resource library and the image lists.
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPixmap>

#include <memory>
#include <string>

#include "om_taskstate.h"
#include "zeqtui_catalogue.h"

// The resource library of a language: "libdpkview<lang>.so" in `directory`
// (absolute; a relative directory loads nothing), the language in lower
// case ("US" loads libdpkviewus.so). When that file does not load and the
// language is not "us", "libdpkviewus.so" is tried. The handle is null when neither loads.
struct ViewLibrary {
    void* handle = nullptr;
    std::string path;
};
ViewLibrary loadViewLibrary(const std::string& language, const std::string& directory);

// The directory of libdpkocx.so (absolute).
std::string moduleDirectory();

// The event the observer posts to the frame: it owns the copy of the id.
class ObjectChangedEvent : public QEvent {
public:
    static const QEvent::Type kType;
    ObjectChangedEvent(const ObjectID& id, long code) : QEvent(kType), id(new ObjectID(id)), code(code) { }
    std::unique_ptr<ObjectID> id;
    long code;
};

// The frame: a command target on the GUI thread. It takes the object-change
// events and frees their copies; it notifies no window.
class DPKFrame : public QObject {
public:
    bool event(QEvent* event) override;
    long handled() const { return handled_; }

private:
    long handled_ = 0;
};

class DPKObjectObserver : public ObjectObserver {
public:
    // Posts an ObjectChangedEvent to the application's frame when there is
    // one; else nothing (and nothing is allocated).
    void objectChanged(ObjectID id, long code) override;
};

class DPKApp {
public:
    static DPKApp& instance();

    // Starts once: the resource library of nlsLanguage() (else "us") from
    // the view directory, the application name (string 0xE000), the image
    // lists (133 then 245 small, 134 then 179 large), the frame. When no
    // resource library loads: the message box "Cannot load the
    // resource-only dll." with the stop icon, exit(), false. Later calls
    // answer the first result until exit().
    bool start();
    // Deletes the frame, releases the image lists and the resource library.
    void exit();
    bool started() const { return started_; }

    // The directory the resource library is loaded from; by default the
    // module's own. Only an absolute directory is used.
    void setViewDirectory(const std::string& directory) { viewDirectory_ = directory; }
    const std::string& loadedViewPath() const { return view_.path; }

    const zeqtui::Catalogue& catalogue() const { return *catalogue_; }
    std::string viewString(long id) const;
    const QList<QPixmap>& smallImages() const { return smallImages_; }
    const QList<QPixmap>& largeImages() const { return largeImages_; }
    QString applicationName() const { return applicationName_; }
    // The MIME format of the list windows' clipboard and drag payloads.
    static QString clipboardFormat() { return QStringLiteral("application/x-corvan-internal"); }
    DPKObjectObserver& observer() { return observer_; }
    DPKFrame* frame() const { return frame_.get(); }

private:
    bool started_ = false;
    std::string viewDirectory_;
    ViewLibrary view_;
    std::unique_ptr<zeqtui::Catalogue> catalogue_;
    QList<QPixmap> smallImages_;
    QList<QPixmap> largeImages_;
    QString applicationName_;
    DPKObjectObserver observer_;
    std::unique_ptr<DPKFrame> frame_;
};
