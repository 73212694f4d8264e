// The package catalogue: releases, packages, products and file objects, and
// their JSON files.
#include "catlib.h"

#include "catlib_faults.h"
#include "catlib_io.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>

using nlohmann::json;

namespace {

// Keeps a release in memory as a tree of owned objects (packages, their products, their file
// objects) and moves it to and from JSON text. The release file lists just package names and
// operating systems, so a release's Restore yields packages without products until Restore runs on
// the package itself. Edits to products stay in memory until a Save rewrites the package's
// definition file, while AddPackage and DeletePackage write the release file at once. A Save
// writes what memory holds, so an existing file must be restored before it is changed. NewPackage
// wraps AddPackage with an undo that runs at scope end.
constexpr const char* kReleaseFormat = "gant-release 1";
constexpr const char* kPackageFormat = "gant-package 1";

// Compares bytes, not locale classes, so the bytes of a non-ASCII letter fail. An empty text
// passes, which is why callers test for empty themselves.
bool allOf(const std::string& text, const char* extra)
{
    return std::all_of(text.begin(), text.end(), [extra](char c) {
        // The std::string made from `extra` leaves out the terminator, so a NUL inside the text
        // matches nothing and is refused.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string(extra).find(c) != std::string::npos;
    });
}

// Characters (UTF-8 code points) of a valid text.
std::size_t characters(const std::string& text)
{
    // Counts the bytes that are not continuation bytes (10xxxxxx). "é" is C3 A9: C3 & C0 is C0 and
    // counts, A9 & C0 is 80 and does not, giving 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool hasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20; the
        // cast keeps non-ASCII text from being taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A field of a parsed file, with the catalogue's checks of its type.
template <typename T>
T field(const json& object, const char* name)
{
    // at() throws on a missing name and get() on a text where a number is needed or the reverse.
    // Both exceptions derive from json::exception, which the Restore functions turn into
    // kMalformed.
    return object.at(name).get<T>();
}

// kMalformed, noting the file that is.
int malformed(const std::string& path)
{
    // The read itself succeeded, so the path has to be noted here for GetErrorText to name the
    // right file.
    catlib::noteFailedFile(path);
    return catlib::kMalformed;
}

}  // namespace

// ---- CCorvanProduct ----

CCorvanProduct::CCorvanProduct(CCorvanPackage& package, std::string name)
    : package_(package), name_(std::move(name)) { }

int CCorvanProduct::ValidProductName(const std::string& name)
{
    // takeFault gives 0 unless a test armed this operation, so normally the branch is skipped. The
    // same opening stands in the operations below, ahead of any change, so an injected failure
    // leaves the object as it was.
    if (int fault = catlib::takeFault("ValidProductName")) {
        return fault;
    }
    // size() counts bytes, which equals characters here because allOf lets only ASCII through.
    return !name.empty() && name.size() <= 8 && allOf(name, "_-") ? catlib::kOk : catlib::kBadProductName;
}

int CCorvanProduct::ValidVersion(const std::string& version)
{
    if (int fault = catlib::takeFault("ValidVersion")) {
        return fault;
    }
    // "4.10-b2" passes; "4.1 b" fails on the space.
    return !version.empty() && version.size() <= 16 && allOf(version, "._-") ? catlib::kOk : catlib::kBadVersion;
}

int CCorvanProduct::ValidVolume(const std::string& volume)
{
    if (int fault = catlib::takeFault("ValidVolume")) {
        return fault;
    }
    // validText comes first because counting code points means something only for valid UTF-8. The
    // limit is in characters, so 32 two-byte letters, 64 bytes, still pass.
    return catlib::validText(volume) && !volume.empty() && characters(volume) <= 32 && !hasControl(volume)
        ? catlib::kOk
        : catlib::kBadVolume;
}

int CCorvanProduct::ValidLabel(const std::string& label)
{
    if (int fault = catlib::takeFault("ValidLabel")) {
        return fault;
    }
    // Unlike a volume, a label may be empty.
    return catlib::validText(label) && characters(label) <= 64 && !hasControl(label) ? catlib::kOk : catlib::kBadLabel;
}

// Shared body of the text setters. It checks the encoding alone; the length and character rules
// are in ValidVersion, ValidVolume and ValidLabel, which a caller runs separately.
int CCorvanProduct::setText(std::string& field, const std::string& value, const char* operation)
{
    if (int fault = catlib::takeFault(operation)) {
        return fault;
    }
    // Package Save hands these texts to dump(), which by default throws on invalid UTF-8, so a bad
    // text has to be stopped before it reaches a field.
    if (!catlib::validText(value)) {
        return catlib::kBadText;
    }
    field = value;
    return catlib::kOk;
}

int CCorvanProduct::SetProductNumber(long number)
{
    if (int fault = catlib::takeFault("SetProductNumber")) {
        return fault;
    }
    // Zero is accepted and is also the value of a new product.
    if (number < 0) {
        return catlib::kBadValue;
    }
    number_ = number;
    return catlib::kOk;
}

int CCorvanProduct::SetParent(const std::string& os)
{
    if (int fault = catlib::takeFault("SetParent")) {
        return fault;
    }
    // An empty name is refused too, so a parent once set can be changed to another system but not
    // cleared through this setter.
    if (CCorvanRelease::ValidOsName(os) != catlib::kOk) {
        return catlib::kBadOs;
    }
    parent_ = os;
    return catlib::kOk;
}

int CCorvanProduct::SetVersion(const std::string& version)
{
    // The last argument is the name under which a test arms a fault for this setter, so it must
    // match the member's name; the same holds for the setters that follow.
    return setText(version_, version, "SetVersion");
}
int CCorvanProduct::SetLabel(const std::string& label)
{
    return setText(label_, label, "SetLabel");
}
int CCorvanProduct::SetLocation(const std::string& location)
{
    return setText(location_, location, "SetLocation");
}
int CCorvanProduct::SetDescription(const std::string& description)
{
    return setText(description_, description, "SetDescription");
}
int CCorvanProduct::SetVolume(const std::string& volume)
{
    return setText(volume_, volume, "SetVolume");
}
int CCorvanProduct::SetThirdPartyProductPath(const std::string& path)
{
    return setText(tpProductPath_, path, "SetThirdPartyProductPath");
}
int CCorvanProduct::SetThirdPartyInstaller(const std::string& program)
{
    return setText(tpInstaller_, program, "SetThirdPartyInstaller");
}
int CCorvanProduct::SetThirdPartyResponseName(const std::string& name)
{
    return setText(tpResponseName_, name, "SetThirdPartyResponseName");
}
int CCorvanProduct::SetThirdPartyInsParameters(const std::string& parameters)
{
    return setText(tpInsParameters_, parameters, "SetThirdPartyInsParameters");
}
int CCorvanProduct::SetThirdPartyDeinstaller(const std::string& program)
{
    return setText(tpDeinstaller_, program, "SetThirdPartyDeinstaller");
}
int CCorvanProduct::SetThirdPartyDeinsParameters(const std::string& parameters)
{
    return setText(tpDeinsParameters_, parameters, "SetThirdPartyDeinsParameters");
}

namespace {
// Shared body of the 0/1 setters. It works on a reference to the caller's private field, so it
// needs no access to the class; a value such as 2 gives kBadValue and the field keeps its old
// value.
int setFlag(int& field, int value, const char* operation)
{
    if (int fault = catlib::takeFault(operation)) {
        return fault;
    }
    if (value != 0 && value != 1) {
        return catlib::kBadValue;
    }
    field = value;
    return catlib::kOk;
}
}  // namespace

int CCorvanProduct::SetSize(std::uint64_t size)
{
    if (int fault = catlib::takeFault("SetSize")) {
        return fault;
    }
    // The size is stored as given; it is not computed from, or compared with, the sizes of the
    // file objects.
    size_ = size;
    return catlib::kOk;
}
int CCorvanProduct::SetVisible(int visible)
{
    return setFlag(visible_, visible, "SetVisible");
}
int CCorvanProduct::SetSelected(int selected)
{
    return setFlag(selected_, selected, "SetSelected");
}
int CCorvanProduct::SetOpen(int open)
{
    return setFlag(open_, open, "SetOpen");
}
int CCorvanProduct::SetThirdParty(int thirdParty)
{
    return setFlag(thirdParty_, thirdParty, "SetThirdParty");
}

int CCorvanProduct::AddFileObject(const std::string& name, const std::string& destination, int kind)
{
    if (int fault = catlib::takeFault("AddFileObject")) {
        return fault;
    }
    if (!catlib::validText(name) || !catlib::validText(destination)) {
        return catlib::kBadText;
    }
    // Name and destination together identify a file object: "a.dll" may be added for two
    // destinations, but adding it again for the first is refused even with another kind.
    for (const auto& file : files_) {
        if (file->GetFileName() == name && file->GetDestination() == destination) {
            return catlib::kFileObjectExists;
        }
    }
    // The new object starts with size 0; the caller sets the size afterwards through
    // GetFileObject.
    files_.push_back(std::make_unique<CCorvanFile>(name, destination, kind));
    return catlib::kOk;
}

int CCorvanProduct::DeleteFileObject(const std::string& name, const std::string& destination, int)
{
    if (int fault = catlib::takeFault("DeleteFileObject")) {
        return fault;
    }
    auto it = std::find_if(files_.begin(), files_.end(), [&](const auto& file) {
        return file->GetFileName() == name && file->GetDestination() == destination;
    });
    if (it != files_.end()) {
        // Erasing destroys the object, so pointers to it from GetFileObject become invalid, and
        // later objects move down one index. A loop that deletes by index should run from the end.
        files_.erase(it);
    }
    return catlib::kOk;
}

std::string CCorvanProduct::FormMapFileName() const
{
    // With package directory "/r/P" and product "A" this gives "/r/P/A/A.map".
    return package_.PackageDirectory() + "/" + name_ + "/" + name_ + ".map";
}

CCorvanFile* CCorvanProduct::GetFileObject(int index)
{
    // The negative test must precede the cast below, where -1 would become a huge index. The
    // returned pointer stays owned by the product, and adding further file objects does not move
    // its target.
    if (index < 0 || index >= GetFilesCount()) {
        return nullptr;
    }
    return files_[static_cast<std::size_t>(index)].get();
}

int CCorvanProduct::Save()
{
    if (int fault = catlib::takeFault("Product::Save")) {
        return fault;
    }
    // The definition file holds the whole package, so saving one product also writes pending
    // changes of its siblings. A fault armed for "Package::Save" can therefore fire here too.
    return package_.Save();
}

// ---- CCorvanPackage ----

CCorvanPackage::CCorvanPackage(std::string releaseDirectory, std::string name, std::string os)
    : releaseDirectory_(std::move(releaseDirectory)), name_(std::move(name)), os_(std::move(os))
{ }

int CCorvanPackage::ValidPackageName(const std::string& name)
{
    if (int fault = catlib::takeFault("ValidPackageName")) {
        return fault;
    }
    // The name becomes a directory name, so a leading "." is refused, which rules out "." and
    // ".."; "/" is not in the allowed set. The empty test has to come before name[0].
    return !name.empty() && name.size() <= 30 && name[0] != '.' && allOf(name, "_-.") ? catlib::kOk
                                                                                      : catlib::kBadPackageName;
}

std::string CCorvanPackage::PackageDirectory() const
{
    // For a release in the root directory, plain joining would give "//P"; dropping the "/" gives
    // "/P".
    return (releaseDirectory_ == "/" ? std::string() : releaseDirectory_) + "/" + name_;
}

std::string CCorvanPackage::FormPRDName() const
{
    // Release directory "/r" and package "P" give "/r/P/prd/P.prd".
    return PackageDirectory() + "/prd/" + name_ + ".prd";
}

// Searches in the order of addition, which is also file order. The index holds only until a
// product is deleted or the package is restored.
int CCorvanPackage::FindProduct(const std::string& name) const
{
    for (std::size_t i = 0; i < products_.size(); ++i) {
        if (products_[i]->GetName() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CCorvanPackage::AddProduct(const std::string& name)
{
    if (int fault = catlib::takeFault("AddProduct")) {
        return fault;
    }
    if (int code = CCorvanProduct::ValidProductName(name)) {
        return code;
    }
    if (FindProduct(name) >= 0) {
        return catlib::kProductExists;
    }
    // The product keeps a reference to this package, which is why packages are not copyable and
    // are held by pointer. Nothing reaches the disk until Save.
    products_.push_back(std::make_unique<CCorvanProduct>(*this, name));
    return catlib::kOk;
}

// The package keeps ownership; the pointer is good until DeleteProduct takes the product or a
// successful Restore replaces the list.
CCorvanProduct* CCorvanPackage::GetProduct(const std::string& name)
{
    const int index = FindProduct(name);
    return index < 0 ? nullptr : products_[static_cast<std::size_t>(index)].get();
}

void CCorvanPackage::DeleteProduct(CCorvanProduct* product, int, int)
{
    // Compares addresses without dereferencing `product`, so null or another package's product
    // simply matches nothing. The definition file still lists a deleted product until the next
    // Save.
    auto it = std::find_if(products_.begin(), products_.end(), [&](const auto& p) { return p.get() == product; });
    if (it != products_.end()) {
        products_.erase(it);
    }
}

int CCorvanPackage::Save()
{
    if (int fault = catlib::takeFault("Package::Save")) {
        return fault;
    }
    json products = json::array();
    for (const auto& p : products_) {
        // An explicit array makes a product without file objects write [] rather than null.
        json files = json::array();
        for (const auto& f : p->files_) {
            // nlohmann/json turns a braced list of pairs that start with a string into an object.
            // These names must match the ones Restore reads, or the file comes back as malformed.
            files.push_back({{"name", f->GetFileName()},
                             {"destination", f->GetDestination()},
                             {"kind", f->GetKind()},
                             {"size", f->GetFileSize()}});
        }
        products.push_back({{"name", p->name_},
                            {"number", p->number_},
                            {"parent", p->parent_},
                            {"version", p->version_},
                            {"label", p->label_},
                            {"location", p->location_},
                            {"size", p->size_},
                            {"visible", p->visible_},
                            {"selected", p->selected_},
                            {"open", p->open_},
                            {"description", p->description_},
                            {"volume", p->volume_},
                            {"thirdParty", p->thirdParty_},
                            {"thirdPartyProductPath", p->tpProductPath_},
                            {"thirdPartyInstaller", p->tpInstaller_},
                            {"thirdPartyResponseName", p->tpResponseName_},
                            {"thirdPartyInsParameters", p->tpInsParameters_},
                            {"thirdPartyDeinstaller", p->tpDeinstaller_},
                            {"thirdPartyDeinsParameters", p->tpDeinsParameters_},
                            {"files", files}});
    }
    // Restore checks the format and the package name before it accepts the file.
    const json document = {{"format", kPackageFormat}, {"package", name_}, {"os", os_}, {"products", products}};
    // The library keeps object keys sorted by default, so unchanged content produces the same text
    // again.
    return catlib::writeWhole(FormPRDName(), document.dump(2) + "\n");
}

int CCorvanPackage::Restore()
{
    if (int fault = catlib::takeFault("Package::Restore")) {
        return fault;
    }
    std::string text;
    bool missing = false;
    if (!catlib::readWhole(FormPRDName(), text, missing)) {
        // A package just added has no definition file, which counts as empty, not as an error. A
        // file that exists but cannot be read leaves the products in memory untouched.
        if (missing) {
            products_.clear();
            return catlib::kOk;
        }
        return catlib::kUnreadable;
    }
    // Products are gathered in a local list, so a file that turns out malformed halfway leaves the
    // current products in place.
    std::vector<std::unique_ptr<CCorvanProduct>> products;
    try {
        const json document = json::parse(text);
        // The name test catches a definition file that belongs to another package. The operating
        // system is not read here: it comes from the release file through the constructor.
        if (field<std::string>(document, "format") != kPackageFormat ||
            field<std::string>(document, "package") != name_) {
            return malformed(FormPRDName());
        }
        for (const json& p : document.at("products")) {
            auto product = std::make_unique<CCorvanProduct>(*this, field<std::string>(p, "name"));
            // Fields are filled directly, by friendship, so faults armed for the setters are not
            // used up by a read.
            product->number_ = field<long>(p, "number");
            product->parent_ = field<std::string>(p, "parent");
            product->version_ = field<std::string>(p, "version");
            product->label_ = field<std::string>(p, "label");
            product->location_ = field<std::string>(p, "location");
            product->size_ = field<std::uint64_t>(p, "size");
            product->visible_ = field<int>(p, "visible");
            product->selected_ = field<int>(p, "selected");
            product->open_ = field<int>(p, "open");
            product->description_ = field<std::string>(p, "description");
            product->volume_ = field<std::string>(p, "volume");
            product->thirdParty_ = field<int>(p, "thirdParty");
            product->tpProductPath_ = field<std::string>(p, "thirdPartyProductPath");
            product->tpInstaller_ = field<std::string>(p, "thirdPartyInstaller");
            product->tpResponseName_ = field<std::string>(p, "thirdPartyResponseName");
            product->tpInsParameters_ = field<std::string>(p, "thirdPartyInsParameters");
            product->tpDeinstaller_ = field<std::string>(p, "thirdPartyDeinstaller");
            product->tpDeinsParameters_ = field<std::string>(p, "thirdPartyDeinsParameters");
            for (const json& f : p.at("files")) {
                auto file = std::make_unique<CCorvanFile>(field<std::string>(f, "name"),
                                                          field<std::string>(f, "destination"), field<int>(f, "kind"));
                file->SetFileSize(field<std::uint64_t>(f, "size"));
                product->files_.push_back(std::move(file));
            }
            products.push_back(std::move(product));
        }
    } catch (const json::exception&) {
        return malformed(FormPRDName());
    }
    // Destroys the previous products, so pointers obtained from GetProduct before this call are
    // invalid.
    products_ = std::move(products);
    return catlib::kOk;
}

// ---- CCorvanReleaseTable and CCorvanRelease ----

int CCorvanReleaseTable::FindPackage(const std::string& name) const
{
    for (std::size_t i = 0; i < packages_.size(); ++i) {
        if (packages_[i]->GetName() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CCorvanPackage* CCorvanReleaseTable::GetPackage(const std::string& name)
{
    const int index = FindPackage(name);
    return index < 0 ? nullptr : packages_[static_cast<std::size_t>(index)].get();
}

CCorvanRelease::CCorvanRelease(std::string path) : path_(std::move(path)) { }

std::string CCorvanRelease::ReleaseDirectory() const
{
    return catlib::directoryPart(path_);
}

int CCorvanRelease::ValidOsName(const std::string& os)
{
    // Exact, case-sensitive match: "LINUX" passes, "Linux" does not. This check has no fault point
    // of its own.
    static const char* const names[] = {"WIN", "OS2", "WIN_NT", "WIN_95", "NETWARE", "MAC", "POWERMAC", "LINUX"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return os == n; }) ? catlib::kOk
                                                                                                   : catlib::kBadOs;
}

int CCorvanRelease::Restore()
{
    if (int fault = catlib::takeFault("Release::Restore")) {
        return fault;
    }
    std::string text;
    bool missing = false;
    if (!catlib::readWhole(path_, text, missing)) {
        if (missing) {
            // The table is emptied but the code is not 0, so a caller that may start a new release
            // has to accept kNoReleaseFile as well as kOk.
            packages_.clear();
            return catlib::kNoReleaseFile;
        }
        return catlib::kUnreadable;
    }
    std::vector<std::unique_ptr<CCorvanPackage>> packages;
    try {
        const json document = json::parse(text);
        if (field<std::string>(document, "format") != kReleaseFormat) {
            return malformed(path_);
        }
        for (const json& p : document.at("packages")) {
            const auto name = field<std::string>(p, "name");
            // Names from the file become parts of paths, so they pass the same check as in
            // AddPackage; one bad name refuses the whole file.
            if (CCorvanPackage::ValidPackageName(name) != catlib::kOk) {
                return malformed(path_);
            }
            packages.push_back(std::make_unique<CCorvanPackage>(ReleaseDirectory(), name, field<std::string>(p, "os")));
        }
    } catch (const json::exception&) {
        return malformed(path_);
    }
    // Swapped in only after the whole file was read; the old packages and their products are
    // destroyed here.
    packages_ = std::move(packages);
    return catlib::kOk;
}

int CCorvanRelease::Save()
{
    if (int fault = catlib::takeFault("Release::Save")) {
        return fault;
    }
    json packages = json::array();
    for (const auto& p : packages_) {
        // Products are not written here; they go to disk through the package's own Save.
        packages.push_back({{"name", p->GetName()}, {"os", p->GetProperOS()}});
    }
    const json document = {{"format", kReleaseFormat}, {"packages", packages}};
    return catlib::writeWhole(path_, document.dump(2) + "\n");
}

int CCorvanRelease::DeletePackage(const std::string& name)
{
    const int index = FindPackage(name);
    if (index < 0) {
        return catlib::kNoPackage;
    }
    // The package leaves the table before Save so that the file is written without it, but is held
    // here in case the write fails. Deleting B from A, B, C saves A, C; on failure B goes back at
    // index 1 and the order is as before. On success it is destroyed on return, with its products.
    auto package = std::move(packages_[static_cast<std::size_t>(index)]);
    packages_.erase(packages_.begin() + index);
    if (int code = Save()) {
        packages_.insert(packages_.begin() + index, std::move(package));
        return code;
    }
    return catlib::kOk;
}

int CCorvanRelease::AddPackage(const std::string& name, const std::string& os)
{
    if (int fault = catlib::takeFault("AddPackage")) {
        return fault;
    }
    if (int code = CCorvanPackage::ValidPackageName(name)) {
        return code;
    }
    if (int code = ValidOsName(os)) {
        return code;
    }
    if (FindPackage(name) >= 0) {
        return catlib::kPackageExists;
    }
    auto package = std::make_unique<CCorvanPackage>(ReleaseDirectory(), name, os);
    std::error_code error;
    // Makes the release directory too when it is missing, and an existing directory is no error.
    // It runs before the release file lists the package, so a failure here changes neither table
    // nor file.
    std::filesystem::create_directories(package->PackageDirectory(), error);
    if (error) {
        return catlib::kUnwritable;
    }
    packages_.push_back(std::move(package));
    if (int code = Save()) {
        // The new package is still the last entry, so pop_back brings the table back in line with
        // the unchanged file.
        packages_.pop_back();
        return code;
    }
    return catlib::kOk;
}

std::string CCorvanRelease::GetErrorString(int code)
{
    // Built once, on the first call. A new code needs an entry here, or its text falls back to the
    // numbered form below.
    static const std::map<int, std::string> texts = {
        {catlib::kOk, "No error"},
        {catlib::kBadPackageName,
         "Invalid package name: 1 to 30 letters, digits, \"_\", \"-\" or \".\", not starting with \".\""},
        {catlib::kBadProductName, "Invalid product name: 1 to 8 letters, digits, \"_\" or \"-\""},
        {catlib::kBadVersion, "Invalid version: 1 to 16 letters, digits, \".\", \"_\" or \"-\""},
        {catlib::kBadVolume, "Invalid volume: 1 to 32 characters without control characters"},
        {catlib::kBadLabel, "Invalid label: at most 64 characters without control characters"},
        {catlib::kPackageExists, "The release already has this package"},
        {catlib::kProductExists, "The package already has this product"},
        {catlib::kUnreadable, "A catalogue file cannot be read"},
        {catlib::kUnwritable, "A catalogue file cannot be written"},
        {catlib::kMalformed, "A catalogue file is not in the catalogue's format"},
        {catlib::kBadOs, "Unknown operating-system name"},
        {catlib::kNoReleaseFile, "The release has no release file yet"},
        {catlib::kFileObjectExists, "The product already has this file object"},
        {catlib::kBadText, "A text is not valid UTF-8 or holds a NUL character"},
        {catlib::kBadValue, "A value is out of range"},
        {catlib::kNoProduct, "The product-definition file does not hold the product"},
        {catlib::kScriptUnwritable, "An install script cannot be written"},
        {catlib::kNotThirdParty, "The product is not a third-party product"},
        {catlib::kNoPackage, "The release has no such package"},
        {catlib::kReleaseBusy, "The release is in use by another import or properties edit"},
    };
    auto it = texts.find(code);
    // An unknown code such as 7 gives "Catalogue error 7".
    return it != texts.end() ? it->second : "Catalogue error " + std::to_string(code);
}

std::string CCorvanRelease::GetErrorText(int code)
{
    // The script code belongs here because the script generator shares the catalogue's file
    // helpers, which note the path. Call this soon after the failure, since a later failed read or
    // write replaces the noted path.
    const bool aboutAFile = code == catlib::kUnreadable || code == catlib::kUnwritable || code == catlib::kMalformed ||
        code == catlib::kScriptUnwritable;
    if (aboutAFile && !catlib::failedFile().empty()) {
        return GetErrorString(code) + ": " + catlib::failedFile();
    }
    return GetErrorString(code);
}

namespace catlib {

int NewPackage::Add(const std::string& name, const std::string& os)
{
    std::error_code error;
    // A throwaway package used to form the paths; it never enters the release.
    const CCorvanPackage made(release_.ReleaseDirectory(), name, os);
    const std::string directory = made.PackageDirectory();
    // The four checks must precede AddPackage, which creates the directories and the release file;
    // afterwards they could not tell new from old.
    const bool definitionThere = std::filesystem::exists(made.FormPRDName(), error);
    const bool releaseThere = std::filesystem::exists(release_.ReleaseDirectory(), error);
    const bool fileThere = std::filesystem::exists(release_.GetPath(), error);
    const bool directoryThere = std::filesystem::exists(directory, error);
    const int code = release_.AddPackage(name, os);
    if (code == kOk) {
        // Set only on success, so a refused Add, for example of a package already there, leaves
        // the destructor nothing to undo. There is room for one name, so one object tracks one
        // package.
        added_ = name;
        madeDirectory_ = !directoryThere;
        madeDefinition_ = !definitionThere;
        madeFile_ = !fileThere;
        madeRelease_ = !releaseThere;
    }
    return code;
}

NewPackage::~NewPackage()
{
    if (added_.empty()) {
        return;
    }
    // Looked up again by name because a Restore since Add would have replaced the package object.
    // The release must outlive this object.
    CCorvanPackage* package = release_.GetPackage(added_);
    // Both paths are copied now because DeletePackage below destroys the package.
    const std::string directory = package != nullptr ? package->PackageDirectory() : std::string();
    const std::string definition = package != nullptr ? package->FormPRDName() : std::string();
    // The error_code forms report failure without throwing, which matters in a destructor, where
    // an escaping exception would end the program.
    std::error_code error;
    // When the file is new and this is the sole package, the file goes entirely instead of staying
    // with an empty list. If other packages remain or the file was there before, DeletePackage
    // rewrites it without this one.
    if (madeFile_ && release_.GetPackageCount() == 1 && package != nullptr) {
        std::filesystem::remove(release_.GetPath(), error);
    } else if (package != nullptr) {
        release_.DeletePackage(added_);
    }
    if (madeDirectory_ && !directory.empty()) {
        // Recursive removal fits only here: the directory did not exist before Add, so its
        // contents came later. A directory that was already there takes the other branch and loses
        // at most the definition file and an empty "prd".
        std::filesystem::remove_all(directory, error);
    } else if (madeDefinition_ && !definition.empty()) {
        std::filesystem::remove(definition, error);
        std::filesystem::remove(catlib::directoryPart(definition), error);  // only when empty
    }
    // Must come last: the release directory can be empty only once the package directory and the
    // release file are gone.
    if (madeRelease_) {
        std::filesystem::remove(release_.ReleaseDirectory(), error);  // only when empty
    }
}

}  // namespace catlib
