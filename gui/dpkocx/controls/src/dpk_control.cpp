// The task controls' dispatch interface and their table.
#include "dpk_control.h"

#include <strings.h>

#include <atomic>

#include "dpk_ids.h"
#include "dpk_task_dialogs.h"

namespace {

// Exposes each task dialog as a control that a host calls by method name. A ControlSpec row
// supplies the dialog factory and the settings; TaskControl registers its methods, unwraps
// by-reference arguments and passes the work to its dialog, then writes the results to the out
// arguments. A host has to set the client site before InitializeTask or ShowWindow(true) can
// succeed, since the page is created inside the site's container on first need. This counter is
// shared by all controls.
std::atomic<long> liveControls{0};

// Hosts may pass a value directly or by reference; this follows one level of reference so that the
// dialogs see the value itself.
const zeole::Variant& valueOf(const zeole::Variant& argument)
{
    return argument.IsByRef() ? argument.Target() : argument;
}

}  // namespace

const std::array<ControlSpec, 6>& controlSpecs()
{
    // Built once on first use and kept until the program ends, so the pointers that controlSpec()
    // returns stay valid. Each row holds a factory and not a dialog, so every control makes its
    // own.
    static const std::array<ControlSpec, 6> specs{{
        {"DPK.InstallCtrl.1", "CDPKInstallCtrl", 1, "DPKInstall Control", 1, dpkview::dlg::kInstall, 28, 5, 159575,
         false, &makeInstallDlg},
        {"DPK.DeinstallCtrl.1", "CDPKDeinstallCtrl", 2, "DPKDeinstall Control", 1217, dpkview::dlg::kDeinstall, 30, 6,
         159577, false, &makeDeinstallDlg},
        {"DPK.DistPackCtrl.1", "CDPKDistPackCtrl", 3, "DPKDistPack Control", 2, dpkview::dlg::kDistribute, 148, 12,
         159579, false, &makeDistPackDlg},
        {"DPK.PropConfigCtrl.1", "CDPKPropConfigCtrl", 5, "DPKPropConfig Control", 3,
         dpkview::dlg::kPropagateConfigurations, 210, 11, 159580, false, &makePropConfigDlg},
        {"DPK.RefreshObjCtrl.1", "CDPKRefreshObjCtrl", 7, "DPKRefreshObj Control", 4, dpkview::dlg::kRefreshObjects, 27,
         2, 159581, true, &makeRefreshObjDlg},
        {"DPK.DelPackCtrl.1", "CDPKDelPackCtrl", 9, "DPKDelPack Control", 5, dpkview::dlg::kDeletePackage, 154, 13,
         159578, false, &makeDelPackDlg},
    }};
    return specs;
}

const ControlSpec* controlSpec(std::string_view progId)
{
    // The lengths are compared first because strncasecmp looks only at the given number of
    // characters: "DPK.InstallCtrl" would otherwise match "DPK.InstallCtrl.1". It also means that
    // progId needs no terminator.
    for (const ControlSpec& spec : controlSpecs())
        if (progId.size() == std::strlen(spec.progId) && ::strncasecmp(spec.progId, progId.data(), progId.size()) == 0)
            return &spec;
    return nullptr;
}

TaskControl::TaskControl(const ControlSpec& spec) : spec_(spec), dialog_(spec.makeDialog())
{
    ++liveControls;
    // The number is the argument count, so the handlers may index up to one less: GenerateTcl has
    // 10 and uses index 9. The handlers capture this and must not outlive the control.
    AddMethod("InitializeTask", 2, [this](const zeole::Arguments& a) { return initializeTask(a); });
    AddMethod("GetTaskState", 1, [this](const zeole::Arguments& a) { return getTaskState(a); });
    AddMethod("Validate", 3, [this](const zeole::Arguments& a) { return validate(a); });
    AddMethod("GenerateTcl", 10, [this](const zeole::Arguments& a) { return generateTcl(a); });
    AddMethod("IsModified", 0, [this](const zeole::Arguments&) { return zeole::Variant(dialog_->isModified()); });
    AddMethod("GetHelp", 3, [this](const zeole::Arguments& a) { return getHelp(a); });
    AddMethod("SetClientSite", 1,
              [this](const zeole::Arguments& a) { return zeole::Variant(setClientSite(valueOf(a.At(0)))); });
    AddMethod("ShowWindow", 1, [this](const zeole::Arguments& a) { return zeole::Variant(showWindow(a.Bool(0))); });
}

TaskControl::~TaskControl()
{
    // The dialog goes before the count drops, so a live count of zero means that the dialogs' own
    // shutdown has finished too.
    dialog_.reset();
    --liveControls;
}

long TaskControl::liveCount()
{
    return liveControls.load();
}

bool TaskControl::setClientSite(const zeole::Variant& site)
{
    site_ = zeqtui::ControlSite::from(site);
    return site_ != nullptr;
}

bool TaskControl::ensureWindow()
{
    // A page is created and placed once; a site set afterwards does not move it.
    if (dialogCreated_)
        return true;
    if (!site_ || !site_->container())
        return false;
    // The flag is set only when both steps succeed. If placing fails, the next call tries again,
    // and create() then returns at once because the page already exists.
    if (!dialog_->create(site_->container()) || !site_->place(dialog_->page()))
        return false;
    dialogCreated_ = true;
    return true;
}

bool TaskControl::showWindow(bool show)
{
    // Hiding succeeds even when no page was ever created, while showing creates one on demand.
    if (!show) {
        if (dialogCreated_ && dialog_->page())
            dialog_->page()->hide();
        return true;
    }
    if (!dialogCreated_)
        return ensureWindow();
    if (!dialog_->page())
        return false;
    dialog_->page()->show();
    dialog_->page()->raise();
    return true;
}

zeole::Variant TaskControl::initializeTask(const zeole::Arguments& args)
{
    // The page has to exist before the dialog loads the task, so without a usable site the state
    // is not even looked at.
    const bool ready = spec_.showOnInitialize ? showWindow(true) : ensureWindow();
    if (!ready)
        return zeole::Variant(false);
    return zeole::Variant(dialog_->InitializeTask(valueOf(args.At(0))));
}

zeole::Variant TaskControl::getTaskState(const zeole::Arguments& args)
{
    // The out argument is checked before the dialog stores its fields, and it is written only on
    // success.
    args.CheckOut(0, zeole::VarType::Variant);
    zeole::Variant state;
    if (!dialog_->GetTaskState(&state))
        return zeole::Variant(false);
    args.SetOut(0, state);
    return zeole::Variant(true);
}

zeole::Variant TaskControl::validate(const zeole::Arguments& args)
{
    args.CheckOut(2, zeole::VarType::Variant);
    zeole::Variant out;
    const bool ok = dialog_->Validate(valueOf(args.At(0)), &out);
    // Success clears the message argument. Failure writes the dialog's messages if there are any
    // and otherwise leaves the argument as it was.
    if (ok)
        args.SetOut(2, zeole::Variant());
    else if (!out.IsEmpty())
        args.SetOut(2, out);
    return zeole::Variant(ok);
}

zeole::Variant TaskControl::generateTcl(const zeole::Arguments& args)
{
    // All the out arguments are checked before the first one is written, so a wrong type is found
    // before any result is set.
    args.CheckOut(4, zeole::VarType::Bool);
    args.CheckOut(5, zeole::VarType::BStr);
    args.CheckOut(6, zeole::VarType::I2);
    for (std::size_t i : {7, 8, 9})
        args.CheckOut(i, zeole::VarType::Variant);
    // The outputs get neutral values first, so a failed call returns an empty script and not
    // leftovers of the caller's. Argument 9, for the error, is written only once the outcome is
    // known.
    args.SetOut(5, zeole::Variant(zeole::BString()));
    args.SetOut(4, zeole::Variant(false));
    args.SetOut(6, zeole::Variant(std::int16_t{0}));
    args.SetOut(7, zeole::Variant());
    args.SetOut(8, zeole::Variant());
    zeole::Variant out;
    const bool ok = dialog_->GenerateTcl(valueOf(args.At(0)), &out);
    if (!ok) {
        if (!out.IsEmpty())
            args.SetOut(9, out);
        return zeole::Variant(false);
    }
    args.SetOut(5, out);
    args.SetOut(9, zeole::Variant());
    return zeole::Variant(true);
}

zeole::Variant TaskControl::getHelp(const zeole::Arguments& args)
{
    args.CheckOut(0, zeole::VarType::BStr);
    args.CheckOut(1, zeole::VarType::Bool);
    args.CheckOut(2, zeole::VarType::BStr);
    args.SetOut(0, zeole::Variant("dpkocx.hlp>concept"));
    args.SetOut(1, zeole::Variant(true));
    // The help context goes out as decimal text because this argument is a string.
    args.SetOut(2, zeole::Variant(std::to_string(spec_.helpContext)));
    return zeole::Variant(true);
}
