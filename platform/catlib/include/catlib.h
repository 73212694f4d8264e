// CATLIB, the package catalogue: releases, their packages, the products in a
// package and each product's file objects, kept as UTF-8 JSON files on disk.
//
// Layout: a release directory holds the release file "gant.rel" (its packages
// and their operating systems) and one directory per package; a package's
// product-definition file is `<release>/<package>/prd/<package>.prd` (its
// products, their fields and file objects); a product's own files lie in
// `<release>/<package>/<product>/`, its map file there as `<product>.map`.
// Every file is written whole through a temporary file renamed into place.
// The formats are in README.md.
//
// Operations answer a code (catlib_codes.h; 0 success), whose text
// CCorvanRelease::GetErrorString gives. Not thread-safe: one thread uses a
// release and what it owns.
#pragma once

#include "catlib_codes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCorvanPackage;

// One file object of a product: a file name (empty for the product's
// directory entry), the destination directory it is installed into (a text
// with variable references that the installer expands) and its size.
class CCorvanFile {
public:
    CCorvanFile(std::string name, std::string destination, int kind)
        : name_(std::move(name)), destination_(std::move(destination)), kind_(kind)
    { }
    const std::string& GetFileName() const { return name_; }
    const std::string& GetDestination() const { return destination_; }
    int GetKind() const { return kind_; }
    std::uint64_t GetFileSize() const { return size_; }
    void SetFileSize(std::uint64_t size) { size_ = size; }

private:
    std::string name_;
    std::string destination_;
    int kind_;
    std::uint64_t size_ = 0;
};

// A product of a package. The validations and setters are virtual: the
// catalogue's own product answers them. A setter refuses a text that is not
// UTF-8 (kBadText) and changes nothing then.
class CCorvanProduct {
public:
    CCorvanProduct(CCorvanPackage& package, std::string name);
    virtual ~CCorvanProduct() = default;
    CCorvanProduct(const CCorvanProduct&) = delete;
    CCorvanProduct& operator=(const CCorvanProduct&) = delete;

    // 0 for 1 to 8 ASCII letters, digits, "_" or "-", else kBadProductName.
    static int ValidProductName(const std::string& name);
    virtual int ValidVersion(const std::string& version);
    virtual int ValidVolume(const std::string& volume);
    virtual int ValidLabel(const std::string& label);

    virtual int SetProductNumber(long number);
    virtual int SetParent(const std::string& os);
    virtual int SetVersion(const std::string& version);
    virtual int SetLabel(const std::string& label);
    virtual int SetLocation(const std::string& location);
    virtual int SetSize(std::uint64_t size);
    virtual int SetVisible(int visible);
    virtual int SetSelected(int selected);
    virtual int SetOpen(int open);
    virtual int SetDescription(const std::string& description);
    virtual int SetVolume(const std::string& volume);
    virtual int SetThirdPartyProductPath(const std::string& path);
    virtual int SetThirdPartyInstaller(const std::string& program);
    virtual int SetThirdPartyResponseName(const std::string& name);
    virtual int SetThirdPartyInsParameters(const std::string& parameters);
    virtual int SetThirdPartyDeinstaller(const std::string& program);
    virtual int SetThirdPartyDeinsParameters(const std::string& parameters);
    virtual int SetThirdParty(int thirdParty);

    // Adds a file object at the end; kFileObjectExists when one of the same
    // name and destination is there.
    virtual int AddFileObject(const std::string& name, const std::string& destination, int kind);
    // Removes the file object of that name and destination (none: nothing).
    virtual int DeleteFileObject(const std::string& name, const std::string& destination, int removeKind);

    const std::string& GetName() const { return name_; }
    long GetProductNumber() const { return number_; }
    const std::string& GetParent() const { return parent_; }
    const std::string& GetVersion() const { return version_; }
    const std::string& GetLabel() const { return label_; }
    const std::string& GetLocation() const { return location_; }
    std::uint64_t GetSize() const { return size_; }
    int GetVisible() const { return visible_; }
    int GetSelected() const { return selected_; }
    int GetOpen() const { return open_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetVolume() const { return volume_; }
    const std::string& GetThirdPartyProductPath() const { return tpProductPath_; }
    const std::string& GetThirdPartyInstaller() const { return tpInstaller_; }
    const std::string& GetThirdPartyResponseName() const { return tpResponseName_; }
    const std::string& GetThirdPartyInsParameters() const { return tpInsParameters_; }
    const std::string& GetThirdPartyDeinstaller() const { return tpDeinstaller_; }
    const std::string& GetThirdPartyDeinsParameters() const { return tpDeinsParameters_; }
    int GetThirdParty() const { return thirdParty_; }

    // `<package directory>/<product>/<product>.map`.
    std::string FormMapFileName() const;
    int GetFilesCount() const { return static_cast<int>(files_.size()); }
    // The file object at `index` (from 0), or null.
    CCorvanFile* GetFileObject(int index);

    // Writes the product: its package's product-definition file.
    virtual int Save();

    CCorvanPackage& Package() { return package_; }

private:
    friend class CCorvanPackage;
    int setText(std::string& field, const std::string& value, const char* operation);

    CCorvanPackage& package_;
    std::string name_;
    long number_ = 0;
    std::string parent_, version_, label_, location_, description_, volume_;
    std::uint64_t size_ = 0;
    int visible_ = 0, selected_ = 0, open_ = 0, thirdParty_ = 0;
    std::string tpProductPath_, tpInstaller_, tpResponseName_, tpInsParameters_, tpDeinstaller_, tpDeinsParameters_;
    std::vector<std::unique_ptr<CCorvanFile>> files_;
};

// A package of a release: its products, read by Restore from and written by
// Save to its product-definition file.
class CCorvanPackage {
public:
    CCorvanPackage(std::string releaseDirectory, std::string name, std::string os);
    CCorvanPackage(const CCorvanPackage&) = delete;
    CCorvanPackage& operator=(const CCorvanPackage&) = delete;

    // 0 for 1 to 30 ASCII letters, digits, "_", "-" or "." not starting with
    // ".", else kBadPackageName.
    static int ValidPackageName(const std::string& name);

    // Reads the product-definition file, replacing the products in memory; a
    // package without one yet is empty (0).
    int Restore();
    // Writes the product-definition file (creating its directories).
    int Save();

    // Index of the product of that name (exact), or -1.
    int FindProduct(const std::string& name) const;
    // Adds an empty product of that name; kBadProductName or kProductExists.
    int AddProduct(const std::string& name);
    // The product of that name, or null.
    CCorvanProduct* GetProduct(const std::string& name);
    // Takes the product out of the package and destroys it (`product` is
    // invalid afterwards); a product of another package is left alone.
    void DeleteProduct(CCorvanProduct* product, int removeKind, int flags);
    int GetProductCount() const { return static_cast<int>(products_.size()); }

    const std::string& GetName() const { return name_; }
    // The package's operating-system name.
    const std::string& GetProperOS() const { return os_; }
    // `<release>/<package>/prd/<package>.prd`.
    std::string FormPRDName() const;
    // `<release>/<package>`.
    std::string PackageDirectory() const;

private:
    std::string releaseDirectory_;
    std::string name_;
    std::string os_;
    std::vector<std::unique_ptr<CCorvanProduct>> products_;
};

// The packages of a release.
class CCorvanReleaseTable {
public:
    // Index of the package of that name (exact), or -1.
    int FindPackage(const std::string& name) const;
    // The package of that name, or null.
    CCorvanPackage* GetPackage(const std::string& name);
    int GetPackageCount() const { return static_cast<int>(packages_.size()); }

protected:
    std::vector<std::unique_ptr<CCorvanPackage>> packages_;
};

// A release: the release file and its package table.
class CCorvanRelease : public CCorvanReleaseTable {
public:
    // A release for the release file at `path` (`<release directory>/gant.rel`);
    // nothing is read before Restore.
    explicit CCorvanRelease(std::string path);
    CCorvanRelease(const CCorvanRelease&) = delete;
    CCorvanRelease& operator=(const CCorvanRelease&) = delete;

    // Reads the release file; kNoReleaseFile (an empty release) when there is
    // none yet, kUnreadable or kMalformed.
    int Restore();
    // Adds a package (name and operating-system name checked), creates its
    // directory and writes the release file; kPackageExists when it is there.
    int AddPackage(const std::string& name, const std::string& os);
    // Takes the package out of the release and writes the release file; the
    // package's own files stay. kNoPackage when it is not there.
    int DeletePackage(const std::string& name);
    // Writes the release file.
    int Save();

    const std::string& GetPath() const { return path_; }
    std::string ReleaseDirectory() const;

    // The text of a code of the catalogue or the script generator.
    static std::string GetErrorString(int code);
    // The same text naming the file, for a code about a catalogue file or
    // script that the last failed read or write of this thread concerned.
    static std::string GetErrorText(int code);
    // 0 for one of "WIN", "OS2", "WIN_NT", "WIN_95", "NETWARE", "MAC",
    // "POWERMAC", "LINUX" (exact), else kBadOs.
    static int ValidOsName(const std::string& os);

private:
    std::string path_;
};

namespace catlib {

// A package a run adds to a release, undone unless the run keeps it: a run
// that ends without a product leaves the catalogue as it found it. Add
// notes what is there before it adds the package (the release directory,
// the release file, the package's directory); the end of an unkept run
// takes the package out of the release and removes the package's directory
// when Add made it (else its product-definition file, when that was not
// there before), the release file when Add made it and no package is
// left, and the release directory when Add made it and it is empty. What
// was there before is never removed.
class NewPackage {
public:
    explicit NewPackage(CCorvanRelease& release) : release_(release) { }
    ~NewPackage();
    NewPackage(const NewPackage&) = delete;
    NewPackage& operator=(const NewPackage&) = delete;

    // AddPackage(name, os), noting what it makes; its code.
    int Add(const std::string& name, const std::string& os);
    // The run keeps the package: the end undoes nothing.
    void Keep() { added_.clear(); }

private:
    CCorvanRelease& release_;
    std::string added_;  // the package made by Add and not kept
    bool madeDirectory_ = false;
    bool madeDefinition_ = false;  // the product-definition file
    bool madeFile_ = false;
    bool madeRelease_ = false;
};

}  // namespace catlib
