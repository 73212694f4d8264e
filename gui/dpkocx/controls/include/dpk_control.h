// The six task controls: one dispatch interface (InitializeTask,
// GetTaskState, Validate, GenerateTcl, IsModified, GetHelp, by position
// 1 to 6), the container's siting (SetClientSite) and showing (ShowWindow),
// and the table of what differs between them.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "dpk_dialog.h"
#include "zeole_dispatch.h"
#include "zeqtui_site.h"

struct ControlSpec {
    const char* progId;
    const char* className;
    long typeNameId;
    const char* typeName;
    long toolboxBitmap;
    unsigned templateId;
    long operationNameId;
    long builtInId;
    long helpContext;
    bool showOnInitialize;  // InitializeTask shows and raises the dialog first
    std::unique_ptr<DPKDialog> (*makeDialog)();
};

// In the order of the type library: install, deinstall, distribute package,
// properties configuration, refresh objects, delete package.
const std::array<ControlSpec, 6>& controlSpecs();
const ControlSpec* controlSpec(std::string_view progId);

// The miscellaneous status the controls report (recompose on resize,
// cannot link inside, inside-out, activate when visible, set client site
// first).
inline constexpr long kControlMiscStatus = 0x20191;

class TaskControl : public zeole::DispatchObject {
public:
    explicit TaskControl(const ControlSpec& spec);
    ~TaskControl() override;

    const ControlSpec& spec() const { return spec_; }
    DPKDialog& dialog() { return *dialog_; }
    // Live controls of the process (for DllCanUnloadNow).
    static long liveCount();

    // The container's site; the dialog is placed at its rectangle when its
    // window is made (later moves of the site are not followed).
    bool setClientSite(const zeole::Variant& site);
    // Shows (creating the window when needed, then raising it) or hides the
    // dialog; false when the window cannot be made.
    bool showWindow(bool show);

private:
    bool ensureWindow();
    zeole::Variant initializeTask(const zeole::Arguments& args);
    zeole::Variant getTaskState(const zeole::Arguments& args);
    zeole::Variant validate(const zeole::Arguments& args);
    zeole::Variant generateTcl(const zeole::Arguments& args);
    zeole::Variant getHelp(const zeole::Arguments& args);

    const ControlSpec& spec_;
    std::unique_ptr<DPKDialog> dialog_;
    std::shared_ptr<zeqtui::ControlSite> site_;
    bool dialogCreated_ = false;
};
