// The install-script generator: the four files, the word splitting, and the
// scripts run by sh with recording programs in place of the real ones.
#include "catlib.h"
#include "catlib_faults.h"
#include "scriba.h"
#include "ze_scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A missing file reads as empty text, so the record of a program that wasn't run gives no words.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program that writes its arguments, each followed by a NUL, to `record`.
void recorder(const fs::path& program, const fs::path& record)
{
    fs::create_directories(program.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the program is
    // complete before it is made executable and run. The record's path is quoted since it may hold
    // blanks.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                           << CCorvanScript::Quote(record.string()) << "\n";
    fs::permissions(program, fs::perms(0755));
}

// The closing NUL of each argument keeps empty ones and line breaks apart: the bytes "\0$HOME\0"
// give two words, "" and "$HOME".
std::vector<std::string> recorded(const fs::path& record)
{
    std::vector<std::string> words;
    std::string text = slurp(record);
    std::size_t start = 0;
    for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1) {
        words.push_back(text.substr(start, nul - start));
    }
    return words;
}

class ScribaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        package_ = std::make_unique<CCorvanPackage>((dir_ / "release").string(), "pkg", "LINUX");
        ASSERT_EQ(package_->AddProduct("prod"), 0);
        // Points at the package's own product, so changes made through it are included when
        // package_ is saved.
        product_ = package_->GetProduct("prod");
        ASSERT_EQ(product_->SetThirdParty(1), 0);
        ASSERT_EQ(product_->SetVersion("1.0"), 0);
        // The entry at index 0 has no file name and stands for the directory; the archive follows
        // at index 1. Tests refer to these positions.
        ASSERT_EQ(product_->AddFileObject("", "%CORVAN_HOME%/prod", 0), 0);
        ASSERT_EQ(product_->AddFileObject("prod.zip", "%CORVAN_HOME%/prod/", 0), 0);
        fs::create_directories(productDir());
    }
    // Faults are kept outside the fixture and would otherwise reach the next test.
    void TearDown() override { catlib::clearFaults(); }
    fs::path productDir() const { return dir_ / "release" / "pkg" / "prod"; }
    // Saves first, because GenerateScript() without a package reads the definition file and
    // wouldn't see changes held in memory. EXPECT is used since ASSERT can't return from a
    // function that has a result.
    int generate()
    {
        EXPECT_EQ(package_->Save(), 0);
        return CCorvanScript(package_->FormPRDName(), product_->FormMapFileName(), "LINUX", 1).GenerateScript();
    }
    // Runs a script with sh, the two homes set; its exit status.
    int runScript(const fs::path& script)
    {
        // This command line goes through a shell as well, so the paths are quoted here too;
        // "installer home" contains a blank on purpose. A script ended by a signal gives -1.
        const std::string command = "CORVAN_HOME=" + CCorvanScript::Quote((dir_ / "release" / "pkg").string()) +
            " INSTALLER_HOME=" + CCorvanScript::Quote((dir_ / "installer home").string()) + " sh " +
            CCorvanScript::Quote(script.string());
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ZeScratchDir scratch_{"scriba "};
    fs::path dir_ = scratch_.Path();
    std::unique_ptr<CCorvanPackage> package_;
    CCorvanProduct* product_ = nullptr;
};

TEST(ScribaWords, SplitsAtBlanksKeepingDoubleQuotedStretches)
{
    struct Case {
        std::string parameters;
        std::vector<std::string> words;
    };
    // The less obvious rows: quotes inside a word vanish and keep its blank, a pair of quotes
    // alone is an empty word, and an unclosed quote takes the rest of the text.
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"-s  -f1setup.iss", {"-s", "-f1setup.iss"}},
        {"-f1\"/my dir/a.iss\" -x", {"-f1/my dir/a.iss", "-x"}},
        {"\"\" a", {"", "a"}},
        {"\"open to the end", {"open to the end"}},
        {"tab\tseparated", {"tab", "separated"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCorvanScript::SplitParameters(c.parameters), c.words) << c.parameters;
    }
    EXPECT_EQ(CCorvanScript::Quote("it's"), "'it'\\''s'");
}

TEST_F(ScribaTest, HostileValuesReachTheProgramsAsSingleArgumentsAndNothingElseRuns)
{
    // Blank, quote, "$" and backquote stand in the program paths themselves, so the quoting of the
    // command word is tested along with that of its arguments.
    const fs::path installer = dir_ / "in st'all $x" / "set up.sh";
    const fs::path deinstaller = dir_ / "un`inst`" / "remove.sh";
    recorder(installer, dir_ / "installer.rec");
    recorder(deinstaller, dir_ / "deinstaller.rec");
    recorder(dir_ / "installer home" / "unzip.exe", dir_ / "unzip.rec");
    // If sh interpreted any of this, a touch would leave a file with PWNED in its name. The
    // double-quoted stretch must arrive as one word without its quotes, and the single quotes as
    // ordinary characters.
    const std::string hostile =
        "-s \"-f1/my dir/it's.iss\" $(touch PWNED1) `touch PWNED2` ;touch${IFS}PWNED3 'q' a\nb | touch PWNED4";
    ASSERT_EQ(product_->SetThirdPartyInstaller(installer.string()), 0);
    ASSERT_EQ(product_->SetThirdPartyInsParameters(hostile), 0);
    ASSERT_EQ(product_->SetThirdPartyDeinstaller(deinstaller.string()), 0);
    // Gives an empty first argument, which must not get lost, and a variable that must arrive
    // unexpanded.
    ASSERT_EQ(product_->SetThirdPartyDeinsParameters("\"\" $HOME"), 0);
    ASSERT_EQ(generate(), 0);

    EXPECT_EQ(runScript(productDir() / "prod.ins"), 0);
    EXPECT_EQ(recorded(dir_ / "unzip.rec"), (std::vector<std::string>{"-o", "-q", "prod.zip", "-d", "/"}));
    // Twelve words: the line break in "a\nb" doesn't separate, and the pipe is an argument like
    // the others.
    EXPECT_EQ(recorded(dir_ / "installer.rec"),
              (std::vector<std::string>{"-s", "-f1/my dir/it's.iss", "$(touch", "PWNED1)", "`touch", "PWNED2`",
                                        ";touch${IFS}PWNED3", "'q'", "a\nb", "|", "touch", "PWNED4"}));
    EXPECT_EQ(runScript(productDir() / "prod.dei"), 0);
    EXPECT_EQ(recorded(dir_ / "deinstaller.rec"), (std::vector<std::string>{"", "$HOME"}));
    // The scripts change to the product directory, so a stray touch would create its file below
    // dir_.
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().find("PWNED"), std::string::npos) << entry.path();
    }
}

TEST_F(ScribaTest, WritesTheMapAndVerificationListAndANoOpDeinstallWithoutADeinstaller)
{
    ASSERT_EQ(product_->SetThirdPartyInstaller("setup.sh"), 0);
    ASSERT_EQ(product_->SetThirdPartyResponseName("setup.iss"), 0);
    // Index 1 is the archive, whose size the map must repeat.
    product_->GetFileObject(1)->SetFileSize(42);
    ASSERT_EQ(generate(), 0);
    const auto map = nlohmann::json::parse(slurp(productDir() / "prod.map"));
    EXPECT_EQ(map["product"], "prod");
    EXPECT_EQ(map["package"], "pkg");
    EXPECT_EQ(map["responseName"], "setup.iss");
    EXPECT_EQ(map["files"][1]["size"], 42);
    const auto verify = nlohmann::json::parse(slurp(productDir() / "prod.vrf"));
    ASSERT_EQ(verify["files"].size(), 1u);  // the directory entry is not verified
    EXPECT_EQ(verify["files"][0]["name"], "prod.zip");
    // A bare program name is the product directory's, never a PATH lookup.
    EXPECT_NE(slurp(productDir() / "prod.ins").find("exec './setup.sh'\n"), std::string::npos);
    // No deinstaller was set, so the script does nothing and reports success.
    EXPECT_EQ(runScript(productDir() / "prod.dei"), 0);
    EXPECT_EQ(fs::status(productDir() / "prod.ins").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(ScribaTest, AnswersCatalogueCodes)
{
    // The product name comes from the map path, and the package has no product "none".
    EXPECT_EQ(CCorvanScript(package_->FormPRDName(), (productDir() / "none.map").string(), "LINUX", 1).GenerateScript(),
              catlib::kNoProduct);
    ASSERT_EQ(product_->SetThirdParty(0), 0);
    // generate() asks for third-party scripts, which a product with the flag at 0 refuses.
    EXPECT_EQ(generate(), catlib::kNotThirdParty);
    // The injected code has to come back unchanged. The missing install script then shows that
    // none of these calls got as far as writing it.
    catlib::injectFault("GenerateScript", 60555);
    EXPECT_EQ(generate(), 60555);
    EXPECT_FALSE(fs::exists(productDir() / "prod.ins"));
}

}  // namespace
