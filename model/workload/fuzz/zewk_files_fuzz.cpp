// Fuzz target of the statement files a user or a target hands the tool:
// every input is read as a workload (KWF) file, as a volume file and as a
// schema definition file into the session "S1" of the import fuzz targets'
// repository (session/fuzz/zess_fuzz_repository.h), whose database "DB"
// holds the schema FZ (tables ORDERS and ITEMS). Each read must end or fail
// with a numbered error, never crash, hang or leak, and a failing one
// changes nothing. A workload the reader accepts is written out again and
// read back: the second file must equal the first (whatever the reader
// takes, the writer writes so that it reads back to the same rows). Built
// with clang's libFuzzer when clang is installed (model/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <string>

#include "zels_lschema.h"
#include "zess_fuzz_repository.h"
#include "zevl_volume.h"
#include "zewk_fuzz_plan.h"
#include "zewk_objects.h"

namespace {

long g_schema = -999;  // the schema FZ

const char kSchema[] = "CREATE TABLE FZ.ORDERS (ORDER_ID NUMBER(12), CUSTOMER_ID NUMBER(6), NOTE VARCHAR2(200));\n"
                       "CREATE TABLE FZ.ITEMS (ORDER_ID NUMBER(12), QTY NUMBER, PRICE NUMBER(8,2));\n"
                       "CREATE INDEX FZ.ITEMS_ORDER ON FZ.ITEMS (ORDER_ID);\n";

using zewk_fuzz::Ended;
using zewk_fuzz::Status;

// After a read: one that failed changed nothing; one that stored something
// is undone for the next input.
void Checked(const std::string& before, const Ended& ended, const char* what)
{
    zess_fuzz::Check(before, ended.Stored() ? 0 : ended.status, what);
}

// The session's workload written as a KWF file, without its header (the
// lines of the standard header before the first statement carry the date).
std::string ExportKwf(const std::string& file)
{
    ZEWK_Workload w;
    w.Id(zess_fuzz::g_session);
    w.Parent(zess_fuzz::g_session);
    w.Export(ZEST_String(file.c_str()));
    const std::string text = zess_fuzz::ReadFile(file);
    const std::size_t body = text.find("WORKLOAD FOR");
    return body == std::string::npos ? text : text.substr(body);
}

void Workload(const std::string& input)
{
    const std::string before = zess_fuzz::Fingerprint();
    const Ended ended = zewk_fuzz::Import_kwf(input);
    if (std::getenv("ZESS_FUZZ_VERBOSE"))
        std::fprintf(stderr, "the workload file: %ld%s, %s\n", ended.status, ended.warning ? " (warning)" : "",
                     zess_fuzz::Fingerprint() == before ? "nothing read" : "read");
    if (!ended.Stored()) {
        Checked(before, ended, "the workload file");
        return;
    }
    zess_fuzz::ClearMessages();
    const std::string first = ExportKwf(zess_fuzz::g_dir + "/first.kwf");
    zess_fuzz::Restore();
    const Ended again = zewk_fuzz::Import_kwf(zess_fuzz::g_dir + "/first.kwf");
    zess_fuzz::ClearMessages();
    if (!again.Stored())
        zess_fuzz::Fail("a written workload does not read back: status " + std::to_string(again.status));
    const std::string second = ExportKwf(zess_fuzz::g_dir + "/second.kwf");
    if (second != first)
        zess_fuzz::Fail("a written workload reads back as another:\n--- first\n" + first + "--- second\n" + second);
    zess_fuzz::Restore();
}

void Volume(const std::string& input)
{
    const std::string before = zess_fuzz::Fingerprint();
    const Ended ended = Status([&] {
        ZEVL_Volume volume;
        volume.Database(zess_fuzz::g_database);
        volume.Name(ZEST_String("FZ"));
        volume.Import(ZEST_String(input.c_str()));
    });
    // A volume file changes cardinalities only, which the fingerprint does
    // not count: put them back whatever it did.
    Checked(before, ended, "the volume file");
    zess_fuzz::Restore();
}

void Definitions(const std::string& input)
{
    const std::string before = zess_fuzz::Fingerprint();
    const Ended ended = Status([&] {
        ZELS_Lschema schema;
        schema.Name(ZEST_String("FZ2"));
        schema.Database(zess_fuzz::g_database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(input.c_str()));
    });
    Checked(before, ended, "the definition file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zess_fuzz::Start("zewk_files_fuzz");
    // The schema the volume files and workloads name, kept in the copy the
    // repository is put back to.
    const std::string file = zess_fuzz::g_dir + "/fz.sql";
    zess_fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(kSchema), sizeof kSchema - 1);
    const Ended ended = Status([&] {
        ZELS_Lschema schema;
        schema.Name(ZEST_String("FZ"));
        schema.Database(zess_fuzz::g_database);
        schema.Flags(ZELS_K_KINDS);
        schema.Import(ZEST_String(file.c_str()));
        g_schema = schema.Id();
    });
    if (ended.status != 0)
        zess_fuzz::Fail("the schema FZ could not be read: " + std::to_string(ended.status));
    zess_fuzz::Keep();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = zess_fuzz::g_dir + "/input.kwf";
    zess_fuzz::WriteFile(input, data, size);
    Workload(input);
    Volume(input);
    Definitions(input);
    return 0;
}
