// The install-script generator: reads the product from its package's
// product-definition file and writes its map, verification list and scripts.
#include "scriba.h"

#include "catlib.h"
#include "catlib_faults.h"
#include "catlib_io.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// "/r/pkg" gives "pkg". Without a slash the whole path is the name, and a path ending in a slash
// gives an empty one.
std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A program as the script runs it: a name without "/" is the product
// directory's, never looked up in PATH.
std::string programWord(const std::string& program)
{
    // "setup.sh" becomes "./setup.sh", while "bin/setup" stays and is relative to the product
    // directory, which the script enters first.
    return program.find('/') == std::string::npos ? "./" + program : program;
}

// The words are separated here and each is quoted, so sh has nothing left to split or expand. For
// setup.sh, the parameters -f1"/my dir/a.iss" -x give './setup.sh' '-f1/my dir/a.iss' '-x'.
std::string commandLine(const std::string& program, const std::string& parameters)
{
    std::string line = CCorvanScript::Quote(programWord(program));
    for (const std::string& word : CCorvanScript::SplitParameters(parameters)) {
        line += ' ';
        line += CCorvanScript::Quote(word);
    }
    return line;
}

// The line that makes the product's directory current.
std::string enterProductDirectory(const std::string& product)
{
    // ":?" ends the script when CORVAN_HOME is unset or empty, where a plain expansion would lead
    // to "/<product>". "--" keeps a path from being read as an option, and the exit stops the
    // later commands from running in the wrong directory.
    return "cd -- \"${CORVAN_HOME:?}/\"" + CCorvanScript::Quote(product) + " || exit 1\n";
}

std::string installScript(CCorvanProduct& product, bool thirdParty)
{
    const std::string& name = product.GetName();
    std::string text = "#!/bin/sh\n"
                       "# Install script: unpacks the product's archive at the root and runs its\n"
                       "# installer in the product's directory.\n";
    // Has to come first: the archive name and a "./" program are both relative to this directory.
    text += enterProductDirectory(name);
    // -o overwrites without asking, as a script has nobody to answer. A failed unpacking ends the
    // script before the installer can start.
    text += "\"${INSTALLER_HOME:?}/\"" + CCorvanScript::Quote("unzip.exe") + " -o -q " +
        CCorvanScript::Quote(name + ".zip") + " -d / || exit 1\n";
    if (thirdParty) {
        // exec puts the installer in place of the shell, so its exit status becomes the script's.
        text += "exec " + commandLine(product.GetThirdPartyInstaller(), product.GetThirdPartyInsParameters()) + "\n";
    }
    return text;
}

std::string deinstallScript(CCorvanProduct& product, bool thirdParty)
{
    std::string text = "#!/bin/sh\n"
                       "# Deinstall script: runs the product's deinstall program in the product's\n"
                       "# directory, when it has one.\n";
    // With no program to run the script still exists and succeeds, so a caller can run it for any
    // product.
    if (!thirdParty || product.GetThirdPartyDeinstaller().empty()) {
        return text + "exit 0\n";
    }
    text += enterProductDirectory(product.GetName());
    text += "exec " + commandLine(product.GetThirdPartyDeinstaller(), product.GetThirdPartyDeinsParameters()) + "\n";
    return text;
}

}  // namespace

CCorvanScript::CCorvanScript(std::string prdPath, std::string mapPath, std::string os, int thirdParty)
    : prdPath_(std::move(prdPath)), mapPath_(std::move(mapPath)), os_(std::move(os)), thirdParty_(thirdParty)
{ }

// Inside single quotes sh treats nothing but the quote itself as special, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word gives ''
// and so remains an argument.
std::string CCorvanScript::Quote(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// inWord is kept apart from the text of the word, so that "" counts as an empty word: the
// parameters "" a give two words, the first one empty. Line breaks don't separate, and a quote
// left open runs to the end.
std::vector<std::string> CCorvanScript::SplitParameters(const std::string& parameters)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : parameters) {
        // The quote switches the mode and isn't copied, so it may also stand in the middle of a
        // word.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

int CCorvanScript::GenerateScript()
{
    // A fault set by a test is returned before anything is read or written.
    if (int fault = catlib::takeFault("GenerateScript")) {
        return fault;
    }
    // <release>/<package>/prd/<package>.prd
    const std::string packageDirectory = catlib::directoryPart(catlib::directoryPart(prdPath_));
    // For /r/pkg/prd/pkg.prd the package directory is /r/pkg, so the package is opened as "pkg" in
    // the release directory /r.
    CCorvanPackage package(catlib::directoryPart(packageDirectory), lastComponent(packageDirectory), os_);
    if (int code = package.Restore()) {
        return code;
    }
    return writeFiles(package);
}

int CCorvanScript::GenerateScript(CCorvanPackage& package)
{
    if (int fault = catlib::takeFault("GenerateScript")) {
        return fault;
    }
    return writeFiles(package);
}

int CCorvanScript::writeFiles(CCorvanPackage& package)
{
    std::string productName = lastComponent(mapPath_);
    // The length test comes first so that the subtraction can't wrap around; a name that is just
    // ".map" stays whole.
    if (productName.size() > 4 && productName.compare(productName.size() - 4, 4, ".map") == 0) {
        productName.resize(productName.size() - 4);
    }
    CCorvanProduct* product = package.GetProduct(productName);
    if (product == nullptr) {
        return catlib::kNoProduct;
    }
    // From here on the product's own flag decides what the files contain; the constructor's
    // argument serves just to refuse a product that isn't third-party, before any file is written.
    const bool thirdParty = product->GetThirdParty() == 1;
    if (thirdParty_ == 1 && !thirdParty) {
        return catlib::kNotThirdParty;
    }

    json files = json::array();
    json verify = json::array();
    for (int i = 0; i < product->GetFilesCount(); ++i) {
        const CCorvanFile* file = product->GetFileObject(i);
        files.push_back(
            {{"name", file->GetFileName()}, {"destination", file->GetDestination()}, {"size", file->GetFileSize()}});
        // An entry without a file name stands for a directory: it is listed in the map but gives
        // nothing to verify.
        if (!file->GetFileName().empty()) {
            verify.push_back({{"name", file->GetFileName()}, {"destination", file->GetDestination()}});
        }
    }
    json map = {{"format", "gant-map 1"},           {"product", productName},
                {"package", package.GetName()},     {"os", os_},
                {"version", product->GetVersion()}, {"volume", product->GetVolume()},
                {"label", product->GetLabel()},     {"files", files}};
    if (thirdParty) {
        map["installer"] = product->GetThirdPartyInstaller();
        // Split by the same function as in the scripts, so the map shows the arguments that the
        // installer receives.
        map["installWords"] = SplitParameters(product->GetThirdPartyInsParameters());
        map["responseName"] = product->GetThirdPartyResponseName();
        map["deinstaller"] = product->GetThirdPartyDeinstaller();
        map["deinstallWords"] = SplitParameters(product->GetThirdPartyDeinsParameters());
    }
    const json verification = {{"format", "gant-verify 1"}, {"product", productName}, {"files", verify}};

    const std::string base = catlib::directoryPart(mapPath_) + "/" + productName;
    // The order matters on failure: the first file that can't be written stops the rest, and those
    // before it stay in place. The scripts get mode 0755 so that they can be run directly.
    if (catlib::writeWhole(mapPath_, map.dump(2) + "\n") != catlib::kOk ||
        catlib::writeWhole(base + ".vrf", verification.dump(2) + "\n") != catlib::kOk ||
        catlib::writeWhole(base + ".ins", installScript(*product, thirdParty), 0755) != catlib::kOk ||
        catlib::writeWhole(base + ".dei", deinstallScript(*product, thirdParty), 0755) != catlib::kOk) {
        return catlib::kScriptUnwritable;
    }
    return catlib::kOk;
}
