// Console automation services: the running console objects of this process,
// called by name through platform/ole.
#include "om_console.h"

#include <vector>

#include "om_message.h"
#include "om_nls.h"
#include "om_prompt.h"
#include "zeconsole_ulm.h"
#include "zeole_objects.h"

// Calls the console objects already running in this process: a driver is attached to one by its
// program name, then a method is invoked by name, with by-reference variants where results come
// back. While the object is absent the user is asked to retry, and any other reply raises an
// error. An answer that does not convert to true makes the caller fetch the object's own error
// text through the same driver and raise that. The functions at the end swap path separators in
// copies of a text.
bool consoleAnswerIsTrue(const zeole::Variant& answer)
{
    zeole::Variant b;
    return zeole::ChangeType(answer, zeole::VarType::Bool, b) == zeole::Status::Ok && b.Bool();
}

void attachActiveObject(zeole::DispatchDriver& driver, std::string_view progId)
{
    // The loop ends in two ways: a live object is attached, or a reply other than Retry raises
    // OM_MSG_CONSOLE_UNREACHABLE. The driver is therefore attached whenever this returns.
    for (;;) {
        std::shared_ptr<zeole::Dispatch> object;
        if (zeole::GetActiveObject(progId, object) == zeole::Status::Ok && object) {
            driver.AttachDispatch(std::move(object));
            return;
        }
        OMPrompt box;
        box.text = nlsString(OM_MSG_CONSOLE_NOT_RUNNING_RETRY);
        box.buttons = OMPromptButtons::RetryCancel;
        box.icon = OMPromptIcon::Question;
        box.defaultAnswer = OMPromptAnswer::Cancel;
        if (omPrompt(box) != OMPromptAnswer::Retry) {
            omRaise(OM_MSG_CONSOLE_UNREACHABLE, "console", __LINE__, nlsString(OM_MSG_CONSOLE_NOT_RUNNING));
        }
    }
}

zeole::DispId dispatchID(zeole::DispatchDriver& driver, std::string_view method)
{
    return driver.IdOfName(method);
}

// Needs the driver on which the call failed, because GetErrorInfo is asked of that same object.
void throwConsoleError(zeole::DispatchDriver& driver)
{
    std::vector<zeole::Variant> none;
    zeole::Variant info = driver.InvokeMethod(dispatchID(driver, "GetErrorInfo"), none);
    zeconsole::UlmErrorUnpacker unpacker(info);
    omRaise(OM_MSG_CONSOLE_UNREACHABLE, "console", __LINE__, unpacker.GetErrorText());
}

void GetRepLogonInfo(std::string& user, std::string& password, std::string& service)
{
    zeole::DispatchDriver driver;
    attachActiveObject(driver, kRepositoryCtrlProgId);
    // Each variant starts as an empty string so that its type already matches the BStr reference
    // built from it below.
    zeole::Variant u{zeole::BString()}, p{zeole::BString()}, s{zeole::BString()};
    std::vector<zeole::Variant> args{zeole::Variant::Ref(u, zeole::VarType::BStr),
                                     zeole::Variant::Ref(p, zeole::VarType::BStr),
                                     zeole::Variant::Ref(s, zeole::VarType::BStr)};
    zeole::Variant answer = driver.InvokeMethod(dispatchID(driver, "GetRepLogonInfo"), args);
    if (!consoleAnswerIsTrue(answer))
        throwConsoleError(driver);
    // The outputs are assigned only after the answer has been checked, so a refused call leaves
    // the caller's strings as they were.
    user = u.BStr().Text();
    password = p.BStr().Text();
    service = s.BStr().Text();
}

void GetObjectList(short type, const std::string& filter, long flag1, long flag2, zeole::Variant* result)
{
    zeole::DispatchDriver driver;
    attachActiveObject(driver, kDiscoveryCacheProgId);
    zeole::DispId id = dispatchID(driver, "GetObjectList");
    // Cleared only once the object is attached and the method id looked up; from here on the
    // previous result is gone, even if the call then fails.
    result->Clear();
    std::vector<zeole::Variant> args{zeole::Variant(std::int16_t{type}), zeole::Variant(filter),
                                     zeole::Variant(flag1 != 0), zeole::Variant(flag2 != 0),
                                     zeole::Variant::Ref(*result, zeole::VarType::Variant)};
    zeole::Variant answer = driver.InvokeMethod(id, args);
    if (!consoleAnswerIsTrue(answer))
        throwConsoleError(driver);
}

long replaceAll(std::string& text, const std::string& pattern, const std::string& replacement)
{
    // find() matches an empty pattern at every position, so without this exit the loop might not
    // end.
    if (pattern.empty())
        return 0;
    long count = 0;
    // The search resumes behind the inserted text, so a replacement may contain the pattern: "a"
    // to "aa" in "aba" gives "aabaa" and returns 2.
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
        ++count;
    }
    return count;
}

std::string backslashesToSlashes(const std::string& text)
{
    std::string copy = text;
    replaceAll(copy, "\\", "/");
    return copy;
}

std::string slashesToBackslashes(const std::string& text)
{
    std::string copy = text;
    replaceAll(copy, "/", "\\");
    return copy;
}
