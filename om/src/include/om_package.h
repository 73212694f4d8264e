// Packages (type 14): named bundles of products for one operating system,
// made outside the object model and only loaded, read and updated here.
//
// A package many-owns its products (association 15) and has breakable links
// to its parallel job (37) and its linked host (38); hosts many-own the
// packages distributed to them (association 34, the package on the right).
// The state shown (currentState) combines the stored state with the state
// of the package's parallel job.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "om_cursor.h"
#include "om_handle.h"
#include "om_link.h"
#include "om_product.h"

inline constexpr long kPackageType = 14;

class Host;
class Package;
using HostList = std::vector<Host>;
using PackageList = std::vector<Package>;

class PackageRep : public NamedObjectRep {
public:
    // Blank: empty name, creation date now (replaced by the row's).
    PackageRep();
    void describeColumns(ColumnVisitor& visitor) override;
    void setupLinks() override;
    LinkObjectIDCollection* linkCollection(long association) override;
    // The stored state when it is 0, 2 or 3; otherwise 3 when the package's
    // parallel job has finished (its state is 5) or cannot be asked (no job
    // link, the job's row gone: message 87), else 1.
    long currentState() const;
    // The first parallel job of association 37; 87 (link, line 78) when none.
    ObjectID parallelJob() const;

    std::string name_;
    std::int32_t OS_ = 0;
    OMTime creationDate_;
    std::int32_t state_ = 0;
    // Progress of the running package step: kept in memory only.
    long progress_ = 0;
    std::string progressPhase_;
    std::string progressProduct_;
    std::string progressAction_;
    LinkObjectIDCollection products_;
    LinkObjectIDCollection parallelJob_;
    LinkObjectIDCollection linkedHost_;
};

class Package : public NamedObject {
public:
    Package() = default;
    // The package of that name with a positive sequence number (the first
    // row found); OMMessage 87 when none.
    explicit Package(const std::string& name);
    // The package of that sequence number (0 and below too); 87 when none.
    explicit Package(long sequence);
    explicit Package(const NamedObject& other);

    static void all(PackageList& out);
    // Reads ahead what a list of packages shows, in bulk: the packages' rows,
    // their products (association 15), parallel job (37) and linked host (38)
    // links, and the rows of those products and hosts. Afterwards the
    // accessors answer as before without a query per package.
    static void preloadForList(const PackageList& packages);

    std::string name() const;
    long os() const;
    OMTime creationDate() const;
    long state() const;
    long currentState() const;
    void products(ProductList& out) const;
    // The first host of association 38; 87 (link, line 78) when none.
    Host linkedHost() const;
    // The hosts that many-own the package (association 34), read anew.
    void owningHosts(HostList& out) const;
    long progress() const;
    std::string progressPhase() const;
    std::string progressProduct() const;
    std::string progressAction() const;

    void setProgress(long progress);
    void setProgressPhase(const std::string& text);
    void setProgressProduct(const std::string& text);
    void setProgressAction(const std::string& text);
    void setState(long state);
};

// The host program's package-volume callback, handed to omInitialize and
// answered by omVolumeCallback() (om_start.h): produces a package volume for
// a release from its description, part number, user remark and media type;
// it may change `location`; `request` is the agent's request text. Non-zero
// on success.
class VolumeCallback {
public:
    virtual ~VolumeCallback() = default;
    virtual long createPackageVolume(const std::string& description, const std::string& partNumber,
                                     const std::string& userRemark, long mediaType, std::string& location,
                                     const std::string& request) = 0;
};

// How a package learns the current state of its parallel job (5 when the
// job has finished). The job classes install it; until then a package's job
// cannot be asked, which counts like a package without a job.
// Answers the reader it replaces.
std::function<long(const ObjectID& job)> omSetParallelJobStateReader(std::function<long(const ObjectID& job)> reader);
