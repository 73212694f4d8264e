// Test environment of the storage objects: the object model's repository
// test environment with a control row, a tuning session "S1" and its
// database "DB", and the same on the demo repository with the demo
// instance as the target.
#pragma once

#include <functional>
#include <string>

#include "../../core/tests/zeob_test_env.h"
#include "../../tests/shared/zeobj_demo_env.h"
#include "zedf_datafile.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zewr_report_writer.h"

// What `write` puts into `file` through a report writer of the
// implementation files' page (60 lines, 80 columns), read back whole.
inline std::string WrittenText(const std::string& file, const std::function<void(ZEWR_Report_writer&)>& write)
{
    {
        ZEWR_Report_writer writer(ZEST_String(file.c_str()), 60, 80, 0, 2);
        writer.Open();
        write(writer);
        writer.Close();
    }
    return ReadFile(file);
}

// A data file of `size` blocks named `name`, for a tablespace's list.
inline ZEDF_CvnDatafile* NewFile(const std::string& name, long size)
{
    auto* file = new ZEDF_CvnDatafile;
    file->Full_datafile_name(ZEST_String(name.c_str()));
    file->Size(size);
    return file;
}

struct StorageRows {
    long session = -999, database = -999;

    void Make()
    {
        session = zeob_insert_row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        database = zeob_insert_row(session, ZE_K_OBJ_DATABASE, "DB");
    }
};

class StorageTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_rows.Make();
    }

    static long Count(const std::string& where) { return Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE " + where); }
    static long Status(long id)
    {
        return Number("SELECT ZE_STATUS FROM ZE_OBJECT WHERE ZE_ID = " + std::to_string(id));
    }

    StorageRows m_rows;
};

class StorageDemoTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        m_rows.Make();
    }

    static long Count(const std::string& where) { return Number("SELECT COUNT(*) FROM ZE_OBJECT WHERE " + where); }

    StorageRows m_rows;
};
