// Products, installations and releases.
#include "om_product.h"

#include <algorithm>

#include "om_cache.h"
#include "om_column.h"
#include "om_descriptor.h"
#include "om_domain.h"
#include "om_message.h"
#include "om_script.h"

namespace {

// Registers the factories for blank products, installations and releases during static
// initialisation; the bool itself carries no information.
[[maybe_unused]] const bool product_classes_registered = [] {
    NamedObjectRep::registerBlank(kProductType, []() -> NamedObjectRep* { return new ProductRep; });
    NamedObjectRep::registerBlank(kInstallationType, []() -> NamedObjectRep* { return new InstallationRep; });
    NamedObjectRep::registerBlank(kReleaseType, []() -> NamedObjectRep* { return new ReleaseRep; });
    return true;
}();

// Each number is used from both ends: the installation or release initialises its collection with
// it, and Product queries the same number to find its owners. The two uses must agree.
constexpr long kInstallationProducts = 18;
constexpr long kReleaseBreakable = 35;
constexpr long kReleaseProducts = 36;

// Products made by findOrCreate that may still have no row: a second call in
// the same transaction must find them, which the id query cannot.
std::vector<ObjectID>& pendingProducts()
{
    // Holds IDs, not rep pointers, so an entry whose rep has left the cache shows up as a null
    // from ObjectCache::find instead of as a dangling pointer.
    static std::vector<ObjectID> ids;
    return ids;
}

// The pending product of that name and version that is still new, else
// null; forgets entries that left the cache or got their row.
ProductRep* pendingProduct(const std::string& name, const std::string& version)
{
    std::vector<ObjectID>& ids = pendingProducts();
    ProductRep* found = nullptr;
    // One pass does both the search and the clean-up. It does not stop at a match, so outdated
    // entries further along are dropped too.
    std::erase_if(ids, [&](const ObjectID& id) {
        NamedObjectRep* rep = ObjectCache::instance().find(id);
        // Once the rep is no longer kNew, the query in Product's constructor takes over and the
        // entry is not needed.
        if (!rep || rep->state() != NamedObjectRep::kNew)
            return true;
        // The cast holds because findOrCreate is what fills this list, and it adds only IDs of
        // ProductRep objects.
        auto* product = static_cast<ProductRep*>(rep);
        if (!found && product->productName_ == name && product->version_ == version)
            found = product;
        return false;
    });
    return found;
}

}  // namespace

// ---------------------------------------------------------------- products

ProductRep::ProductRep(const ObjectID*, const std::string& name, const std::string& label, const std::string& version,
                       long os, unsigned long size)
    : NamedObjectRep(nullptr, kProductType), productName_(name), interfaceLabel_(label), version_(version),
      OS_(static_cast<std::int32_t>(os)), productSize_(static_cast<std::uint32_t>(size))
{
    setupLinks();
}

// The name and version columns are spelled out again in the query below; a rename has to cover
// both.
void ProductRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(productName_, "Product_productName_");
    visitor.stringColumn(interfaceLabel_, "Product_interfaceLabel_");
    visitor.stringColumn(version_, "Product_version_");
    visitor.intColumn(OS_, "Product_OS_");
    visitor.unsignedLongColumn(productSize_, "Product_productSize_");
}

// Finds a stored product by name and version; label, OS and size play no part. If there is none,
// OM_MSG_NO_OBJECT is thrown, which findOrCreate relies on. A product still without a row is not
// found this way.
Product::Product(const std::string& name, const std::string& version)
{
    QueryObjectID query(classTableName(kProductType),
                        textCondition("Product_productName_", 1, name) + " and " +
                            textCondition("Product_version_", 2, version));
    // The indexes 1 and 2 must pair with the same texts as in the conditions above, otherwise name
    // and version would be swapped.
    bindTextCondition(query, 1, name);
    bindTextCondition(query, 2, version);
    attach(kProductType, NamedObject(query.objectID()));
}

Product::Product(long sequence)
{
    attach(kProductType, NamedObject(findBySequence(kProductType, sequence)));
}

Product::Product(const NamedObject& other)
{
    attach(kProductType, other);
}

// Wraps a rep already in memory, without a query. findOrCreate uses it for a pending product and
// for a new one; the int is ignored.
Product::Product(int, ProductRep* rep)
{
    attach(rep);
}

std::string Product::productName() const
{
    return repOf<ProductRep>(*this)->productName_;
}
std::string Product::interfaceLabel() const
{
    return repOf<ProductRep>(*this)->interfaceLabel_;
}
std::string Product::version() const
{
    return repOf<ProductRep>(*this)->version_;
}
long Product::os() const
{
    return repOf<ProductRep>(*this)->OS_;
}
unsigned long Product::productSize() const
{
    return repOf<ProductRep>(*this)->productSize_;
}

// The link belongs to the release, so the product has no collection of its own to read and asks by
// query for the releases that point to it. Results are appended to out.
void Product::releases(ReleaseList& out) const
{
    ObjectIDList ids;
    LinkObjectIDCollection::queryLinks(objectID(), kManyOwnerLink, kReleaseProducts, ids, 1);
    appendHandles(ids, out);
}

void Product::installations(InstallationList& out) const
{
    ObjectIDList ids;
    LinkObjectIDCollection::queryLinks(objectID(), kManyOwnerLink, kInstallationProducts, ids, 1);
    appendHandles(ids, out);
}

void Product::all(ProductList& out)
{
    ObjectIDList ids;
    allOfType(kProductType, ids);
    appendHandles(ids, out);
}

// Looks among pending products, then among stored rows, and creates one if both fail. Name and
// version alone decide a match: when a product is found, the label, OS and size passed in are
// ignored and the existing values stay. Two calls for the same new pair in one transaction return
// the same product.
Product Product::findOrCreate(const std::string& name, const std::string& label, const std::string& version, long os,
                              long size)
{
    // Checked before the search, so a size outside 0 to kMaxProductSize raises an error even if
    // the product already exists.
    if (size < 0 || size > kMaxProductSize)
        omRaise(OM_MSG_PRODUCT_SIZE, "product", __LINE__, std::to_string(size));
    if (ProductRep* pending = pendingProduct(name, version))
        return Product(0, pending);
    try {
        return Product(name, version);
    } catch (const OMMessage& m) {
        // Only a missing product leads on to creation. Other errors, such as a failed query, are
        // passed on so that they do not produce a duplicate.
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    auto* rep = new ProductRep(nullptr, name, label, version, os, static_cast<unsigned long>(size));
    Product created(0, rep);
    // Without this entry, a second call before the row is written would create the same product
    // again.
    pendingProducts().push_back(created.objectID());
    return created;
}

// Reads a leading whole number and ignores what follows: " +42MB" gives 42. Text without digits at
// that place, such as "", "abc" or "--5", gives 0. A negative number or one above kMaxProductSize
// raises OM_MSG_PRODUCT_SIZE with the full text.
long productSizeFromText(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-')
        ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == at)
        return 0;
    // Skips leading zeros: in "007" first ends up at the 7. In "00x9" the search stops at the x,
    // which is at end, so the result is 0. This comes before the sign is judged, which is why "-0"
    // is not an error.
    std::size_t first = text.find_first_not_of('0', at);
    if (first == std::string::npos || first >= end)
        return 0;  // zeros only, "-0" too
    long size = 0;
    // Stops as soon as size passes the limit, so a very long row of digits does not keep
    // multiplying. A negative number skips the loop, since it is rejected below whatever its
    // digits are.
    for (std::size_t i = first; !negative && i < end && size <= kMaxProductSize; ++i)
        size = size * 10 + (text[i] - '0');
    if (negative || size > kMaxProductSize)
        omRaise(OM_MSG_PRODUCT_SIZE, "product", __LINE__, text);
    return size;
}

// Writes one braced Tcl list in the order name, label, version, size, OS. The texts go through
// tclListElement so that one containing blanks stays a single element; readers depend on the
// positions.
std::ostream& operator<<(std::ostream& out, const Product& product)
{
    out << "{" << tclListElement(product.productName()) << " " << tclListElement(product.interfaceLabel()) << " "
        << tclListElement(product.version()) << " " << product.productSize() << " " << static_cast<OSType>(product.os())
        << "}";
    return out;
}

// ----------------------------------------------------------- installations

InstallationRep::InstallationRep(const ObjectID*, const std::string& corvanHome, const std::string& language, long os,
                                 const std::string& osVersion)
    : NamedObjectRep(nullptr, kInstallationType), corvanHome_(corvanHome), language_(language),
      OS_(static_cast<std::int32_t>(os)), OSVersion_(osVersion)
{
    setupLinks();
}

// The machine type is not a constructor argument, but it has a column here and is changed through
// setMachineType.
void InstallationRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(corvanHome_, "Installation_corvanHome_");
    visitor.stringColumn(language_, "Installation_language_");
    visitor.intColumn(OS_, "Installation_OS_");
    visitor.stringColumn(OSVersion_, "Installation_OSVersion_");
    visitor.intColumn(machineType_, "Installation_machineType_");
}

// The installation's end of the link that Product::installations queries.
void InstallationRep::setupLinks()
{
    products_.init(kManyOwnerLink, kInstallationProducts, id_, 0);
}

Installation::Installation(const NamedObject& other)
{
    attach(kInstallationType, other);
}

Installation::Installation(int, InstallationRep* rep)
{
    attach(rep);
}

long Installation::os() const
{
    return repOf<InstallationRep>(*this)->OS_;
}
long Installation::machineType() const
{
    return repOf<InstallationRep>(*this)->machineType_;
}

void Installation::products(ProductList& out) const
{
    ObjectIDList ids;
    repOf<InstallationRep>(*this)->products_.load(ids);
    appendHandles(ids, out);
}

// Changes the installation's link collection; the product itself is not edited, as just its ID is
// passed.
void Installation::addProduct(const Product& product)
{
    changeAndMark(*this, [&] { repOf<InstallationRep>(*this)->products_.add(product.objectID()); });
}

void Installation::removeProduct(const Product& product)
{
    changeAndMark(*this, [&] { repOf<InstallationRep>(*this)->products_.remove(product.objectID()); });
}

void Installation::setMachineType(long type)
{
    changeAndMark(*this, [&] { repOf<InstallationRep>(*this)->machineType_ = static_cast<std::int32_t>(type); });
}

// ---------------------------------------------------------------- releases

void ReleaseRep::describeColumns(ColumnVisitor& visitor)
{
    // The inherited columns come first, as in the other classes.
    NamedObjectRep::describeColumns(visitor);
    visitor.intColumn(state_, "Release_state_");
    visitor.intColumn(mediaType_, "Release_mediaType_");
    visitor.intColumn(prodFileType_, "Release_prodFileType_");
    visitor.stringColumn(location_, "Release_location_");
    visitor.stringColumn(description_, "Release_description_");
    visitor.stringColumn(partNumber_, "Release_partNumber_");
    visitor.stringColumn(userRemark_, "Release_userRemark_");
}

void ReleaseRep::setupLinks()
{
    breakable_.init(kBreakableLink, kReleaseBreakable, id_, 0);
    products_.init(kManyOwnerLink, kReleaseProducts, id_, 0);
}

// Both links from setupLinks have to be listed here, or a lookup by association number could not
// return them.
LinkObjectIDCollection* ReleaseRep::linkCollection(long association)
{
    return linkOf(association, {&breakable_, &products_});
}

// Fetches the product links of many releases in one call. It loads no product data, which suits
// callers that go on to use productIDs.
void Release::preloadProductIDs(const std::vector<Release>& releases)
{
    omLoadLinks(idsOf(releases), kReleaseProducts);
}

Release::Release(long sequence)
{
    attach(kReleaseType, NamedObject(findBySequence(kReleaseType, sequence)));
}

Release::Release(const NamedObject& other)
{
    attach(kReleaseType, other);
}

long Release::state() const
{
    return repOf<ReleaseRep>(*this)->state_;
}
long Release::mediaType() const
{
    return repOf<ReleaseRep>(*this)->mediaType_;
}
long Release::prodFileType() const
{
    return repOf<ReleaseRep>(*this)->prodFileType_;
}
std::string Release::location() const
{
    return repOf<ReleaseRep>(*this)->location_;
}
std::string Release::description() const
{
    return repOf<ReleaseRep>(*this)->description_;
}
std::string Release::partNumber() const
{
    return repOf<ReleaseRep>(*this)->partNumber_;
}
std::string Release::userRemark() const
{
    return repOf<ReleaseRep>(*this)->userRemark_;
}

// Builds on productIDs and wraps each ID in a handle, appending to out.
void Release::products(ProductList& out) const
{
    ObjectIDList ids;
    productIDs(ids);
    appendHandles(ids, out);
}

// Gives the bare IDs, for callers that do not need Product handles.
void Release::productIDs(ObjectIDList& out) const
{
    repOf<ReleaseRep>(*this)->products_.load(out);
}

// The value is narrowed to 32 bits and not checked against a set of known states; the media and
// file type setters do the same.
void Release::setState(long state)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->state_ = static_cast<std::int32_t>(state); });
}

void Release::setMediaType(long type)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->mediaType_ = static_cast<std::int32_t>(type); });
}

void Release::setProdFileType(long type)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->prodFileType_ = static_cast<std::int32_t>(type); });
}

void Release::setDescription(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->description_ = text; });
}

void Release::setPartNumber(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->partNumber_ = text; });
}

// Adds to the release's collection, the same association that Product::releases reads from the
// product's end.
void Release::addProduct(const Product& product)
{
    changeAndMark(*this, [&] { repOf<ReleaseRep>(*this)->products_.add(product.objectID()); });
}
