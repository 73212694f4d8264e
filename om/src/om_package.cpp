// Packages.
#include "om_package.h"

#include <ctime>

#include "om_column.h"
#include "om_domain.h"
#include "om_host.h"
#include "om_message.h"

namespace {

// Runs during static initialisation for its side effect: registerBlank gets a factory that makes
// an empty PackageRep for kPackageType. The bool only gives the lambda something to initialise.
[[maybe_unused]] const bool package_classes_registered = [] {
    NamedObjectRep::registerBlank(kPackageType, []() -> NamedObjectRep* { return new PackageRep; });
    return true;
}();

// Association numbers of the package's own links. setupLinks and preloadForList must use the same
// number for the same link, or the preload would fetch links for a different collection.
constexpr long kPackageProducts = 15;
constexpr long kPackageParallelJob = 37;
constexpr long kPackageLinkedHost = 38;
// Association held by the host, not by the package; owningHosts queries it from the package's end.
constexpr long kHostPackages = 34;
constexpr long kFinishedJob = 5;

// A function-local static is built on first use, so the reader can be installed even from another
// file's static initialiser. It starts out empty, which currentState checks for.
std::function<long(const ObjectID&)>& jobStateReader()
{
    static std::function<long(const ObjectID&)> reader;
    return reader;
}

}  // namespace

// Returns the reader that was in place, so a caller can put it back later. Passing an empty
// function removes the reader.
std::function<long(const ObjectID& job)> omSetParallelJobStateReader(std::function<long(const ObjectID& job)> reader)
{
    std::function<long(const ObjectID&)> previous = std::move(jobStateReader());
    jobStateReader() = std::move(reader);
    return previous;
}

PackageRep::PackageRep()
{
    creationDate_.value = std::time(nullptr);
}

// The progress fields are not listed, so they are no part of what a visitor sees. "Package_name_"
// is also spelled out in the query of the constructor by name and has to stay the same in both.
void PackageRep::describeColumns(ColumnVisitor& visitor)
{
    NamedObjectRep::describeColumns(visitor);
    visitor.stringColumn(name_, "Package_name_");
    visitor.intColumn(OS_, "Package_OS_");
    visitor.timeColumn(creationDate_, "Package_creationDate_");
    visitor.intColumn(state_, "Package_state_");
}

void PackageRep::setupLinks()
{
    products_.init(kManyOwnerLink, kPackageProducts, id_, 0);
    parallelJob_.init(kBreakableLink, kPackageParallelJob, id_, 0);
    linkedHost_.init(kBreakableLink, kPackageLinkedHost, id_, 0);
}

LinkObjectIDCollection* PackageRep::linkCollection(long association)
{
    return linkOf(association, {&products_, &parallelJob_, &linkedHost_});
}

ObjectID PackageRep::parallelJob() const
{
    return const_cast<LinkObjectIDCollection&>(parallelJob_).first();
}

// Works out the state without changing state_. Values 0, 2 and 3 are returned as stored; another
// value, such as 1, is settled by the linked job. With state_ 1, a reader answer of 5 gives 3 and
// an answer of 4 gives 1. A missing job or a missing reader gives 3.
long PackageRep::currentState() const
{
    if (state_ == 0 || state_ == 2 || state_ == 3)
        return state_;
    try {
        // Fetched before the reader is checked, so an error other than OM_MSG_NO_OBJECT reaches
        // the caller even when no reader is set.
        ObjectID job = parallelJob();
        if (!jobStateReader())
            return 3;
        return jobStateReader()(job) == kFinishedJob ? 3 : 1;
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    return 3;
}

Package::Package(const std::string& name)
{
    // The added condition leaves out rows whose sequence ID is zero or negative. The index 1 here
    // and in bindTextCondition must match.
    QueryObjectID query(classTableName(kPackageType),
                        textCondition("Package_name_", 1, name) + " and NamedObject_ID_sequenceID_>0");
    bindTextCondition(query, 1, name);
    attach(kPackageType, NamedObject(query.objectID()));
}

Package::Package(long sequence)
{
    attach(kPackageType, NamedObject(findBySequence(kPackageType, sequence)));
}

Package::Package(const NamedObject& other)
{
    attach(kPackageType, other);
}

void Package::all(PackageList& out)
{
    ObjectIDList ids;
    allOfType(kPackageType, ids);
    appendHandles(ids, out);
}

void Package::preloadForList(const PackageList& packages)
{
    const ObjectIDList ids = idsOf(packages);
    ObjectIDList rows;
    omLoadLinks(ids, kPackageLinkedHost, &rows);
    omLoadLinks(ids, kPackageProducts, &rows);
    // Job IDs are not collected in rows, so the jobs themselves are not loaded: currentState needs
    // just the ID to hand to the reader.
    omLoadLinks(ids, kPackageParallelJob);
    omLoadObjects(rows);
}

std::string Package::name() const
{
    return repOf<PackageRep>(*this)->name_;
}
long Package::os() const
{
    return repOf<PackageRep>(*this)->OS_;
}
OMTime Package::creationDate() const
{
    return repOf<PackageRep>(*this)->creationDate_;
}
long Package::state() const
{
    return repOf<PackageRep>(*this)->state_;
}
long Package::currentState() const
{
    return repOf<PackageRep>(*this)->currentState();
}
long Package::progress() const
{
    return repOf<PackageRep>(*this)->progress_;
}
std::string Package::progressPhase() const
{
    return repOf<PackageRep>(*this)->progressPhase_;
}
std::string Package::progressProduct() const
{
    return repOf<PackageRep>(*this)->progressProduct_;
}
std::string Package::progressAction() const
{
    return repOf<PackageRep>(*this)->progressAction_;
}

void Package::products(ProductList& out) const
{
    ObjectIDList ids;
    repOf<PackageRep>(*this)->products_.load(ids);
    appendHandles(ids, out);
}

Host Package::linkedHost() const
{
    return Host(NamedObject(repOf<PackageRep>(*this)->linkedHost_.first()));
}

void Package::owningHosts(HostList& out) const
{
    ObjectIDList ids;
    LinkObjectIDCollection::queryLinks(objectID(), kManyOwnerLink, kHostPackages, ids, 1);
    appendHandles(ids, out);
}

void Package::setProgress(long progress)
{
    // The rep is looked up inside the lambda, so the edit applies to the rep in place when
    // changeAndMark runs it. The other setters follow the same pattern.
    changeAndMark(*this, [&] { repOf<PackageRep>(*this)->progress_ = progress; });
}

void Package::setProgressPhase(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<PackageRep>(*this)->progressPhase_ = text; });
}

void Package::setProgressProduct(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<PackageRep>(*this)->progressProduct_ = text; });
}

void Package::setProgressAction(const std::string& text)
{
    changeAndMark(*this, [&] { repOf<PackageRep>(*this)->progressAction_ = text; });
}

void Package::setState(long state)
{
    changeAndMark(*this, [&] { repOf<PackageRep>(*this)->state_ = static_cast<std::int32_t>(state); });
}
