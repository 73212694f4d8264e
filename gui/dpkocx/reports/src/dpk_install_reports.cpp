// The reports about installed software: updateInstallations, updateClients,
// updateRelease.
#include <algorithm>
#include <cstdlib>

#include "dpk_report_common.h"
#include "dpk_reports.h"
#include "om_config.h"
#include "om_descriptor.h"
#include "om_product.h"

namespace {

// Identity is the object ID, so two handles obtained by different routes count as the same object,
// and equal names alone do not.
bool sameObject(const NamedObject& a, const NamedObject& b)
{
    return a.objectID() == b.objectID();
}

template <typename H>
bool holds(const std::vector<H>& list, const H& object)
{
    return std::any_of(list.begin(), list.end(), [&](const H& h) { return sameObject(h, object); });
}

// A reported product {name label version size ...}; `os` is the product's
// OS code, the size is read before anything is made (258).
Product reportedProduct(const Words& p, long os)
{
    return Product::findOrCreate(p[0], p[1], p[2], os, productSizeFromText(p[3]));
}

// The products of each list element, split to at least `least` words.
bool splitProducts(Tcl_Interp* interp, const std::string& list, std::size_t least, const char* use,
                   std::vector<Words>& out)
{
    Words items;
    return omSplitList(interp, list.c_str(), 0, "a list of products", items) &&
        splitEach(interp, items, least, use, out);
}

// Maps the reported word to the stored media code; a word outside the three, or one in different
// case, gives 3.
long mediaType(const std::string& word)
{
    if (word == "CDROM")
        return 0;
    if (word == "Floppy")
        return 1;
    if (word == "Network")
        return 2;
    return 3;
}

}  // namespace

// Merges the report into the host's installations, which are matched by OS code alone. An empty
// list is no order to remove everything: it returns before the host is even looked up.
int updateInstallations(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words list;
    std::vector<Words> elements;
    std::vector<std::vector<Words>> products;
    if (!omCheckArgs(interp, argc, 3, 3, "updateInstallations hostName installationList") ||
        !omSplitList(interp, argv[2], 0, "a list of installations", list) ||
        !splitEach(interp, list, 4, "{OSName OSVersion corvanHome language ?products?}", elements))
        return TCL_ERROR;
    // An entry is appended for each element even without a product list, so that products[i] stays
    // aligned with elements[i].
    for (const Words& e : elements) {
        products.emplace_back();
        if (e.size() > 4 && !splitProducts(interp, e[4], 4, "{name label version size}", products.back()))
            return TCL_ERROR;
    }
    if (elements.empty())
        return TCL_OK;  // nothing is looked up or changed
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            for (const std::vector<Words>& ps : products)
                for (const Words& p : ps)
                    productSizeFromText(p[3]);  // every size checked before anything is made
            InstallationList current, reported;
            host.installations(current);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const Words& e = elements[i];
                long os = osTypeFromString(e[0]);
                Installation inst;
                // The first installation with this OS code is taken. Home, language and OS version
                // from the report are used only when an installation is created; a found one keeps
                // its own.
                for (const Installation& c : current)
                    if (c.os() == os) {
                        inst = c;
                        break;
                    }
                if (inst.isNull()) {
                    inst = Installation(0, new InstallationRep(nullptr, e[2], e[3], os, e[1]));
                    host.addInstallation(inst);
                }
                reported.push_back(inst);
                // The word count tells "no products reported" from "reported with none". With four
                // words the installation's products stay as they are; with an empty fifth word
                // `now` is empty and they are all removed.
                if (e.size() <= 4)
                    continue;
                ProductList had, now;
                inst.products(had);
                // These product lists carry no OS name, so each product takes the OS code of its
                // installation.
                for (const Words& p : products[i])
                    now.push_back(reportedProduct(p, os));
                // Only the difference is applied: with A and B installed and B and C reported, A
                // is removed, C is added and B is not touched.
                for (const Product& p : had)
                    if (!holds(now, p))
                        inst.removeProduct(p);
                for (const Product& p : now)
                    if (!holds(had, p))
                        inst.addProduct(p);
            }
            // Compares the installations that existed at the start with those matched or created
            // above, and drops the ones that the report did not mention.
            for (const Installation& c : current)
                if (!holds(reported, c))
                    host.removeInstallation(c);
        });
}

// Has two modes. "diff" applies single additions and removals to the existing client list; another
// mode word makes the reported list the complete new one, optionally followed by the products of
// its clients.
int updateClients(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words list, clientProducts;
    std::vector<Words> elements, entries;
    std::vector<std::vector<Words>> products;
    if (!omCheckArgs(interp, argc, 4, 5, "updateClients hostName mode clientList ?clientProductList?") ||
        !omSplitList(interp, argv[3], 0, "a list of clients", list))
        return TCL_ERROR;
    // The mode decides the shape of an element, two words or three, so it must be known before the
    // list is split.
    bool diff = std::string(argv[2]) == "diff";
    if (!splitEach(interp, list, diff ? 2 : 3, diff ? "{name operation}" : "{name OSName OSVersion}", elements))
        return TCL_ERROR;
    // In diff mode a fifth argument is accepted but neither split nor used, and `products` stays
    // empty.
    if (!diff && argc == 5) {
        if (!omSplitList(interp, argv[4], 0, "a list of client products", clientProducts) ||
            !splitEach(interp, clientProducts, 2, "{clientName productList}", entries))
            return TCL_ERROR;
        for (const Words& e : entries) {
            products.emplace_back();
            if (!splitProducts(interp, e[1], 5, "{name label version size OSName}", products.back()))
                return TCL_ERROR;
        }
    }
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            for (const std::vector<Words>& ps : products)
                for (const Words& p : ps)
                    productSizeFromText(p[3]);
            SharedCorvanClientList clients;
            host.sharedCorvanClients(clients);
            if (diff) {
                for (const Words& e : elements) {
                    // "A" appends a client with nothing but a name. Another operation word removes
                    // the first client of that name, and a name that is not in the list is passed
                    // over. The elements work in order on the same list, so a later one sees what
                    // earlier ones did.
                    if (e[1] == "A") {
                        SharedCorvanClient created(0L);
                        created.setName(e[0]);
                        clients.push_back(created);
                        continue;
                    }
                    auto it = std::find_if(clients.begin(), clients.end(),
                                           [&](const SharedCorvanClient& c) { return c.name() == e[0]; });
                    if (it != clients.end())
                        clients.erase(it);
                }
                host.setSharedCorvanClients(clients);
                return;
            }
            // Known clients are carried over as the same objects, and the reported OS and version
            // are not applied to them; those two words serve for clients created here. Clients
            // that the report does not name are left out of `fresh` and so drop off the host's
            // list.
            SharedCorvanClientList fresh;
            for (const Words& e : elements) {
                auto it = std::find_if(clients.begin(), clients.end(),
                                       [&](const SharedCorvanClient& c) { return c.name() == e[0]; });
                if (it != clients.end()) {
                    fresh.push_back(*it);
                    continue;
                }
                SharedCorvanClient created(0L);
                created.setName(e[0]);
                created.setOS(osTypeFromString(e[1]));
                created.setOSVersion(e[2]);
                fresh.push_back(created);
            }
            host.setSharedCorvanClients(fresh);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                auto it = std::find_if(fresh.begin(), fresh.end(),
                                       [&](const SharedCorvanClient& c) { return c.name() == entries[i][0]; });
                // An entry naming no client of the new list is skipped.
                if (it == fresh.end() || products[i].empty())
                    continue;
                // The installation is made with the client's own OS and version and with home and
                // language empty. setInstallations replaces what the client had, so when two
                // entries name the same client, the products of the later one remain.
                SharedCorvanClient client = *it;
                Installation inst(0, new InstallationRep(nullptr, "", "", client.os(), client.osver()));
                client.setInstallations({inst});
                for (const Words& p : products[i])
                    inst.addProduct(reportedProduct(p, osTypeFromString(p[4])));
            }
        });
}

// The word "invalid" in place of the release info marks the release with state 3 and leaves its
// other data alone. Otherwise the info is stored and the state becomes 2.
int updateRelease(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words info, description;
    std::vector<Words> products;
    if (!omCheckArgs(interp, argc, 3, 3, "updateRelease releaseNumber releaseInfo"))
        return TCL_ERROR;
    bool invalid = std::string(argv[2]) == "invalid";
    // The description may be empty or have at least two words. It is first split without a
    // minimum; if exactly one word comes out, the second split with a minimum of 2 is there to
    // fail and leave the usage text. So {} passes, {text} is refused and {text 12} passes.
    if (!invalid &&
        (!omSplitList(interp, argv[2], 3, "{descriptionInfo media productList}", info) ||
         !omSplitList(interp, info[0].c_str(), 0, "{description partNumber}", description) ||
         (!description.empty() && description.size() < 2 &&
          !omSplitList(interp, info[0].c_str(), 2, "{description partNumber}", description)) ||
         !splitProducts(interp, info[2], 5, "{name label version size OSName}", products)))
        return TCL_ERROR;
    long number = std::atol(argv[1]);
    return omReportFrame<Release>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return Release(number); },
        [&](Release& release) {
            if (invalid) {
                release.setState(3);
                return;
            }
            // Sizes are read ahead of the setters, so that a bad one fails the command before the
            // release is changed.
            for (const Words& p : products)
                productSizeFromText(p[3]);
            // Without a description the product file type is 1, and the stored description and
            // part number are kept.
            if (description.empty()) {
                release.setProdFileType(1);
            } else {
                release.setDescription(description[0]);
                release.setPartNumber(description[1]);
                release.setProdFileType(0);
            }
            release.setMediaType(mediaType(info[1]));
            for (const Words& p : products) {
                long os = osTypeFromString(p[4]);
                // A product whose OS name maps to code 0 is skipped without an error. Products are
                // added here and none are removed, so those the release already had stay.
                if (os != 0)
                    release.addProduct(reportedProduct(p, os));
            }
            // Set last, after the description, media type and products are in place.
            release.setState(2);
        });
}
