// Test environment of the object model: a private directory with a services
// file, a settings store and a fresh Kitvane repository per test (copied
// from the template the build made from the shipped schema script), removed
// when the test ends, and test representations of a few classes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "cvn_secret.h"
#include "om_cache.h"
#include "om_column.h"
#include "om_cursor.h"
#include "om_handle.h"
#include "om_message.h"
#include "om_nls.h"
#include "om_observer.h"
#include "om_prompt.h"
#include "om_settings.h"
#include "ze_scratch_dir.h"

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The repository every test copies: the build made it once (build step
// dpk_test_template, om/testenv/build-template) from the shipped schema
// script, with its user KITVANE hashed at the cheapest cost; no test
// changes it. The passwords the tests set are hashed as cheaply.
inline const std::string& TemplateRepository()
{
    static const std::string path = [] {
        CVN_SetCheapPasswordHashing(true);
        return std::string(DPK_TEMPLATE);
    }();
    return path;
}

// Rows of a query on `logon` as "a|b;c|d" (a NULL reads "-999"), through a
// plain cursor of the call interface.
inline std::string RowsOn(CVN_Logon& logon, const std::string& sql)
{
    CVN_Cursor c;
    c.Open(logon);
    c.Parse(sql);
    c.Execute();
    std::string out;
    while (c.Fetch() == CVN_OK) {
        if (!out.empty())
            out += ";";
        for (int i = 1; i <= c.ColumnCount(); ++i) {
            std::string_view t;
            c.ColumnText(i, &t);
            if (i > 1)
                out += "|";
            out += t;
        }
    }
    return out;
}

class OmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = dir + "/services";
        store = dir + "/registry.ini";
        std::error_code ec;
        ASSERT_TRUE(std::filesystem::copy_file(TemplateRepository(), dir + "/kt.db", ec))
            << "the test repository is not built (" << TemplateRepository() << "): " << ec.message();
        std::ofstream(services) << "kt = " << dir << "/kt.db\n";
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n";
        chmod(store.c_str(), 0600);
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("CORVAN_REGISTRY", store.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        setenv("DPK_TEXT_DIR", ZE_LIB_DIR, 1);
        nlsReset();
        omResetErrorHandler();
        CorvanCursor::resetTrace();
        readSettings();
        prompts.clear();
        omSetPromptHook([this](const OMPrompt& p) {
            prompts.push_back(p.text);
            return answer == OMPromptAnswer::Ok ? p.defaultAnswer : answer;
        });
    }

    void TearDown() override
    {
        if (repository) {
            ObjectCache::instance().clear();
            Repository::setCurrent(nullptr);
            repository.reset();
        }
        setObjectChangeHook({});
        omSetPromptHook({});
    }

    // Writes the object-manager key's values (name = value lines).
    void Settings(const std::string& lines, const std::string& product = "")
    {
        std::ofstream out(store);
        out << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n[SOFTWARE\\Corvan\\Kitvane\\Object Manager]\n" << lines << "\n";
        if (!product.empty())
            out << "[SOFTWARE\\CORVAN\\Kitvane]\n" << product << "\n";
        out.close();
        chmod(store.c_str(), 0600);
        readSettings();
    }

    static RepositoryLogon Logon() { return {"kitvane", "s/e@cret", "kt"}; }

    Repository& Connect()
    {
        repository = std::make_unique<Repository>(Logon());
        Repository::setCurrent(repository.get());
        Repository::setConnectString(Logon());
        return *repository;
    }

    // Rows of a query as "a|b;c|d", through a plain cursor of the call interface.
    std::string Rows(const std::string& sql) { return RowsOn(repository->logon(), sql); }

    ZeScratchDir scratch_{"dpk_test_"};
    std::string dir = scratch_.Path();
    std::string services, store;
    std::unique_ptr<Repository> repository;
    std::vector<std::string> prompts;
    OMPromptAnswer answer = OMPromptAnswer::Ok;
};

// Test representations: a host (texts and integers), a run (times and an
// integer list), a tablespace (unsigned sizes) and a weekly schedule (a date
// in the schedule family's table).
class TestHostRep : public NamedObjectRep {
public:
    TestHostRep() = default;
    explicit TestHostRep(const std::string& name) : NamedObjectRep(nullptr, 11), hostName_(name) { }
    void describeColumns(ColumnVisitor& v) override
    {
        NamedObjectRep::describeColumns(v);
        v.stringColumn(hostName_, "Host_hostName_");
        v.intColumn(OS_, "Host_OS_");
        v.intColumn(state_, "Host_state_");
    }
    std::string hostName_;
    std::int32_t OS_ = 0;
    std::int32_t state_ = 0;
};

class TestRunRep : public NamedObjectRep {
public:
    TestRunRep() = default;
    TestRunRep(int) : NamedObjectRep(nullptr, 19) { }
    void describeColumns(ColumnVisitor& v) override
    {
        NamedObjectRep::describeColumns(v);
        v.intColumn(state_, "Run_state_");
        v.timeColumn(startTime_, "Run_startTime_");
        v.integerListColumn(programCounter_, "Run_programCounter_");
    }
    std::int32_t state_ = 5;
    OMTime startTime_;
    LongList programCounter_;
};

class TestTablespaceRep : public NamedObjectRep {
public:
    TestTablespaceRep() = default;
    TestTablespaceRep(int) : NamedObjectRep(nullptr, 30) { }
    void describeColumns(ColumnVisitor& v) override
    {
        NamedObjectRep::describeColumns(v);
        v.stringColumn(name_, "Tablespace_name_");
        v.unsignedLongColumn(freeSpace_, "Tablespace_freeSpace_");
    }
    std::string name_;
    std::uint32_t freeSpace_ = 0;
};

class TestWeeklyScheduleRep : public NamedObjectRep {
public:
    TestWeeklyScheduleRep() = default;
    TestWeeklyScheduleRep(int) : NamedObjectRep(nullptr, 23) { }
    void describeColumns(ColumnVisitor& v) override
    {
        NamedObjectRep::describeColumns(v);
        v.intColumn(hasExpiration_, "Schedule_hasExpiration_");
        v.dateColumn(expDate_, "Schedule_exp_date_");
        v.unsignedColumn(sPM_, "Schedule_exp_tOD_sPM_");
    }
    std::int32_t hasExpiration_ = 0;
    OMDate expDate_;
    std::uint32_t sPM_ = 0;
};

inline void RegisterTestClasses()
{
    NamedObjectRep::registerBlank(11, []() -> NamedObjectRep* { return new TestHostRep; });
    NamedObjectRep::registerBlank(19, []() -> NamedObjectRep* { return new TestRunRep; });
    NamedObjectRep::registerBlank(30, []() -> NamedObjectRep* { return new TestTablespaceRep; });
    NamedObjectRep::registerBlank(23, []() -> NamedObjectRep* { return new TestWeeklyScheduleRep; });
}

// A new host with a handle on it.
inline NamedObject NewHost(const std::string& name)
{
    NamedObject h;
    h.attach(new TestHostRep(name));
    return h;
}

inline TestHostRep* HostOf(const NamedObject& h)
{
    return static_cast<TestHostRep*>(h.rep());
}

// Expects `body` to raise OMMessage `id`; returns the message.
template <typename F>
OMMessage ExpectMessage(long id, F body)
{
    try {
        body();
    } catch (const OMMessage& m) {
        EXPECT_EQ(m.id(), id) << m.text();
        return m;
    }
    ADD_FAILURE() << "no OMMessage " << id;
    return OMMessage(0L);
}
