// The package generators on a large package: the create-package script of a
// package of 500 products in 50 releases, and the deinstall script of 1,000
// products, each generated from a cold object cache (every row read again),
// against a raw reference that reads the same rows through the CVN73 call
// interface, one query per table, and builds the same text with plain
// appends (the values quoted by the same list-element helper). The
// generators also run with the objects cached, as in a console that has
// shown them.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.h"
#include "cvn_admin.h"
#include "cvn_call.h"
#include "cvn_secret.h"
#include "dpk_generators.h"
#include "om_builtin.h"
#include "om_cache.h"
#include "om_descriptor.h"
#include "om_nls.h"
#include "om_parameter.h"
#include "om_product.h"
#include "om_script.h"
#include "om_start.h"
#include "zeconsole_console.h"

namespace {

// Everything runs on two objects made at first use: TheModel() starts the object model, and its
// constructor calls Env() to build the repository. A generator benchmark times Model::Generate,
// with or without clearing the object cache. A raw benchmark passes the generator's text to
// TimeRaw, which compares it with the raw text once and then times the raw function alone. The
// type and association numbers that Environment inserts are the ones the raw queries select by, so
// the two must change together.
const int kReleases = BenchScale(50, 2);
const int kPackageProducts = BenchScale(500, 20);
const int kDeinstallProducts = BenchScale(1000, 40);
constexpr int kPackage = 1;
constexpr int kHost = 1;

std::string S(long n)
{
    return std::to_string(n);
}

// Nothing is committed here. The caller has to commit on the same log-on, as Environment does once
// after its last insert.
void Exec(CVN_Logon& logon, const std::string& sql)
{
    CVN_Cursor c;
    c.Open(logon);
    c.Parse(sql);
    if (c.Execute() != CVN_OK)
        std::abort();
}

// A private repository: one host holding 50 releases of 20 products each
// (1,000 products), a package of the first 500 linked to the host; removed
// at exit.
struct Environment {
    Environment()
    {
        path = BenchTempDir("dpk_generate_bench_");
        std::string services = path + "/services", store = path + "/registry.ini";
        std::ifstream in(DPK_SCHEMA);
        std::stringstream schema;
        schema << in.rdbuf();
        CVN_SetCheapPasswordHashing(true);
        std::string db = path + "/kt.db", error;
        // The temporary stream closes at the end of the statement, so the services file is
        // complete before the log-on below needs the name kt.
        std::ofstream(services) << "kt = " << db << "\n";
        if (CVN_CreateDatabase(db, schema.str(), "KITVANE", &error) != 0 ||
            CVN_AddUser(db, "kitvane", "pw", &error) != 0)
            std::abort();
        std::ofstream(store) << "[SOFTWARE\\CORVAN]\nLANGUAGE = us\n";
        chmod(store.c_str(), 0600);
        setenv("CVN_SERVICES", services.c_str(), 1);
        setenv("CORVAN_REGISTRY", store.c_str(), 1);
        setenv("XDG_STATE_HOME", (path + "/state").c_str(), 1);
        setenv("DPK_TEXT_DIR", ZE_LIB_DIR, 1);

        CVN_Logon logon;
        if (logon.LogOn("kitvane", "pw", "kt") != 0)
            std::abort();
        // The first two values of an object's row are its number and its type: 11 for the host, 14
        // for the package, 31 for a release, 18 for a product. A link row holds number and type of
        // one side, number and type of the other, then the association.
        Exec(logon, "insert into KTHost_s values (" + S(kHost) + ", 11, 'h1', 'rpc', 'ftp', 1, '4.0', 1, 0, 1)");
        Exec(logon, "insert into KTPackage_s values (" + S(kPackage) + ", 14, 'Office', 1, NULL, 2)");
        // RawCreatePackage follows this link, association 38, from the package to the host whose
        // releases it searches.
        Exec(logon, "insert into KTBreakableLinks values (" + S(kPackage) + ", 14, " + S(kHost) + ", 11, 38)");
        int product = 0;
        for (int r = 1; r <= kReleases; ++r) {
            // Every fifth release gets file type 5 and the others 0, so that both forms of the key
            // line in RawCreatePackage occur. With fewer than five releases only the form for 0
            // does.
            Exec(logon,
                 "insert into KTRelease_s values (" + S(r) + ", 31, 2, 0, " + S(r % 5 == 0 ? 5 : 0) +
                     ", '/kits/release " + S(r) + "', 'Base " + S(r) + "', 'P-" + S(r) + "', '')");
            Exec(logon, "insert into KTOwnerLinks values (" + S(kHost) + ", 11, " + S(r) + ", 31, 33)");
            // Product numbers run on across releases: with 1000 / 50 = 20 products each, release 2
            // holds 21 to 40. The division has to come out even, because Model refers to every
            // number from 1 to kDeinstallProducts.
            for (int i = 0; i < kDeinstallProducts / kReleases; ++i) {
                ++product;
                // The version restarts with each release while the size follows the product
                // number. Product 21, the first of release 2, has version 7.0 and size 210.
                Exec(logon,
                     "insert into KTProduct_s values (" + S(product) + ", 18, 'Product " + S(product) +
                         "', 'label', '7." + S(i) + "', 1, " + S(product * 10) + ")");
                Exec(logon, "insert into KTMOwnerLinks values (" + S(r) + ", 31, " + S(product) + ", 18, 36)");
                // Every other product of a release is in the package.
                if (i % 2 == 0)
                    Exec(logon,
                         "insert into KTMOwnerLinks values (" + S(kPackage) + ", 14, " + S(product) + ", 18, 15)");
            }
        }
        logon.Commit();
    }
    ~Environment()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

Environment& Env()
{
    static Environment e;
    return e;
}

// The object model started on the repository, with a create-package and a
// deinstall statement stored; stopped at the end of the benchmark.
struct Model {
    Model()
    {
        // Finishing the repository's static object inside this constructor means it is destroyed
        // after the model, so the directory still exists while the model terminates.
        Env();
        // The log-on data and the host list have to be in place before Start.
        console.RepositoryCtrl().SetLogonInfo("kitvane", "pw", "kt");
        console.DiscoveryCache().SetObjectList(16385, {"h1"});
        if (console.Start() != zeole::Status::Ok)
            std::abort();
        omLock();
        omInitialize({}, nullptr, "", 0);
        BuiltInOperation create(101);
        createStatement = ParallelStatement(0);
        createStatement.setOperation(create);
        NumberParameter number(kPackage);
        // The actual parameter is tied to its formal one by looking that up under the text
        // nlsString returns. The product list further down is tied in the same way.
        number.setFormalParameter(create.formalParameter(nlsString(219)));
        createStatement.addActualParameter(number);
        BuiltInOperation deinstall(6);
        deinstallStatement = ParallelStatement(0);
        deinstallStatement.setOperation(deinstall);
        FormalParameter products = deinstall.formalParameter(nlsString(31));
        // All these parameters share one formal parameter. The statement thus owns
        // kDeinstallProducts of them, each naming one product.
        for (int p = 1; p <= kDeinstallProducts; ++p) {
            ObjectParameter parameter(0);
            parameter.setFormalParameter(products);
            parameter.setObject(Product(static_cast<long>(p)));
            deinstallStatement.addActualParameter(parameter);
        }
        // The commit makes the two statements visible to the separate log-on that RawDeinstall
        // reads through. The lock taken right after it stays in place for the generator runs until
        // the destructor commits.
        omCommit();
        omLock();
    }
    ~Model()
    {
        // This ends the transaction the constructor left open. Termination then gets a lock and a
        // commit of its own.
        omCommit();
        omLock();
        omTerminate();
        omCommit();
    }
    // The generator's text for `statement`; with `cold` every row is read
    // again, else the objects read before are still cached.
    std::string Generate(const ParallelStatement& statement, long id, bool cold = true)
    {
        if (cold)
            ObjectCache::instance().clear();
        // The statement, its operation and the parameter map are built anew in each call, so their
        // cost is part of the generator's time.
        ParallelStatement s(static_cast<const NamedObject&>(statement));
        BuiltInOperation op(id);
        ActualParameterList list;
        s.actualParameters(list);
        ActualParameterMap map(op, list);
        ObjectMessageList messages;
        // The id has to be the one the statement was created with. 101 selects the create-package
        // generator, and every other value the deinstall one.
        std::string text = id == 101 ? generateCreatePackageTcl(s, op, map, messages)
                                     : generateDeinstallProductsTcl(s, op, map, messages);
        // A single message aborts the run, so no time is reported for a text the generator
        // complained about.
        if (!messages.empty())
            std::abort();
        return text;
    }
    zeconsole::ManagementConsole console;
    ParallelStatement createStatement, deinstallStatement;
};

// ------------------------------------------------------------ raw reference

struct RawProduct {
    std::string name, label, version;
    long os = 0;
    unsigned long size = 0;
};

// The sequence repeats the map key, so that the key line can be written from the release alone. A
// fileType other than 0 keeps description and partNumber out of the text.
struct RawRelease {
    long sequence = 0;
    long fileType = 0;
    std::string location, description, partNumber;
};

// The rows of `sql` (text columns), through one cursor.
std::vector<std::vector<std::string>> Rows(CVN_Logon& logon, const std::string& sql)
{
    CVN_Cursor c;
    c.Open(logon);
    c.Parse(sql);
    c.Execute();
    std::vector<std::vector<std::string>> rows;
    // Any code other than CVN_OK ends the loop, the end of the rows as well as an error.
    while (c.Fetch() == CVN_OK) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 1; i <= c.ColumnCount(); ++i) {
            std::string_view t;
            c.ColumnText(i, &t);
            // The row gets its own copy of the characters, so it does not depend on what the next
            // fetch does to the view.
            row.emplace_back(t);
        }
    }
    return rows;
}

// One query reads the whole table, and the callers then look products up by number instead of
// querying for each. Numbers arrive as text, and std::stol throws on an empty one, so the numeric
// columns have to be filled.
std::map<long, RawProduct> ReadProducts(CVN_Logon& logon)
{
    std::map<long, RawProduct> products;
    for (const auto& row : Rows(logon,
                                "select NamedObject_ID_sequenceID_, Product_productName_, "
                                "Product_interfaceLabel_, Product_version_, Product_OS_, "
                                "Product_productSize_ from KTProduct_s"))
        products[std::stol(row[0])] = {row[1], row[2], row[3], std::stol(row[4]), std::stoul(row[5])};
    return products;
}

// Printing through the OSType stream operator takes the names from the object model, not from a
// second table here that could differ from it.
std::string OsName(long os)
{
    std::ostringstream out;
    out << static_cast<OSType>(os);
    return out.str();
}

// The create-package text from the rows: the package, its products (links),
// the host's releases (links, rows) and their products (links).
std::string RawCreatePackage(CVN_Logon& logon)
{
    // at(0) throws if the package has no row, and the host lookup below does the same if the link
    // is absent.
    auto package = Rows(logon,
                        "select Package_name_, Package_OS_ from KTPackage_s where "
                        "NamedObject_ID_sequenceID_ = " +
                            S(kPackage))
                       .at(0);
    // The host number stays text because it is only spliced into the next query.
    std::string host = Rows(logon,
                            "select RhsID from KTBreakableLinks where LhsID = " + S(kPackage) +
                                " and LhsType = 14 and Association_ID_ = 38")
                           .at(0)
                           .at(0);
    std::vector<long> releaseIDs;
    for (const auto& row : Rows(logon,
                                "select OwneeID from KTOwnerLinks where OwnerID = " + host +
                                    " and OwnerType = 11 and Association_ID_ = 33"))
        releaseIDs.push_back(std::stol(row[0]));
    std::map<long, RawRelease> releases;
    for (const auto& row : Rows(logon,
                                "select NamedObject_ID_sequenceID_, Release_prodFileType_, "
                                "Release_location_, Release_description_, Release_partNumber_ "
                                "from KTRelease_s"))
        releases[std::stol(row[0])] = {std::stol(row[0]), std::stol(row[1]), row[2], row[3], row[4]};
    std::map<long, long> releaseOf;  // product -> the first of the host's releases holding it
    std::map<long, std::vector<long>> releaseProducts;
    // This reads the product links of all releases, whichever host owns them. The loop below picks
    // out those of the releases in releaseIDs.
    for (const auto& row :
         Rows(logon, "select MOwnerID, MOwneeID from KTMOwnerLinks where MOwnerType = 31 and Association_ID_ = 36"))
        releaseProducts[std::stol(row[0])].push_back(std::stol(row[1]));
    // emplace leaves an existing entry alone, so the order of releaseIDs decides. A product held
    // by releases 3 and 7, with 3 listed first, stays with 3.
    for (long r : releaseIDs)
        for (long p : releaseProducts[r])
            releaseOf.emplace(p, r);
    std::map<long, RawProduct> products = ReadProducts(logon);

    std::string text = tclSetLine("packageName", package[0]);
    text += "set os " + OsName(std::stol(package[1])) + "\n";
    text += "set context packages/" + S(kPackage) + "\n";
    for (const auto& row : Rows(logon,
                                "select MOwneeID from KTMOwnerLinks where MOwnerID = " + S(kPackage) +
                                    " and MOwnerType = 14 and Association_ID_ = 15")) {
        long p = std::stol(row[0]);
        // at() throws when a product of the package is in none of the host's releases. Without it,
        // a blank release would silently enter the text.
        const RawRelease& r = releases[releaseOf.at(p)];
        // The key is a list of sequence, location and a third element. Release 5, with file type
        // 5, gets {} there, while release 1 gets its description and part number in braces.
        text += "set key [list " + S(r.sequence) + " " + tclListElement(r.location);
        if (r.fileType != 0)
            text += " {}";
        else
            text += " {" + tclListElement(r.description) + " " + tclListElement(r.partNumber) + "}";
        text += "]\n";
        const RawProduct& q = products.at(p);
        text +=
            "lappend releaseProducts($key) [list " + tclListElement(q.name) + " " + tclListElement(q.version) + "]\n";
    }
    // releaseProducts is passed by name, without a dollar sign, because a Tcl array cannot be
    // passed by value.
    text += "createPackageOperation $packageName $os $context releaseProducts " + S(kPackage) + "\n";
    return text;
}

// The deinstall text from the rows: the statement's parameters (links) and
// the products they name.
std::string RawDeinstall(CVN_Logon& logon, long statement)
{
    std::map<long, RawProduct> products = ReadProducts(logon);
    std::string text = "set prodList {}\n";
    // The join takes two steps: from the statement (type 17) to the parameters it owns, then from
    // each parameter (type 4) to the product it depends on.
    for (const auto& row : Rows(logon,
                                "select d.DependeeID from KTOwnerLinks o, KTDependentLinks d where "
                                "o.OwnerID = " +
                                    S(statement) +
                                    " and o.OwnerType = 17 and o.Association_ID_ = 13 and d.DependentID = o.OwneeID "
                                    "and d.DependentType = 4 and d.Association_ID_ = 2")) {
        const RawProduct& q = products.at(std::stol(row[0]));
        // The order is name, label, version, size, system. For product 1 the version is 7.0 and
        // the size 10.
        text += "lappend prodList {" + tclListElement(q.name) + " " + tclListElement(q.label) + " " +
            tclListElement(q.version) + " " + std::to_string(q.size) + " " + OsName(q.os) + "}\n";
    }
    text += "deinstallProductsOperation {} $prodList\n";
    return text;
}

Model& TheModel()
{
    static Model model;
    return model;
}

void BM_CreatePackageGenerator(benchmark::State& state)
{
    Model& model = TheModel();
    std::size_t size = 0;
    for (auto _ : state)
        size = model.Generate(model.createStatement, 101).size();
    state.counters["bytes"] = static_cast<double>(size);
}

// The same with the objects cached, as a console that shows them holds them.
void BM_CreatePackageGeneratorWarm(benchmark::State& state)
{
    Model& model = TheModel();
    // This untimed run clears the cache and fills it again, so the timed runs, which pass false,
    // find their objects there.
    model.Generate(model.createStatement, 101);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Generate(model.createStatement, 101, false));
}

// Times `raw` (given a log-on of its own) after checking that it builds the
// generator's text `generated`.
template <class Raw>
void TimeRaw(benchmark::State& state, const std::string& generated, Raw raw)
{
    CVN_Logon logon;
    if (logon.LogOn("kitvane", "pw", "kt") != 0)
        std::abort();
    // The comparison is byte for byte, so a different order of rows fails it too. After
    // SkipWithError the loop below runs no iterations.
    if (raw(logon) != generated)
        state.SkipWithError("the raw text differs from the generator's");
    for (auto _ : state)
        benchmark::DoNotOptimize(raw(logon));
}

void BM_CreatePackageRaw(benchmark::State& state)
{
    Model& model = TheModel();
    // The generator's text is made before TimeRaw is entered and so stays outside the measured
    // time.
    TimeRaw(state, model.Generate(model.createStatement, 101), RawCreatePackage);
}

void BM_DeinstallGenerator(benchmark::State& state)
{
    Model& model = TheModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Generate(model.deinstallStatement, 6));
}

void BM_DeinstallGeneratorWarm(benchmark::State& state)
{
    Model& model = TheModel();
    model.Generate(model.deinstallStatement, 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Generate(model.deinstallStatement, 6, false));
}

void BM_DeinstallRaw(benchmark::State& state)
{
    Model& model = TheModel();
    // The statement's number is read from the model here, since the raw query can find the
    // parameters only by their owner's number.
    long statement = model.deinstallStatement.objectID().sequenceID_;
    TimeRaw(state, model.Generate(model.deinstallStatement, 6),
            [statement](CVN_Logon& logon) { return RawDeinstall(logon, statement); });
}

}  // namespace

// Benchmarks run in the order registered, so the first one selected builds the repository and the
// model, before its timed loop starts.
BENCHMARK(BM_CreatePackageRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatePackageGenerator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatePackageGeneratorWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeinstallRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeinstallGenerator)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DeinstallGeneratorWarm)->Unit(benchmark::kMillisecond);

ZE_BENCH_MAIN()
