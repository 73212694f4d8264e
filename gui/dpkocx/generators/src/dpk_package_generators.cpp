// The generators of the package operations: create package (101),
// distribute package (12), delete package (13), install package (5) and
// deinstall products (6).
#include "dpk_generators.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "om_descriptor.h"
#include "om_host.h"
#include "om_message.h"
#include "om_msgids.h"
#include "om_nls.h"
#include "om_package.h"
#include "om_parameter.h"
#include "om_product.h"
#include "om_script.h"
#include "om_settings.h"

namespace {

// Appends message `id` (with its arguments) about `subject`.
template <class... Args>
void addMessage(ObjectMessageList& messages, const NamedObject& subject, long id, const Args&... args)
{
    messages.push_back(ObjectMessage(subject, omMessage(id, args...)));
}

// The package the lookup finds, or a null handle when the object model
// answers that it does not exist (87); every other message leaves.
template <class Key>
Package findPackage(const Key& key)
{
    // The key may be a number or a name; the handle's constructor does the lookup and throws when
    // nothing is found. Callers test isNull() and add their own message, as only they know the
    // statement.
    try {
        return Package(key);
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
        return Package();
    }
}

std::string stringValue(const ActualParameterMap& parameters, long nameID)
{
    return StringParameter(parameters.value(nlsString(nameID))).value();
}

// The text of the response file `name`, or false after adding its message
// about `statement`: 292 when it is larger than the setting "response file
// limit" (bytes), else 242 when it is missing, no regular file or
// unreadable.
bool readResponseFile(const ParallelStatement& statement, const std::string& name, std::string& text,
                      ObjectMessageList& messages)
{
    std::error_code error;
    std::filesystem::path path(name);
    // The overloads taking an error_code report failures through their result instead of throwing,
    // so a missing file ends in the message below.
    if (!std::filesystem::is_regular_file(path, error)) {
        addMessage(messages, statement, OM_MSG_FILE_UNREADABLE, name);
        return false;
    }
    // Checked separately, because the file can vanish or become unreadable after the test above.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        addMessage(messages, statement, OM_MSG_FILE_UNREADABLE, name);
        return false;
    }
    const long limit = numberSetting("response file limit", kResponseFileLimit);
    // The size is compared before anything is read, so an oversized file is never loaded. A file
    // of exactly the limit passes: with 1000, 1000 bytes are accepted and 1001 refused. A negative
    // setting counts as 0, which admits only an empty file.
    if (size > static_cast<std::uintmax_t>(limit < 0 ? 0 : limit)) {
        addMessage(messages, statement, OM_MSG_RESPONSE_FILE_TOO_LARGE, name, std::to_string(size),
                   std::to_string(limit < 0 ? 0 : limit));
        return false;
    }
    // Binary mode keeps the bytes as they are, line ends included.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    // Only the input stream is tested. Inserting an empty buffer sets the fail bit of content, not
    // of in, so an empty file is accepted and gives an empty text.
    if (!in || in.bad()) {
        addMessage(messages, statement, OM_MSG_FILE_UNREADABLE, name);
        return false;
    }
    // text is assigned only on success; after a false return it keeps its former value.
    text = content.str();
    return true;
}

}  // namespace

// Writes a script that groups the package's products by the release on the linked host that
// contains them, then passes the groups to createPackageOperation. A missing package, host or
// release adds a message and returns an empty text.
std::string generateCreatePackageTcl(const ParallelStatement& statement, const ParallelOperation&,
                                     const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    long number = NumberParameter(parameters.value(nlsString(219))).value();
    Package package = findPackage(number);
    if (package.isNull()) {
        addMessage(messages, statement, OM_MSG_NO_PACKAGE, number);
        return "";
    }
    Host host;
    try {
        host = package.linkedHost();
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
        addMessage(messages, statement, OM_MSG_PACKAGE_WITHOUT_HOST, package.name());
        return "";
    }
    ProductList products;
    package.products(products);
    ReleaseList releases;
    host.releases(releases);
    // The releases' products by identity only: their rows are not needed.
    std::vector<ObjectIDList> releaseProducts(releases.size());
    // Called for the whole list before the loop asks each release for its own IDs.
    // releaseProducts[i] belongs to releases[i], so neither list may be reordered afterwards.
    Release::preloadProductIDs(releases);
    for (std::size_t i = 0; i < releases.size(); ++i)
        releases[i].productIDs(releaseProducts[i]);

    // The sequence number names the package's context as well: number 42 gives "packages/42".
    long sequence = package.objectID().sequenceID_;
    std::ostringstream out;
    out << tclSetLine("packageName", package.name()) << "set os " << static_cast<OSType>(package.os()) << "\n"
        << "set context packages/" << sequence << "\n";
    for (const Product& product : products) {
        std::size_t r = 0;
        // The first release that contains the product wins; r reaches releases.size() when none
        // does.
        while (r < releases.size() && !releaseProducts[r].contains(product.objectID()))
            ++r;
        if (r == releases.size()) {
            addMessage(messages, statement, OM_MSG_PRODUCT_WITHOUT_RELEASE, product.productName(), host.hostName());
            // The text collected so far in out is dropped, so a package is never described with
            // only part of its products.
            return "";
        }
        const Release& release = releases[r];
        // The key is a Tcl list of sequence number, location and a third element, which is {} or
        // the description with the part number. Products of the same release produce the same key,
        // so lappend gathers them: two products in one release give one array entry with two
        // elements.
        out << "set key [list " << release.objectID().sequenceID_ << " " << tclListElement(release.location());
        if (release.prodFileType() != 0)
            out << " {}";
        else
            out << " {" << tclListElement(release.description()) << " " << tclListElement(release.partNumber()) << "}";
        out << "]\n"
            << "lappend releaseProducts($key) [list " << tclListElement(product.productName()) << " "
            << tclListElement(product.version()) << "]\n";
    }
    // releaseProducts is passed by name, without $, because a Tcl array cannot be passed as a
    // value.
    out << "createPackageOperation $packageName $os $context releaseProducts " << sequence << "\n";
    return out.str();
}

// Resolves the package and the host by name before writing anything, so the command carries the
// package's sequence number and the host's two addresses. Either one missing adds a message and
// gives an empty text.
std::string generateDistributePackageTcl(const ParallelStatement& statement, const ParallelOperation&,
                                         const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::string packageName = stringValue(parameters, 150);
    Package package = findPackage(packageName);
    if (package.isNull()) {
        addMessage(messages, statement, OM_MSG_NO_PACKAGE, packageName);
        return "";
    }
    Host host;
    try {
        host = Host(stringValue(parameters, 152));
    } catch (const OMMessage& m) {
        if (m.id() != OM_MSG_NO_OBJECT)
            throw;
        addMessage(messages, statement, OM_MSG_NO_JOB_HOST);
        return "";
    }
    std::ostringstream out;
    out << "distributePackage " << tclListElement(package.name()) << " " << package.objectID().sequenceID_ << " "
        << tclListElement(host.RPCAddress()) << " " << tclListElement(host.FTPAddress()) << "\n";
    return out.str();
}

std::string generateDeletePackageTcl(const ParallelStatement& statement, const ParallelOperation&,
                                     const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    std::string name = stringValue(parameters, 156);
    Package package = findPackage(name);
    if (package.isNull()) {
        addMessage(messages, statement, OM_MSG_NO_PACKAGE, name);
        return "";
    }
    // The name goes through a variable and the number is written directly; the number comes from
    // the package just found, so the lookup is needed for more than the check.
    return tclSetLine("package", name) + "deletePackageOperation $package " +
        std::to_string(package.objectID().sequenceID_) + "\n";
}

std::string generateInstallPackageTcl(const ParallelStatement& statement, const ParallelOperation&,
                                      const ActualParameterMap& parameters, ObjectMessageList& messages)
{
    // The parameter itself is kept, not just its text, because the message about the package's
    // state is attached to it rather than to the statement.
    ActualParameter nameParameter = parameters.value(nlsString(29));
    std::string name = StringParameter(nameParameter).value();
    Package package = findPackage(name);
    if (package.isNull()) {
        addMessage(messages, statement, OM_MSG_NO_PACKAGE, name);
        return "";
    }
    // A state other than 2 is reported, but the text is still generated.
    if (package.currentState() != 2)
        addMessage(messages, nameParameter, OM_MSG_PACKAGE_NOT_SAVED);
    int flag = stringValue(parameters, 200) == nlsString(203) ? 1 : 0;
    std::string responses;
    const ActualParameterList& responseFiles = parameters.find(nlsString(222));
    // The response file is optional, and without it responses stays empty. Only the first value is
    // used, and a file that cannot be read ends the generation.
    if (!responseFiles.empty()) {
        std::string file = StringParameter(responseFiles.front()).value();
        if (!readResponseFile(statement, file, responses, messages))
            return "";
    }
    // The contents travel in a variable, since Tcl does not split a substituted value into words;
    // blanks and line ends in the file therefore stay within one argument.
    return tclSetLine("responses", responses) + tclSetLine("packageName", package.name()) +
        "installPackageOperation $packageName {} " + std::to_string(flag) + " $responses\n";
}

std::string generateDeinstallProductsTcl(const ParallelStatement&, const ParallelOperation& operation,
                                         const ActualParameterMap& parameters, ObjectMessageList&)
{
    std::ostringstream out;
    out << "set prodList {}\n";
    // contains() gives null when no products were named; the command is then still written, with
    // an empty prodList.
    const ActualParameterList* products = parameters.contains(operation.formalParameter(nlsString(31)));
    if (products)
        for (const ActualParameter& parameter : *products)
            out << "lappend prodList " << Product(ObjectParameter(parameter).object()) << "\n";
    out << "deinstallProductsOperation {} $prodList\n";
    return out.str();
}
