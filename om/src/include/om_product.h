// Products (type 18), installations (12) and releases (31): the software a
// host holds. A product row is shared by every holder (installations through
// many-owner association 18, releases 36, packages 15, shared configurations
// 43) and is deleted when the last holder removes its link to it; a holder
// deleted with its own clique takes only its link rows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "om_handle.h"
#include "om_link.h"

inline constexpr long kInstallationType = 12;
inline constexpr long kProductType = 18;
inline constexpr long kReleaseType = 31;

class Product;
class Installation;
class Release;
using ProductList = std::vector<Product>;
using InstallationList = std::vector<Installation>;
using ReleaseList = std::vector<Release>;

// KTProduct_s: name, interface label, version, OS code, size.
class ProductRep : public NamedObjectRep {
public:
    ProductRep() = default;
    // A new product (no row until a holder links it); the identity is not
    // read.
    ProductRep(const ObjectID*, const std::string& name, const std::string& label, const std::string& version, long os,
               unsigned long size);
    void describeColumns(ColumnVisitor& visitor) override;

    std::string productName_;
    std::string interfaceLabel_;
    std::string version_;
    std::int32_t OS_ = 0;
    std::uint32_t productSize_ = 0;
};

class Product : public NamedObject {
public:
    Product() = default;
    // The product of that name and version (exact comparison; the first row
    // found); OMMessage 87 when none.
    Product(const std::string& name, const std::string& version);
    // The product of that sequence number; 87 when none.
    explicit Product(long sequence);
    // Checked conversion (type 18; OMMessage 88 otherwise).
    explicit Product(const NamedObject& other);
    // A handle on a representation just created; the first argument is not read.
    Product(int, ProductRep* rep);

    std::string productName() const;
    std::string interfaceLabel() const;
    std::string version() const;
    long os() const;
    unsigned long productSize() const;
    // The releases (association 36) and installations (18) that hold it, in
    // the order the link table returns them.
    void releases(ReleaseList& out) const;
    void installations(InstallationList& out) const;

    // Every product with a positive sequence number, in fetch order.
    static void all(ProductList& out);
    // The product of `name` and `version`, else a new one made of the five
    // values (its row is written when a holder first links it). Label, OS and
    // size of an existing product are neither compared nor changed. Products
    // created and not yet linked are found too, so two calls in one
    // transaction never make two products of one name and version. A size
    // outside 0..4294967295 (what the size column keeps) raises OMMessage
    // 258 before anything is looked up.
    static Product findOrCreate(const std::string& name, const std::string& label, const std::string& version, long os,
                                long size);
};

// The largest product size a product keeps (32 bits, unsigned).
inline constexpr long kMaxProductSize = 4294967295L;

// A product size as an agent writes it, read as C's atol reads it (leading
// blanks, a sign, the leading digits; a text without digits is 0). A size
// outside 0..kMaxProductSize raises OMMessage 258 naming the text, where it
// was once stored wrapped.
long productSizeFromText(const std::string& text);

// "{name label version size os}": the texts as Tcl list elements, the size
// as an unsigned number, the OS name (nothing for an unknown code).
std::ostream& operator<<(std::ostream& out, const Product& product);

// KTInstallation_s: Corvan home, language, OS code, OS version, machine type.
// Products: many-owner association 18, the installation holds.
class InstallationRep : public NamedObjectRep {
public:
    InstallationRep() = default;
    InstallationRep(const ObjectID*, const std::string& corvanHome, const std::string& language, long os,
                    const std::string& osVersion);
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;

    std::string corvanHome_;
    std::string language_;
    std::int32_t OS_ = 0;
    std::string OSVersion_;
    std::int32_t machineType_ = 0;
    LinkObjectIDCollection products_;
};

class Installation : public NamedObject {
public:
    Installation() = default;
    explicit Installation(const NamedObject& other);
    Installation(int, InstallationRep* rep);

    long os() const;
    long machineType() const;
    void products(ProductList& out) const;
    // Links the product (a new product's row first; never twice).
    void addProduct(const Product& product);
    // Unlinks it; the product is deleted when no holder is left.
    void removeProduct(const Product& product);
    // 0 on a host, 1 in a shared client.
    void setMachineType(long type);
};

// KTRelease_s: state, medium, product-file type, location, description,
// part number, remark. Breakable association 35 (set up, not used) and the
// products, many-owner association 36.
class ReleaseRep : public NamedObjectRep {
public:
    ReleaseRep() = default;
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;

    std::int32_t state_ = 0;
    std::int32_t mediaType_ = 0;
    std::int32_t prodFileType_ = 0;
    std::string location_;
    std::string description_;
    std::string partNumber_;
    std::string userRemark_;
    LinkObjectIDCollection breakable_;
    LinkObjectIDCollection products_;
};

class Release : public NamedObject {
public:
    Release() = default;
    // The release of that sequence number; OMMessage 87 when none.
    explicit Release(long sequence);
    explicit Release(const NamedObject& other);

    long state() const;
    long mediaType() const;
    long prodFileType() const;
    std::string location() const;
    std::string description() const;
    std::string partNumber() const;
    std::string userRemark() const;
    void products(ProductList& out) const;
    // The identities of those products, in the same order, without reading
    // the products' rows.
    void productIDs(ObjectIDList& out) const;
    // Reads the product links (association 36) of every release of
    // `releases` that has not read them, in bulk.
    static void preloadProductIDs(const std::vector<Release>& releases);

    void setState(long state);
    void setMediaType(long type);
    void setProdFileType(long type);
    void setDescription(const std::string& text);
    void setPartNumber(const std::string& text);
    // Products only accumulate: there is no removal.
    void addProduct(const Product& product);
};
