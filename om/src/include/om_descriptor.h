// Parsed agent snapshots: the TclDescriptor tree, the table of live trees
// whose keys are the handles Tcl scripts see, the operating-system type
// OSType, and the console commands rf_processSnapshot and
// rf_deleteProcessedSnapshot.
//
// Snapshot text: a record is a Tcl list of two-element lists {key value};
// when the key begins with a capital "R" the value is a list of records,
// otherwise a string kept exactly as the element reads. A list of records
// is a Tcl list of {key record} pairs. The root is a record. Order is kept;
// keys need not be unique (lookups take the first).
//
// A handle is a number that keys the table of live trees; it is never an
// address, numbers are not reused within a process, and a number that names
// no live tree is refused.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class TclDescriptor {
public:
    enum Kind : long { kString = 0, kRecordList = 1, kRecord = 2 };

    // The deepest level a list or record may have (the root is level 1).
    static constexpr int kMaxDepth = 63;
    // The most text all levels of one snapshot may split together: each
    // level splits the text below it again, so a big value nested deep
    // costs its size times its depth. kWorkPerByte times the text, plus
    // kWorkAllowance for a small snapshot nested to the deepest level.
    static constexpr std::size_t kWorkPerByte = 16;
    static constexpr std::size_t kWorkAllowance = std::size_t(32) << 20;

    // Builds the node and, for kinds 1 and 2, its whole subtree from `text`.
    // Malformed text at any depth raises OMMessage 62 "garbage passed to
    // TclDescriptor"; a list or record below level kMaxDepth raises
    // OMMessage 256, and a text whose levels would split more than
    // kWorkPerByte times it plus kWorkAllowance raises OMMessage 260; nothing
    // of the node is left then. `interp` may be null. Building holds a few
    // times the text at most, and works at most that bound, however deep it
    // nests.
    TclDescriptor(Tcl_Interp* interp, const std::string& key, const std::string& text, long kind,
                  const TclDescriptor* parent);
    virtual ~TclDescriptor();
    TclDescriptor(const TclDescriptor&) = delete;
    TclDescriptor& operator=(const TclDescriptor&) = delete;

    // The first child whose key equals `name` exactly; OMMessage 224 with the
    // name as argument when there is none.
    const TclDescriptor& find(const char* name) const;
    // The string value of find(name): empty when that child is not a leaf.
    std::string value(const char* name) const;

    std::string key() const { return key_; }
    std::string stringValue() const { return value_; }
    long kind() const { return kind_; }
    const TclDescriptor* parent() const { return parent_; }
    const std::vector<std::unique_ptr<TclDescriptor>>& children() const { return children_; }

private:
    // What the levels of one snapshot may still split, shared by its nodes.
    struct Work {
        std::size_t size;  // the snapshot's text
        std::size_t left;
    };
    // A child node: takes its texts over, so that no level keeps a copy of
    // the text its children are built from.
    TclDescriptor(Tcl_Interp* interp, std::string&& key, std::string&& text, long kind, const TclDescriptor* parent,
                  Work& work);
    // Builds the children of a list or record from `text`, releasing each
    // piece of the text once it is split.
    void build(Tcl_Interp* interp, std::string&& text, Work& work);
    // Counts `bytes` about to be split against the snapshot's work.
    static void spend(Work& work, std::size_t bytes);

    std::string key_;
    long kind_;
    std::string value_;
    const TclDescriptor* parent_;
    int depth_;
    std::vector<std::unique_ptr<TclDescriptor>> children_;
};

// The live trees handed to Tcl. All members are thread-safe.
class TclDescriptorTable {
public:
    // Takes ownership of `root` and returns its handle (never 0).
    static std::uint64_t add(std::unique_ptr<TclDescriptor> root);
    // The live tree of `handle`, or null. The tree stays valid until remove
    // is called with its handle; callers hold the object-model lock or are
    // the script that owns the handle.
    static const TclDescriptor* find(std::uint64_t handle);
    // Deletes the tree of `handle`; false when no live tree has that handle.
    static bool remove(std::uint64_t handle);
};

// A handle's text (unsigned decimal) and back. A text that is not wholly
// decimal digits, or does not fit, reads as 0 (no descriptor).
std::string descriptorToString(std::uint64_t handle);
std::uint64_t descriptorFromString(const std::string& text);

// The host operating system: 0 undefined, 1 NT, 2 OS2, 3 Netware,
// 4 Windows, 5 DOS.
enum OSType : long { UndefinedOS = 0, NT = 1, OS2 = 2, Netware = 3, Windows = 4, DOS = 5 };

// Writes "UndefinedOS", "NT", "OS2", "Netware", "Windows" or "DOS"; a value
// outside 0..5 writes nothing.
std::ostream& operator<<(std::ostream& out, OSType os);
// Compares the whole text, ignoring case, with "Windows NT", "NT",
// "Windows", "OS2", "Netware" and "DOS"; anything else is UndefinedOS.
OSType osTypeFromString(const std::string& text);

// Registers rf_processSnapshot (key text -> handle) and
// rf_deleteProcessedSnapshot (handle -> empty) in `interp` (TCL_OK).
// Wrong argument counts answer a Tcl usage error; an unknown non-zero
// handle answers OMMessage 255; malformed text answers OMMessage 62.
int omRegisterDescriptorCommands(Tcl_Interp* interp);
