// Control objects: package and product tables, accepted kinds, menus.
#include "dpk_ctlobj.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "om_host.h"
#include "om_message.h"
#include "om_package.h"
#include "om_product.h"

namespace {

// Builds the tables behind the package and product lists and answers for those lists' menus,
// drops, deletes and opens. A buildTable lays down the columns first and then adds one row per
// object, with cells in exactly the column order, because lists match cell to column by index
// alone. Texts and the open command go through two process-wide hooks that share this mutex; each
// hook is copied under the lock and called after it is released. Accepted drops are judged by type
// code through a bit table, and the paired list hands its moves to a ProductPair.
std::mutex hookMutex;
// A function-local static is built on first use, so a hook can be installed or read even during
// another unit's static initialisation.
ViewTextSource& textSource()
{
    static ViewTextSource source;
    return source;
}
ObjectOpener& opener()
{
    static ObjectOpener hook;
    return hook;
}

// Codes that get no value here keep 0, so no mask accepts them. Codes sharing a bit are accepted
// or refused together. The mask 1132 is 1024 + 64 + 32 + 8 + 4 and so takes codes 22, 10 to 12, 7
// to 9, 4 and 3; 1036 is 1024 + 8 + 4 and takes only 22, 4 and 3.
constexpr std::array<long, kKindCount> makeKindBits()
{
    std::array<long, kKindCount> bits{};
    bits[2] = 2;
    bits[3] = 4;
    bits[4] = 8;
    bits[5] = 16;
    bits[7] = bits[8] = bits[9] = 32;
    bits[10] = bits[11] = bits[12] = 64;
    bits[13] = 128;
    bits[15] = bits[16] = 256;
    bits[18] = 512;
    bits[22] = 1024;
    bits[23] = bits[24] = bits[25] = 8192;
    bits[26] = bits[27] = bits[28] = bits[29] = 4096;
    bits[30] = 32768;
    bits[46] = 16384;
    bits[47] = bits[48] = 256;
    bits[49] = 65536;
    bits[50] = 131072;
    bits[51] = bits[52] = 262144;
    bits[53] = bits[54] = 524288;
    for (std::size_t code = 55; code <= 67; ++code)
        bits[code] = 512;
    return bits;
}

// The hook runs outside the lock: hookMutex is not recursive, so a hook that reads a text or
// installs another opener would otherwise deadlock, and a dialog that stays open would block every
// text lookup.
void open(ObjectKind kind, long sequenceNumber)
{
    ObjectOpener hook;
    {
        std::lock_guard lock(hookMutex);
        hook = opener();
    }
    if (hook)
        hook(kind, sequenceNumber);
}

ListColumn column(short type, long flag, long width, long titleId)
{
    return ListColumn{type, flag, width, viewText(titleId), 1};
}

ListCell integerCell(long value)
{
    ListCell cell;
    cell.integer = value;
    return cell;
}

ListCell textCell(std::string text)
{
    ListCell cell;
    cell.text = std::move(text);
    return cell;
}

// All three results lie in the family of 10 and carry the same kind bit (64), so a package's state
// changes its image but not which lists take it or which rows it matches.
long packageTypeCode(long state)
{
    switch (state) {
    case 1: return 11;
    case 2: return 10;
    default:  // 0, 3 and any state outside them
        return 12;
    }
}

// The row of `product` (type code 3).
ListRow productRow(const Product& product)
{
    ListRow row;
    row.typeCode = 3;
    row.cells.push_back(integerCell(product.objectID().sequenceID_));
    row.cells.push_back(textCell(product.interfaceLabel()));
    row.cells.push_back(textCell(loadOsName(product.os())));
    // The size is stored as finished text, not as a number; its column type then sorts by the
    // number the text starts with.
    row.cells.push_back(textCell(formatNumber(viewText(61295), product.productSize())));
    row.cells.push_back(textCell(product.version()));
    return row;
}

// A linear scan over the rows built so far, comparing column 0 only; it is meant for tables whose
// rows are all of one kind, since type codes are not compared.
bool hasRow(const ListTable& table, long sequenceNumber)
{
    return std::any_of(table.rows.begin(), table.rows.end(),
                       [&](const ListRow& r) { return r.sequenceNumber() == sequenceNumber; });
}

}  // namespace

// The initialiser is a constant expression, so the table is filled before any dynamic
// initialisation and can be read from other units' static objects.
const std::array<long, kKindCount> kindBits = makeKindBits();

// A viewText call already under way keeps its own copy, so the former source may still be running
// when this returns.
void setViewTextSource(ViewTextSource source)
{
    std::lock_guard lock(hookMutex);
    textSource() = std::move(source);
}

std::string viewText(long id)
{
    ViewTextSource source;
    {
        std::lock_guard lock(hookMutex);
        source = textSource();
    }
    return source ? source(id) : std::string();
}

void setObjectOpener(ObjectOpener hook)
{
    std::lock_guard lock(hookMutex);
    opener() = std::move(hook);
}

std::string loadOsName(long os)
{
    switch (os) {
    case 1: return viewText(59394);
    case 2: return viewText(59397);
    case 3: return viewText(59395);
    case 4: return viewText(59396);
    case 5: return viewText(59401);
    default: return viewText(277);
    }
}

// One pass over the format, with `done` marking that the value has been written. With 3, "%d of
// %d" gives "3 of %d": later conversions stay as they stand. Widths are not understood, so "%5d"
// comes out unchanged, as does a lone "%" at the end.
std::string formatNumber(const std::string& format, unsigned long value)
{
    std::string out;
    bool done = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Tested before the conversions and skipping both characters, so "%%d" gives the text "%d"
        // and does not use up the one replacement.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // At most one "l" is skipped; "%lld" therefore matches nothing below and is copied
        // literally.
        if (j < format.size() && format[j] == 'l')
            ++j;
        if (!done && j < format.size() && (format[j] == 'd' || format[j] == 'u' || format[j] == 'i')) {
            out += std::to_string(value);
            done = true;
            i = j;
            continue;
        }
        out += '%';
    }
    return out;
}

// Each family's representative maps to itself, so applying this twice changes nothing. Both sides
// of a comparison must go through it: a package recorded as 11 in a selection still matches its
// row when that row now has code 10.
long typeCodeFamily(long code)
{
    if (code == 8 || code == 9)
        return 7;
    if (code == 11 || code == 12)
        return 10;
    if (code == 16 || code == 47 || code == 48)
        return 15;
    if (code == 20 || code == 21)
        return 19;
    if (code == 24 || code == 25)
        return 23;
    if (code >= 27 && code <= 29)
        return 26;
    if (code >= 31 && code <= 35)
        return 6;
    if (code >= 36 && code <= 40)
        return 14;
    if (code >= 41 && code <= 45)
        return 17;
    if (code >= 55 && code <= 68)
        return 18;
    return code;
}

std::vector<MenuEntry> contextMenuItems(const CCtlObj* owner, const ObjDataList& selection)
{
    std::vector<MenuEntry> items;
    // A missing owner is given the no-menu flag, so the return below is taken before `owner` is
    // dereferenced.
    const long flags = owner ? owner->listFlags() : kListNoMenu;
    if ((flags & kListNoMenu) || selection.empty())
        return items;
    if (!(flags & kListOwnMenu)) {
        std::string singular;
        std::string plural;
        owner->kindNames(singular, &plural);
        // Only the first "%1" is replaced, and a string without one is used unchanged.
        auto substitute = [](std::string text, const std::string& name) {
            const auto at = text.find("%1");
            if (at != std::string::npos)
                text.replace(at, 2, name);
            return text;
        };
        if (flags & kListOffersNew)
            items.push_back({32798, substitute(viewText(152), singular)});
        // For example, flags 1 with two rows selected give a single item, 32799, with the plural
        // name.
        if (flags & kListOffersDelete)
            items.push_back({32799, substitute(viewText(153), selection.size() > 1 ? plural : singular)});
    }
    owner->extendMenu(items, selection);
    return items;
}

// ------------------------------------------------------------ masked

bool MaskedCtlObj::canAccept(const ObjDataList& selection) const
{
    // One matching entry is enough, so a mixed selection is accepted; an empty selection or a mask
    // of 0 never is. The range test must stay ahead of the lookup, as a type code outside 0 to 71
    // would index past the table.
    return std::any_of(selection.begin(), selection.end(), [&](const CObjData& d) {
        return d.typeCode >= 0 && static_cast<std::size_t>(d.typeCode) < kKindCount &&
            (kindBits[static_cast<std::size_t>(d.typeCode)] & mask_) != 0;
    });
}

// ------------------------------------------------------------ packages

void PackageCtlObj::kindNames(std::string& singular, std::string* plural) const
{
    // Read once and kept for the process, so the text source must be installed before the first
    // call; a source installed later does not change the name. The plural is fixed separately, at
    // the first call that asks for it.
    static const std::string one = viewText(221);
    singular = one;
    if (plural) {
        static const std::string many = viewText(222);
        *plural = many;
    }
}

// The order here is the contract with packageRow: a column added, moved or dropped needs the same
// change to the cells there.
void PackageCtlObj::buildColumns(std::vector<ListColumn>& columns) const
{
    columns.push_back(column(kColumnInteger, 0, 5, 239));
    columns.push_back(column(kColumnText, 1, 20, 240));
    columns.push_back(column(kColumnText, 1, 15, 245));
    if (showHostColumn)
        columns.push_back(column(kColumnText, 1, 15, 292));
    columns.push_back(column(kColumnInteger, 1, 12, 246));
    columns.push_back(column(kColumnTime, 1, 20, 247));
}

namespace {

// The row of `package`; the host cell only with `hostColumn`.
ListRow packageRow(const Package& package, bool hostColumn)
{
    ListRow row;
    row.typeCode = packageTypeCode(package.currentState());
    row.cells.push_back(integerCell(package.objectID().sequenceID_));
    row.cells.push_back(textCell(package.name()));
    row.cells.push_back(textCell(loadOsName(package.os())));
    if (hostColumn) {
        std::string host;
        try {
            host = package.linkedHost().hostName();
        } catch (const OMMessage& m) {
            // Only 87 means that there is no linked host; any other object-model error must reach
            // the caller instead of looking like an empty cell.
            if (m.id() != 87)
                throw;  // a package without a linked host shows an empty cell
        }
        row.cells.push_back(textCell(std::move(host)));
    }
    ProductList products;
    package.products(products);
    row.cells.push_back(integerCell(static_cast<long>(products.size())));
    ListCell created;
    const OMTime date = package.creationDate();
    // Set in both cases because a new cell starts with the current time: without the 0, a package
    // with no creation date would be listed as created just now. The 0 shows as an empty text.
    created.time = date.isValid() ? date.value : 0;
    row.cells.push_back(created);
    return row;
}

}  // namespace

ListRow PackageCtlObj::buildRow(long sequenceNumber)
{
    return packageRow(Package(sequenceNumber), showHostColumn);
}

std::unique_ptr<ListTable> PackageCtlObj::buildTable(std::span<const long>)
{
    auto table = std::make_unique<ListTable>();
    buildColumns(table->columns);
    PackageList packages;
    Package::all(packages);
    Package::preloadForList(packages);
    for (const Package& package : packages) {
        const long sequence = package.objectID().sequenceID_;
        // The cheap tests come first, so the owning hosts are read only for packages that pass
        // them.
        if (sequence <= 0 || (!allStates && package.currentState() != 2))
            continue;
        if (distributionHeld) {
            HostList hosts;
            package.owningHosts(hosts);
            // none_of is true for an empty list, so a package that no host holds is left out as
            // well.
            if (std::none_of(hosts.begin(), hosts.end(), [](const Host& h) { return h.isDistributionHost() != 0; }))
                continue;
        }
        table->rows.push_back(packageRow(package, showHostColumn));
        // The host column and the host cell come and go together.
        assert(table->rows.back().cells.size() == table->columns.size());
    }
    return table;
}

long PackageCtlObj::openObject(long sequenceNumber)
{
    open(ObjectKind::Package, sequenceNumber);
    return 0;
}

// ------------------------------------------------------------ products

void ProductCtlObj::kindNames(std::string& singular, std::string* plural) const
{
    static const std::string one = viewText(225);
    singular = one;
    if (plural) {
        static const std::string many = viewText(226);
        *plural = many;
    }
}

// The order must match the cells of productRow. Sizes sort by their leading number because as
// plain text "120 KB" would go before "90 KB"; versions have their own type so that "1.10" follows
// "1.9".
void ProductCtlObj::buildColumns(std::vector<ListColumn>& columns) const
{
    columns.push_back(column(kColumnInteger, 0, 5, 239));
    columns.push_back(column(kColumnText, 1, 20, 254));
    columns.push_back(column(kColumnText, 1, 15, 245));
    columns.push_back(column(kColumnLeadingNumber, 1, 12, 255));
    columns.push_back(column(kColumnVersion, 1, 20, 256));
}

ListRow ProductCtlObj::buildRow(long sequenceNumber)
{
    return productRow(Product(sequenceNumber));
}

long ProductCtlObj::openObject(long sequenceNumber)
{
    open(ObjectKind::Product, sequenceNumber);
    return 0;
}

// The first context value picks the mode, and host numbers start at index 1. Walking installations
// can meet one product several times, on one host or on several, so that path checks hasRow before
// adding; the path over all products tests each product once and needs no check.
std::unique_ptr<ListTable> HostProductsCtlObj::buildTable(std::span<const long> context)
{
    auto table = std::make_unique<ListTable>();
    buildColumns(table->columns);
    if (context.empty())
        return table;
    if (context[0] >= 0) {
        ProductList products;
        Product::all(products);
        for (const Product& product : products) {
            InstallationList installations;
            product.installations(installations);
            if (!installations.empty())
                table->rows.push_back(productRow(product));
        }
        return table;
    }
    // Caps the walk at one host unless the list form was asked for: {-1, 7, 9} reads host 7 only,
    // {-999998, 7, 9, -999999} reads 7 and 9. A marker with no host after it gives a table with
    // columns and no rows.
    const std::size_t last =
        context[0] == kContextMoreHosts ? context.size() : std::min<std::size_t>(2, context.size());
    for (std::size_t i = 1; i < last && context[i] != kContextEnd; ++i) {
        InstallationList installations;
        Host(context[i]).installations(installations);
        for (const Installation& installation : installations) {
            ProductList products;
            installation.products(products);
            for (const Product& product : products)
                if (!hasRow(*table, product.objectID().sequenceID_))
                    table->rows.push_back(productRow(product));
        }
    }
    return table;
}

std::unique_ptr<ListTable> PackageProductsCtlObj::buildTable(std::span<const long> context)
{
    auto table = std::make_unique<ListTable>();
    buildColumns(table->columns);
    if (context.empty() || context[0] == kContextEnd)
        return table;
    ProductList products;
    Package(context[0]).products(products);
    for (const Product& product : products)
        table->rows.push_back(productRow(product));
    return table;
}

// The columns are still needed although no row is built, since product rows that arrive later
// bring cells in this same order.
std::unique_ptr<ListTable> ChosenProductsCtlObj::buildTable(std::span<const long>)
{
    auto table = std::make_unique<ListTable>();
    buildColumns(table->columns);
    return table;
}

// The pair looks the selection up in its left list, so a product that is not there moves nothing
// and the answer is false. The pair is not owned and must outlive its use here.
bool PairedChosenProductsCtlObj::accept(const ObjDataList& selection, long)
{
    if (selection.empty() || !pair_)
        return false;
    return pair_->addMatching(selection);
}

// The argument is not read: the pair goes by the right list's own selection. True means that a
// pair was there, not that a row moved.
bool PairedChosenProductsCtlObj::deleteObjects(const ObjDataList&)
{
    if (!pair_)
        return false;
    pair_->removeSelected();
    return true;
}
