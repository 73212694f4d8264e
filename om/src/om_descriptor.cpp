// TclDescriptor, the table of live snapshot trees, OSType and the snapshot
// commands.
#include "om_descriptor.h"

#include <strings.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "om_message.h"
#include "om_tcl_commands.h"

namespace {

[[noreturn]] void garbage()
{
    throwOMMessage(OMMessage(std::string("garbage passed to TclDescriptor")), OMMessage::where(__FILE__, __LINE__));
}

// The elements of `text` as a Tcl list; message 62 when it is not one.
std::vector<std::string> splitList(Tcl_Interp* interp, const std::string& text)
{
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(interp, text.c_str(), &count, &items) != TCL_OK)
        garbage();
    // Tcl returns the pointers and their strings in one block owned by the caller. Handing it over
    // before the copy is made means it is freed even if building the vector throws.
    TclMemory hold(reinterpret_cast<char*>(items));
    return std::vector<std::string>(items, items + count);
}

// Guards both the map of trees and the handle counter below.
std::mutex tableMutex;
std::map<std::uint64_t, std::unique_ptr<TclDescriptor>>& liveTrees()
{
    static std::map<std::uint64_t, std::unique_ptr<TclDescriptor>> trees;
    return trees;
}
// Incremented before use, so the first handle is 1 and 0 stays free to mean "no handle".
std::uint64_t lastHandle = 0;

}  // namespace

// Builds the top of a tree and sets the work budget from the size of the text; all nodes below
// share that budget.
TclDescriptor::TclDescriptor(Tcl_Interp* interp, const std::string& key, const std::string& text, long kind,
                             const TclDescriptor* parent)
    : key_(key), kind_(kind), parent_(parent), depth_(parent ? parent->depth_ + 1 : 1)
{
    Work work{text.size(), kWorkPerByte * text.size() + kWorkAllowance};
    // A plain string is stored verbatim and never parsed, so it need not be a valid Tcl list.
    if (kind == kString)
        value_ = text;
    else
        build(interp, std::string(text), work);
}

// Used for the children: it takes over the split pieces without copying and draws on the budget of
// the whole tree by reference.
TclDescriptor::TclDescriptor(Tcl_Interp* interp, std::string&& key, std::string&& text, long kind,
                             const TclDescriptor* parent, Work& work)
    : key_(std::move(key)), kind_(kind), parent_(parent), depth_(parent ? parent->depth_ + 1 : 1)
{
    if (kind == kString)
        value_ = std::move(text);
    else
        build(interp, std::move(text), work);
}

void TclDescriptor::spend(Work& work, std::size_t bytes)
{
    // Compared before subtracting, because the unsigned remainder would otherwise wrap round to a
    // huge budget.
    if (bytes > work.left)
        omRaise(OM_MSG_SNAPSHOT_TOO_COSTLY, __FILE__, __LINE__, std::to_string(work.size),
                std::to_string(kWorkPerByte * work.size + kWorkAllowance));
    work.left -= bytes;
}

void TclDescriptor::build(Tcl_Interp* interp, std::string&& text, Work& work)
{
    // Every level splits the text below it once, so the work is the text's
    // size times its depth: both the depth and the work are bounded. What a
    // level holds is only its siblings still to build; the piece being built
    // is released once it is split, so the memory held stays a few times the
    // text.
    if (depth_ > kMaxDepth)
        omRaise(OM_MSG_SNAPSHOT_TOO_DEEP, __FILE__, __LINE__, std::to_string(kMaxDepth));
    spend(work, text.size());
    std::vector<std::string> elements = splitList(interp, text);
    // Swapping with an empty temporary gives the memory back at once, while clear() may keep the
    // capacity.
    std::string().swap(text);
    for (std::string& element : elements) {
        // Each element is charged again because it is split a second time, into its key and its
        // text.
        spend(work, element.size());
        std::vector<std::string> pair = splitList(interp, element);
        std::string().swap(element);
        if (pair.size() != 2)
            garbage();
        // Children of a record list are records. In a record, a key starting with "R" opens a
        // record list and any other key holds a string: with "Rfiles" and "size" as keys, the
        // first is split further and the second kept as text. This must be decided before pair[0]
        // is moved away.
        long childKind = kind_ == kRecordList ? kRecord : (pair[0].rfind('R', 0) == 0 ? kRecordList : kString);
        // The child keeps a plain pointer to this node as its parent, so a node must stay at its
        // address once it has children.
        children_.push_back(std::unique_ptr<TclDescriptor>(
            new TclDescriptor(interp, std::move(pair[0]), std::move(pair[1]), childKind, this, work)));
    }
}

// Children are destroyed recursively through their owning pointers; kMaxDepth also limits how deep
// this goes.
TclDescriptor::~TclDescriptor() = default;

// Looks at direct children only and compares keys exactly. If a key occurs twice the first one is
// returned; a missing key raises an error instead of giving null.
const TclDescriptor& TclDescriptor::find(const char* name) const
{
    for (const auto& child : children_)
        if (child->key_ == name)
            return *child;
    omRaise(OM_MSG_NO_DESCRIPTOR_ENTRY, __FILE__, __LINE__, name);
}

// Only string nodes carry a value, so naming a record or a record list gives an empty text.
std::string TclDescriptor::value(const char* name) const
{
    return find(name).value_;
}

std::uint64_t TclDescriptorTable::add(std::unique_ptr<TclDescriptor> root)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    std::uint64_t handle = ++lastHandle;
    liveTrees().emplace(handle, std::move(root));
    return handle;
}

// The table keeps ownership: the pointer is good only until remove() is called for the handle. An
// unknown handle gives null.
const TclDescriptor* TclDescriptorTable::find(std::uint64_t handle)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = liveTrees().find(handle);
    return it == liveTrees().end() ? nullptr : it->second.get();
}

bool TclDescriptorTable::remove(std::uint64_t handle)
{
    std::unique_ptr<TclDescriptor> doomed;  // deleted outside the lock
    // Locals are destroyed in reverse order, so declaring the lock after doomed releases it before
    // the tree is deleted.
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = liveTrees().find(handle);
    if (it == liveTrees().end())
        return false;
    doomed = std::move(it->second);
    liveTrees().erase(it);
    return true;
}

std::string descriptorToString(std::uint64_t handle)
{
    return std::to_string(handle);
}

// Accepts digits only and returns 0, which no tree has, for anything else. Testing the characters
// first matters because strtoull() would also take blanks and a sign.
std::uint64_t descriptorFromString(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // strtoull() sets errno only on failure, so an old ERANGE would make a good number look too
    // large.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : n;
}

namespace {
// Indexed by the OSType value, so the order must follow the enumeration.
const char* const kOSWritten[] = {"UndefinedOS", "NT", "OS2", "Netware", "Windows", "DOS"};
}

std::ostream& operator<<(std::ostream& out, OSType os)
{
    // A value outside the table writes nothing, which also keeps the index in range.
    if (os >= UndefinedOS && os <= DOS)
        out << kOSWritten[os];
    return out;
}

// Ignores case and returns UndefinedOS for unknown names. Both "Windows NT" and "NT" are read as
// NT, which is written back as "NT".
OSType osTypeFromString(const std::string& text)
{
    static const struct {
        const char* text;
        OSType os;
    } kRead[] = {{"Windows NT", NT}, {"NT", NT},           {"Windows", Windows},
                 {"OS2", OS2},       {"Netware", Netware}, {"DOS", DOS}};
    for (const auto& r : kRead)
        if (strcasecmp(text.c_str(), r.text) == 0)
            return r.os;
    return UndefinedOS;
}

namespace {

int rfProcessSnapshot(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 3) {
        Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " key text\"", nullptr);
        return TCL_ERROR;
    }
    return omTclGuard(interp, [&] {
        // The tree is complete before it enters the table, so a text that fails to parse never
        // gets a handle. The null interpreter keeps Tcl's own parse message out of the result.
        auto root = std::make_unique<TclDescriptor>(nullptr, argv[1], argv[2], TclDescriptor::kRecord, nullptr);
        std::string handle = descriptorToString(TclDescriptorTable::add(std::move(root)));
        Tcl_SetObjResult(interp, Tcl_NewStringObj(handle.c_str(), -1));
    });
}

int rfDeleteProcessedSnapshot(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 2) {
        Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " handle\"", nullptr);
        return TCL_ERROR;
    }
    return omTclGuard(interp, [&] {
        std::uint64_t handle = descriptorFromString(argv[1]);
        // A text that is not a number reads as 0 and is accepted without effect, while a nonzero
        // handle that is not in the table, such as one already deleted, raises an error.
        if (handle != 0 && !TclDescriptorTable::remove(handle))
            omRaise(OM_MSG_NO_SNAPSHOT, __FILE__, __LINE__, argv[1]);
        Tcl_ResetResult(interp);
    });
}

}  // namespace

int omRegisterDescriptorCommands(Tcl_Interp* interp)
{
    Tcl_CreateCommand(interp, "rf_processSnapshot", rfProcessSnapshot, nullptr, nullptr);
    Tcl_CreateCommand(interp, "rf_deleteProcessedSnapshot", rfDeleteProcessedSnapshot, nullptr, nullptr);
    return TCL_OK;
}
