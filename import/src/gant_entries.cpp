// The C entries of libgant.so for a host that loads the library at run time
// (dlopen/dlsym) instead of linking its classes: the import in either mode,
// the properties page in a sheet, and the archiver's cancel. The catalogue
// objects are the host's (platform/catlib); every entry runs on the GUI
// thread of the host's QApplication.
#include "catlib.h"
#include "gant.h"
#include "gant_importer.h"
#include "gant_run.h"
#include "gant_ui.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"
#include "zeqtui_sheet.h"

#include <cstddef>
#include <cstring>
#include <exception>

namespace {

// Copies the product name into the caller's buffer (cut to fit, always
// terminated when there is room).
void copyName(const QString& name, char* out, std::size_t size)
{
    if (out == nullptr || size == 0) {
        return;
    }
    const std::string text = name.toStdString();
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Runs `body`, turning an escaping exception into -1 and a message box: no
// C++ exception crosses the C boundary.
template <typename Body>
int guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        zeqtui::messageBox(nullptr, QString::fromUtf8(error.what()), gant::catalogue().string(gant::kStrTitle));
    } catch (...) { }
    return -1;
}

}  // namespace

extern "C" {

// Catalogue mode: the import dialog into `package` of `release` (the
// host's); `completion` (may be null) is called after a successful import in
// place of writing the install kit (the product is then in the package in
// memory; the kit entry writes the kit and saves the package). Answers 1
// (OK), 2 (Cancel), 3 (Cancel after an attempt that failed and was undone),
// -1 on an internal error; the product name of the last import goes to
// `name`.
GANT_EXPORT int gantImportIntoPackage(CCorvanRelease* release, CCorvanPackage* package, const char* kitDirectory,
                                      void (*completion)(), char* name, std::size_t nameSize)
{
    return guarded([&] {
        CCorvanGANTDialog dialog(*release, *package, kitDirectory, completion);
        const int result = dialog.DoModal();
        copyName(dialog.GetProductName(), name, nameSize);
        return result;
    });
}

// Catalogue mode, after the completion call: the catalogue manager's part,
// writing the install kit of the imported `product` of `package` (the
// host's) from `kitDirectory` as the stand-alone import writes it, and
// saving the package. Answers 1, or 0 after a message box with the import
// undone (the product out of the package, its directory removed); -1 on an
// internal error.
GANT_EXPORT int gantWriteInstallKit(CCorvanRelease* release, CCorvanPackage* package, const char* product,
                                    const char* kitDirectory)
{
    return guarded([&] {
        gant::QtImportUi ui;
        CCorvanGANTImporter importer(ui, *release, *package, kitDirectory, {});
        return importer.WriteKitOf(product);
    });
}

// Stand-alone mode: the dialog opens the release and package of the
// product-definition path itself and writes the install kit. Answers 0 when
// they cannot be opened (after a message box), else as above (1, 2 or 3).
GANT_EXPORT int gantImportStandAlone(const char* prdPath, const char* osName, const char* kitDirectory, char* name,
                                     std::size_t nameSize)
{
    return guarded([&] {
        CCorvanGANTDialog dialog(prdPath, osName, kitDirectory);
        // On the screen before Initialize may refuse, so that the refusal's
        // box opens over it (a hidden owner leaves the box in a corner).
        dialog.show();
        if (dialog.Initialize() == 0) {
            return 0;
        }
        dialog.hide();
        const int result = dialog.DoModal();
        copyName(dialog.GetProductName(), name, nameSize);
        return result;
    });
}

// The properties page of `product` in `package` (the host's), in a modal
// sheet: 1 after OK (the page applied its edits, wrote the kit again and
// saved the package), 2 on Cancel, 3 after an OK whose edit was refused or
// undone (said in a box; the product as it was), -1 on an internal error.
GANT_EXPORT int gantEditProperties(CCorvanPackage* package, const char* product)
{
    return guarded([&] {
        zeqtui::PropertySheet sheet(QString::fromUtf8(product));
        auto* page = new CCorvanProp(*package, product, "");
        sheet.addPage(page);
        const int result = zeqtui::runModal(sheet);
        return result == 1 && page->failed() ? CCorvanGANTDialog::kFailed : result;
    });
}

// Asks the archiver run in progress, if any, to stop: the import undoes
// itself and says so.
GANT_EXPORT void gantCancelArchiver()
{
    gant::cancelArchiver();
}

// Stops the import in progress as a failure stops it (undone between its
// steps, the archiver run cancelled, no further box shown): the host's
// answer to a signal. Safe to call from a signal handler.
GANT_EXPORT void gantInterrupt()
{
    gant::interruptImport();
}

// A test's hold: the next archiver run waits after its first file, its
// temporary archive open, until the file `release` exists or the run is
// cancelled.
GANT_EXPORT void gantHoldArchiver(const char* release)
{
    gant::holdNextArchiverRun(release != nullptr ? release : "");
}

// 1 while an archiver run is in progress.
GANT_EXPORT int gantArchiverRunning()
{
    return gant::archiverRunning() ? 1 : 0;
}

}  // extern "C"
