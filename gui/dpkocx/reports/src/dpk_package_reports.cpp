// The reports about packages: con_setPackageProgress and the package-volume
// request con_createPackageVolumeCallback.
#include <cstdlib>
#include <thread>

#include "dpk_report_common.h"
#include "dpk_reports.h"
#include "om_package.h"
#include "om_product.h"
#include "om_start.h"

namespace {

// The volume request of one command, run on a thread of its own: the host
// program's callback may show windows and must not use the object model,
// whose lock the requesting thread holds while it waits.
class MyThread {
public:
    void setRequest(const Release& release, std::string* location, const std::string& request)
    {
        // These values are copied on the requesting thread, so the worker has no need to touch the
        // Release object.
        description_ = release.description();
        partNumber_ = release.partNumber();
        userRemark_ = release.userRemark();
        mediaType_ = release.mediaType();
        // Kept as a pointer, not a copy: the caller's string must outlive run(), and what the
        // callback writes there is read by the caller afterwards.
        location_ = location;
        request_ = request;
    }
    // Runs the callback on a new thread and waits for it; true when it
    // answered success. A callback that throws has failed.
    bool run(VolumeCallback& callback)
    {
        // Written by the worker and read after join(), which orders the two accesses. The join
        // also keeps this local alive for as long as the worker refers to it.
        bool succeeded = false;
        std::thread worker([&] {
            try {
                succeeded = callback.createPackageVolume(description_, partNumber_, userRemark_, mediaType_, *location_,
                                                         request_) != 0;
            } catch (...) {
                // An exception that left the thread's function would end the whole process through
                // std::terminate, so it is turned into a failure here.
                succeeded = false;
            }
        });
        worker.join();
        return succeeded;
    }

private:
    std::string description_, partNumber_, userRemark_, request_;
    long mediaType_ = 0;
    std::string* location_ = nullptr;
};

}  // namespace

// Applies the progress elements to the package in the order reported; an element with an unknown
// key is ignored. The package is looked up first, and if it is missing the whole report is
// dropped.
int con_setPackageProgress(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words list;
    std::vector<Words> elements;
    Words values;
    if (!omCheckArgs(interp, argc, 4, 4, "con_setPackageProgress hostName packageNumber progressList") ||
        !omSplitList(interp, argv[3], 0, "a list of progress reports", list) ||
        !splitEach(interp, list, 1, "{key {value ...}}", elements))
        return TCL_ERROR;
    // Each value is the first element of its value list; none is empty.
    for (Words& e : elements) {
        // An element without a value list is treated as having an empty one. {NQ_PROGRESS {40 x}}
        // gives "40" and {saved} gives "". One value is stored per element, which keeps values[i]
        // aligned with elements[i].
        Words v;
        if (!omSplitList(interp, e.size() > 1 ? e[1].c_str() : "", 0, "{value ...}", v))
            return TCL_ERROR;
        values.push_back(v.empty() ? std::string() : v[0]);
    }
    long number = std::atol(argv[2]);
    return omReportFrame<Package>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return Package(number); },
        [&](Package& package) {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const std::string& key = elements[i][0];
                const std::string& value = values[i];
                // The progress figure goes through atoi, so an empty or non-numeric value sets 0.
                if (key == "NQ_PROGRESS") {
                    package.setProgress(std::atoi(value.c_str()));
                } else if (key == "NQ_PHASE") {
                    package.setProgressPhase(value);
                } else if (key == "NQ_PRODUCT") {
                    package.setProgressProduct(value);
                } else if (key == "NQ_ACTION") {
                    package.setProgressAction(value);
                } else if (key == "saved") {
                    package.setState(2);
                } else if (key == "distributed" || key == "deleted") {
                    // The host is looked up only for the two keys that need it, so plain progress
                    // for a package is recorded even when the host is unknown.
                    Host host;
                    try {
                        host = hostNamed(argv[1]);
                    } catch (const OMMessage& m) {
                        if (m.id() != OM_MSG_NO_OBJECT)
                            throw;
                        // Skips this element alone; the remaining elements are still applied.
                        continue;
                    }
                    PackageList packages;
                    host.packages(packages);
                    if (key == "distributed") {
                        packages.push_back(package);
                    } else {
                        // Compared by object ID. The loop must end right after the erase, which
                        // invalidates the iterator.
                        for (auto it = packages.begin(); it != packages.end(); ++it)
                            if (it->objectID() == package.objectID()) {
                                packages.erase(it);
                                break;
                            }
                    }
                    host.setPackages(packages);
                }
            }
        });
}

// Asks the host program for a package volume and answers with its path as the Tcl result. The
// request text is passed to the callback unchanged.
int con_createPackageVolumeCallback(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "con_createPackageVolumeCallback requestText releaseNumber"))
        return TCL_ERROR;
    long number = std::atol(argv[2]);
    // A refusal by the callback is kept apart from a failure of the frame: the frame ends normally
    // and reports nothing, and the code after it turns the refusal into TCL_ERROR with an empty
    // result.
    bool failed = false;
    int code = omReportFrame<Release>(
        interp, __FILE__, __LINE__, OMMissing::Report, [&] { return Release(number); },
        [&](Release& release) {
            VolumeCallback* callback = omVolumeCallback();
            // Without a registered callback there is nobody to ask; raising here makes the frame
            // report a failure.
            if (!callback)
                omRaise(OM_MSG_NO_VOLUME_CALLBACK, "consoletcl", __LINE__, number);
            std::string location = release.location();
            MyThread request;
            request.setRequest(release, &location, argv[1]);
            failed = !request.run(*callback);
            if (!failed) {
                // The release's location comes first, followed by what the string holds after the
                // call. If the location is "/rel" and the callback sets "/v1", the result is
                // "/rel/v1".
                std::string result = release.location() + location;
                Tcl_ResetResult(interp);
                Tcl_AppendResult(interp, result.c_str(), nullptr);
            }
        });
    if (code == TCL_OK && failed) {
        Tcl_ResetResult(interp);
        return TCL_ERROR;
    }
    return code;
}
