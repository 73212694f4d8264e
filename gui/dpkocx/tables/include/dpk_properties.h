// What the dialogs show of a product or a package, read from the object
// model: the two property dialogs' fields, the distribute dialog's hosts and
// the note dialogs' operation description. The readers run under the caller's object-model lock and pass its
// errors on (87 for an object that does not exist); the dialogs only show
// the texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dpk_list_table.h"

class PackageProductsCtlObj;

struct ProductProperties {
    std::string label;
    std::string os;  // the operating system's name
    std::string version;
    std::string size;  // in the size format of the product lists
    std::string title;  // string 146, " - ", the product's name
};

struct PackageProperties {
    std::string name;
    std::string created;  // empty when the package has no creation date
    std::string os;
    std::string host;  // the linked host; empty when it has none
    std::string title;  // string 28466, " - ", the package's name
    std::unique_ptr<ListTable> products;  // the package's products, built by the owner given
};

ProductProperties readProductProperties(long sequenceNumber);
// `productsOwner` builds the product table (and stays its owner in the list
// window that shows it).
PackageProperties readPackageProperties(long sequenceNumber, PackageProductsCtlObj& productsOwner);

std::string packageName(long sequenceNumber);
// The host name of the package's linked host; "" when it has none.
std::string linkedHostName(long sequenceNumber);
// The names of the hosts that hold the package.
std::vector<std::string> owningHostNames(long sequenceNumber);

// The description of the built-in operation with that built-in id (what
// the note dialogs show).
std::string operationDescription(long builtInId);
