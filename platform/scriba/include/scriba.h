// SCRIBA, the install-script generator: from a product of a package's
// product-definition file it writes, beside the product's map file, the map
// (`<product>.map`, JSON), the verification list (`<product>.vrf`, JSON) and
// the POSIX sh install and deinstall scripts (`<product>.ins`, `<product>.dei`).
//
// Every value enters a script single-quoted ('\'' for a quote), so quotes,
// blanks, "$", backquotes and line breaks reach the programs unchanged; the
// stored parameters are split into words at blanks, a double-quoted stretch
// staying part of one word (the quotes themselves are removed).
#pragma once

#include <string>
#include <vector>

class CCorvanPackage;

class CCorvanScript {
public:
    // For the product whose map file is `mapPath` (`<dir>/<product>.map`) in
    // the package of the product-definition file `prdPath`. `thirdParty` 1
    // asks for the scripts of a third-party product (its installer commands).
    CCorvanScript(std::string prdPath, std::string mapPath, std::string os, int thirdParty);

    // Reads the product-definition file and writes the four files, each whole
    // through a temporary file; a catalogue code (catlib_codes.h), whose text
    // CCorvanRelease::GetErrorString gives.
    int GenerateScript();
    // The same from the product as `package` holds it in memory, its file
    // not read: the kit of a product that its package's file does not list
    // yet (an import records the product only once its kit is in place).
    int GenerateScript(CCorvanPackage& package);

    // One word single-quoted for sh.
    static std::string Quote(const std::string& word);
    // Parameters split into words: blanks separate, "..." keeps blanks.
    static std::vector<std::string> SplitParameters(const std::string& parameters);

private:
    int writeFiles(CCorvanPackage& package);

    std::string prdPath_;
    std::string mapPath_;
    std::string os_;
    int thirdParty_;
};
