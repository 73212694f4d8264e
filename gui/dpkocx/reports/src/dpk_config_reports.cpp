// The reports about a host's configuration: con_setIsSharedCorvanServer,
// con_setVersion, con_setConflictResolution, con_setAllConfigurations.
#include <cstdlib>
#include <map>

#include "dpk_report_common.h"
#include "dpk_reports.h"
#include "om_config.h"
#include "om_descriptor.h"
#include "om_product.h"

namespace {

// The host's configuration, made and linked when it has none.
HostConfiguration configurationOf(Host& host)
{
    // A host without a configuration is announced by an OM_MSG_NO_OBJECT message, which is the
    // expected case here. Other messages are thrown on, so that the command frame fails the report
    // instead of hiding the trouble behind a new configuration.
    try {
        return host.configuration();
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
    }
    // Linked to the host before it is handed back, so callers can set values at once and need no
    // linking step of their own.
    HostConfiguration created(0L);
    host.setConfiguration(created);
    return created;
}

const char* const kResolutionUse = "{administratorWord mandatoryWord sharingWord}";

}  // namespace

// A nonzero number makes sure that the host has a configuration, keeping one that exists; zero
// removes the host's configurations. The number is read with atoi, so a word such as "yes" counts
// as 0 and takes the removing branch.
int con_setIsSharedCorvanServer(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "con_setIsSharedCorvanServer hostName number"))
        return TCL_ERROR;
    long number = std::atoi(argv[2]);
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            if (number != 0)
                configurationOf(host);
            else
                host.removeConfigurations();
            // The number is stored as reported, not reduced to 0 or 1: "2" stores 2.
            host.setIsSKServer(number);
        });
}

int con_setVersion(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (!omCheckArgs(interp, argc, 3, 3, "con_setVersion hostName version"))
        return TCL_ERROR;
    // A version reported for a host without a configuration creates one first; if the command then
    // fails, the frame undoes that creation together with the rest.
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) { configurationOf(host).setVersion(argv[2]); });
}

int con_setConflictResolution(Tcl_Interp* interp, int argc, const char* argv[])
{
    Words w;
    // The argument count must be tested first, since argv[2] exists only after that. The split
    // asks for three words, which is what lets the handler below index w[0] to w[2].
    if (!omCheckArgs(interp, argc, 3, 3, "con_setConflictResolution hostName {administrator mandatory sharing}") ||
        !omSplitList(interp, argv[2], 3, kResolutionUse, w))
        return TCL_ERROR;
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) { configurationOf(host).setSKSetting(ConflictResolution::parse(w[0], w[1], w[2])); });
}

int con_setAllConfigurations(Tcl_Interp* interp, int argc, const char* argv[])
{
    // One configuration of the report, already taken apart: `fields` is the whole five-word
    // element, and its words 2, 3 and 4 are split again into the other members.
    struct Reported {
        Words fields;
        Words resolution;
        std::vector<Words> products;
        Words clients;
    };
    Words list;
    std::vector<Words> elements;
    std::vector<Reported> reported;
    if (!omCheckArgs(interp, argc, 3, 3, "con_setAllConfigurations hostName configurationList") ||
        !omSplitList(interp, argv[2], 0, "a list of configurations", list) ||
        !splitEach(interp, list, 5, "{name OSName resolution products clients}", elements))
        return TCL_ERROR;
    // The inner lists are split before the frame is entered, so a malformed product list in the
    // last configuration still returns TCL_ERROR with the earlier configurations untouched.
    for (const Words& e : elements) {
        Reported r;
        Words items;
        r.fields = e;
        if (!omSplitList(interp, e[2].c_str(), 3, kResolutionUse, r.resolution) ||
            !omSplitList(interp, e[3].c_str(), 0, "a list of products", items) ||
            !splitEach(interp, items, 5, "{name label version size OSName}", r.products) ||
            !omSplitList(interp, e[4].c_str(), 0, "a list of client names", r.clients))
            return TCL_ERROR;
        reported.push_back(std::move(r));
    }
    return omReportFrame<Host>(
        interp, __FILE__, __LINE__, OMMissing::Ignore, [&] { return hostNamed(argv[1]); },
        [&](Host& host) {
            // The sizes are read here for their failure alone and the results dropped. A size that
            // cannot be read must stop the command before a configuration is made or the old set
            // is emptied.
            for (const Reported& r : reported)
                for (const Words& p : r.products)
                    productSizeFromText(p[3]);
            HostConfiguration configuration = configurationOf(host);
            SharedCorvanClientList clients;
            host.sharedCorvanClients(clients);
            // Each name resolved once per command; a name the host lacks
            // resolves to a null handle and is left out.
            std::map<std::string, SharedCorvanClient> clientsByName;
            // The report replaces the shared configurations: an identical
            // report leaves the same set, not twice as many.
            configuration.setSharedCorvanConfigurations({});
            for (const Reported& r : reported) {
                SharedCorvanConfiguration shared(0, r.fields[0], osTypeFromString(r.fields[1]));
                // Attached to the configuration first and filled afterwards; the setters below
                // work through the same handle.
                configuration.addSharedCorvanConfiguration(shared);
                shared.setSKSetting(ConflictResolution::parse(r.resolution[0], r.resolution[1], r.resolution[2]));
                ProductList products;
                for (const Words& p : r.products)
                    products.push_back(
                        Product::findOrCreate(p[0], p[1], p[2], osTypeFromString(p[4]), productSizeFromText(p[3])));
                shared.setProducts(products);
                SharedCorvanClientList named;
                for (const std::string& name : r.clients) {
                    // A null client is remembered as well, so an unknown name costs one search. If
                    // two configurations both name "c1", the second takes the handle found for the
                    // first and does not walk the client list again.
                    auto found = clientsByName.find(name);
                    if (found == clientsByName.end()) {
                        SharedCorvanClient client;
                        for (const SharedCorvanClient& c : clients)
                            if (c.name() == name) {
                                client = c;
                                break;
                            }
                        found = clientsByName.emplace(name, client).first;
                    }
                    if (!found->second.isNull())
                        named.push_back(found->second);
                }
                shared.setSharedCorvanClients(named);
            }
        });
}
