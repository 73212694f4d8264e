// Control objects: what a list window shows and what its commands do.
//
// A list window knows no object kind: its control object builds the table
// (columns and rows of packages or products), names the kind, says which
// dropped or pasted selections it takes and carries out the list's delete
// and open commands. Every object-model access of buildTable and buildRow
// runs under the caller's object-model lock; object-model errors (87 for an
// object that does not exist) pass to the caller.
//
// Texts (column titles, kind names, the size format, operating-system
// names) are strings of the controls' resource library, reached through
// viewText; the control module installs the source.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dpk_list_table.h"

// ------------------------------------------------------------ texts

// The string of `id` in the controls' resource library.
using ViewTextSource = std::function<std::string(long id)>;
// Installs the source (an empty function: texts read as "").
void setViewTextSource(ViewTextSource source);
std::string viewText(long id);
// The name of an operating-system code: 1 -> 59394, 2 -> 59397, 3 -> 59395,
// 4 -> 59396, 5 -> 59401, any other -> 277.
std::string loadOsName(long os);
// `format` with its first number conversion (%d, %u, %ld, %lu, %i) replaced
// by `value` and "%%" by "%"; nothing else of the format is interpreted.
std::string formatNumber(const std::string& format, unsigned long value);

// The property dialogs that the open command shows (installed by the
// control module; none: the command shows nothing).
enum class ObjectKind { Package, Product };
using ObjectOpener = std::function<void(ObjectKind kind, long sequenceNumber)>;
void setObjectOpener(ObjectOpener opener);

// ------------------------------------------------------------ kinds

inline constexpr std::size_t kKindCount = 72;
// The accepted-kinds bit of each row type code 0 to 71.
extern const std::array<long, kKindCount> kindBits;
// The type-code family: related codes map to one (8 and 9 to 7, 11 and 12
// to 10, 31 to 35 to 6, ...), every other code to itself.
long typeCodeFamily(long typeCode);

// List flags.
inline constexpr long kListOffersDelete = 0x01;  // command 32799
inline constexpr long kListOffersNew = 0x02;  // command 32798
inline constexpr long kListNoMenu = 0x04;
inline constexpr long kListDropOnRow = 0x10;
inline constexpr long kListOwnMenu = 0x20;  // extendMenu builds the items
inline constexpr long kListNoAutoSort = 0x80;

// Context values of the host-products table.
inline constexpr long kContextEnd = -999999;
inline constexpr long kContextMoreHosts = -999998;

// One item a control object adds to a context menu.
struct MenuEntry {
    long command = 0;
    std::string text;
};

// The pair of lists that a chosen-products list moves rows through.
class ProductPair {
public:
    virtual ~ProductPair() = default;
    // Moves every row of the left list matching an identity (type-code
    // family and sequence number) to the right; true when one moved.
    virtual bool addMatching(const ObjDataList& selection) = 0;
    // Moves the right list's selected rows back to the left.
    virtual void removeSelected() = 0;
};

// ------------------------------------------------------------ classes

class CCtlObj {
public:
    virtual ~CCtlObj() = default;
    virtual std::string listName() const { return "CtlObj"; }
    virtual long listFlags() const = 0;
    virtual long viewCode() const = 0;
    // The kind's names; the plural only when asked for.
    virtual void kindNames(std::string& singular, std::string* plural) const = 0;
    ListRow rowFor(long sequenceNumber) { return buildRow(sequenceNumber); }
    virtual ListRow buildRow(long sequenceNumber) = 0;
    // True when the selection may be dropped or pasted here.
    virtual bool canAccept(const ObjDataList& selection) const = 0;
    virtual bool accept(const ObjDataList& selection, long targetSequenceNumber) = 0;
    virtual std::unique_ptr<ListTable> buildTable(std::span<const long> context) = 0;
    virtual bool deleteObjects(const ObjDataList& selection) = 0;
    virtual bool canDropOn(long effect, long targetSequenceNumber) const = 0;
    virtual long openObject(long sequenceNumber) = 0;
    virtual void newObject() = 0;
    // Items to add to the context menu for `selection`.
    virtual void extendMenu(std::vector<MenuEntry>& menu, const ObjDataList& selection) const = 0;
};

// The items a list window inserts before its open item (32800) for
// `selection`: 32798 (string 152, the singular name for %1) when the owner
// offers new, 32799 (string 153, the plural name when more than one row is
// selected) when it offers delete, then the owner's own. Nothing without an
// owner, with flag 0x04 or an empty selection; with flag 0x20 only the
// owner's own items.
std::vector<MenuEntry> contextMenuItems(const CCtlObj* owner, const ObjDataList& selection);

class MaskedCtlObj : public CCtlObj {
public:
    explicit MaskedCtlObj(long mask) : mask_(mask) { }
    long listFlags() const override { return 4; }
    long mask() const { return mask_; }
    // True when an entry's type code shares a bit of kindBits with the mask.
    bool canAccept(const ObjDataList& selection) const override;
    bool accept(const ObjDataList&, long) override { return false; }
    bool deleteObjects(const ObjDataList&) override { return false; }
    bool canDropOn(long, long) const override { return false; }
    void newObject() override { }
    void extendMenu(std::vector<MenuEntry>&, const ObjDataList&) const override { }

private:
    long mask_;
};

// Packages (state 2 only unless allStates; only those a distribution host
// holds with distributionHeld); the host column shows the package's linked
// host, empty when it has none.
class PackageCtlObj : public MaskedCtlObj {
public:
    PackageCtlObj() : MaskedCtlObj(0) { }
    long listFlags() const override { return 0x20; }
    long viewCode() const override { return 10; }
    void kindNames(std::string& singular, std::string* plural) const override;
    ListRow buildRow(long sequenceNumber) override;
    // Every package with a positive sequence number (state 2 unless
    // allStates; held by a distribution host when distributionHeld); the
    // context is not read.
    std::unique_ptr<ListTable> buildTable(std::span<const long> context) override;
    long openObject(long sequenceNumber) override;
    // The command goes to the module's frame, which has no handler.
    void newObject() override { }
    void buildColumns(std::vector<ListColumn>& columns) const;

    bool showHostColumn = true;
    bool allStates = false;
    bool distributionHeld = false;
};

class ProductCtlObj : public MaskedCtlObj {
public:
    using MaskedCtlObj::MaskedCtlObj;
    long listFlags() const override { return 0x20; }
    void kindNames(std::string& singular, std::string* plural) const override;
    ListRow buildRow(long sequenceNumber) override;
    long openObject(long sequenceNumber) override;
    void buildColumns(std::vector<ListColumn>& columns) const;
};

// Products installed on hosts. Context {n >= 0}: every product with an
// installation. {-1, h, ...}: the products of host h. {-999998, h1, h2, ...}:
// those of every host listed; -999999 ends the list wherever it stands.
class HostProductsCtlObj : public ProductCtlObj {
public:
    HostProductsCtlObj() : ProductCtlObj(1132) { }
    long viewCode() const override { return 5; }
    std::unique_ptr<ListTable> buildTable(std::span<const long> context) override;
};

// The products of the package context[0] (none for -999999).
class PackageProductsCtlObj : public ProductCtlObj {
public:
    PackageProductsCtlObj() : ProductCtlObj(0) { }
    long viewCode() const override { return 4; }
    std::unique_ptr<ListTable> buildTable(std::span<const long> context) override;
};

// An empty product table; rows arrive by drag and drop or from a pair.
class ChosenProductsCtlObj : public ProductCtlObj {
public:
    ChosenProductsCtlObj() : ProductCtlObj(1036) { }
    long viewCode() const override { return 22; }
    long listFlags() const override { return 1; }
    std::unique_ptr<ListTable> buildTable(std::span<const long> context) override;
};

class PairedChosenProductsCtlObj : public ChosenProductsCtlObj {
public:
    void attachPair(ProductPair* pair) { pair_ = pair; }
    // Hands a non-empty selection to the pair's addMatching.
    bool accept(const ObjDataList& selection, long targetSequenceNumber) override;
    // Moves the selected rows back through the pair; false without a pair.
    bool deleteObjects(const ObjDataList& selection) override;

private:
    ProductPair* pair_ = nullptr;
};
