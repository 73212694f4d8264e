// The property dialogs' reading of the object model (see dpk_properties.h).
#include "dpk_properties.h"

#include "dpk_ctlobj.h"
#include "om_builtin.h"
#include "om_host.h"
#include "om_message.h"
#include "om_package.h"
#include "om_product.h"

namespace {

// Reads packages, products, hosts and operations of the object model by number and returns plain
// values that dialogs can show. Each reader builds its own model object from the number, and an
// OMMessage raised on the way reaches the caller. The exception is message 87 from the linked host
// lookup, which becomes an empty name.
std::string linkedHostName(const Package& package)
{
    try {
        return package.linkedHost().hostName();
    } catch (const OMMessage& m) {
        if (m.id() != 87)
            throw;
        return "";  // a package without a linked host: no host
    }
}

}  // namespace

ProductProperties readProductProperties(long sequenceNumber)
{
    const Product product(sequenceNumber);
    ProductProperties p;
    p.label = product.interfaceLabel();
    p.os = loadOsName(product.os());
    p.version = product.version();
    // Text 61295 is the number format: with "%lu KB" a size of 400 reads "400 KB".
    p.size = formatNumber(viewText(61295), product.productSize());
    p.title = viewText(146) + " - " + product.productName();
    return p;
}

PackageProperties readPackageProperties(long sequenceNumber, PackageProductsCtlObj& productsOwner)
{
    const Package package(sequenceNumber);
    PackageProperties p;
    // The package's number followed by the end marker is the context from which the owner builds
    // the table of this package's products.
    const long context[] = {sequenceNumber, kContextEnd};
    p.products = productsOwner.buildTable(context);
    p.name = package.name();
    const OMTime date = package.creationDate();
    // An invalid date leaves the created text empty.
    if (date.isValid())
        p.created = formatDateTime(date.value);
    p.os = loadOsName(package.os());
    p.host = linkedHostName(package);
    p.title = viewText(28466) + " - " + package.name();
    return p;
}

std::string packageName(long sequenceNumber)
{
    return Package(sequenceNumber).name();
}

std::string linkedHostName(long sequenceNumber)
{
    // The Package is built before the helper's try block is entered, so message 87 for a missing
    // package still reaches the caller and is not taken for a missing linked host.
    return linkedHostName(Package(sequenceNumber));
}

std::vector<std::string> owningHostNames(long sequenceNumber)
{
    HostList hosts;
    Package(sequenceNumber).owningHosts(hosts);
    std::vector<std::string> names;
    names.reserve(hosts.size());
    for (const Host& host : hosts)
        names.push_back(host.hostName());
    return names;
}

std::string operationDescription(long builtInId)
{
    return BuiltInOperation(builtInId).description();
}
