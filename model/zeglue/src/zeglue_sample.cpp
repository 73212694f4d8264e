// The package "sample" of zeglue: the sample tuning session, made from
// definition files by the model's own inserts and the collection driver's
// file steps (the same calls New Session and the Collect page make), for
// the sample script that Load Sample runs.
//
//   sample::init(), sample::release()   nothing to set up or release
//   sample::session(name, database, directory, workload
//                   [, schema, definition, volumes] ...)
//                                       makes the sample session: the
//                                       session (marked as the sample) with
//                                       a database of that name and its
//                                       instance, designed rather than read
//                                       from a target; each schema from its
//                                       definition file (SQL) and volume
//                                       file; then the workload file (KWF:
//                                       a request whose statement does not
//                                       fit the schemas is dropped). File
//                                       names are taken relative to
//                                       directory. Returns the session's id.
//
// All of it runs in one repository transaction (nested in the caller's):
// a failure keeps nothing. A sample session of that name made before is
// replaced; any other session of that name is refused (12256) and kept.
// The package is not among those an imported user-rule script may load,
// and the procedure refuses to run in restricted mode besides.
#include <filesystem>
#include <string>

#include "zeco_collect.h"
#include "zedb_txn.h"
#include "zeglue.h"
#include "zeob_base.h"
#include "zeob_database.h"
#include "zeob_instance.h"
#include "zeob_tunesession.h"
#include "zess_msgids.h"

namespace {

// The arguments before the first schema, and the three of each schema.
constexpr long kFixedArgs = 4;
constexpr long kSchemaArgs = 3;
constexpr long kMostSchemas = 16;

ZEST_String FileIn(const ZEST_String& directory, const ZEST_String& name)
{
    return ZEST_String((std::filesystem::path(std::string(directory.View())) / std::string(name.View())).c_str());
}

// The session of that name, marked as the sample; one made as the sample
// before is replaced, another session of the name is refused.
long InsertSession(const ZEST_String& name)
{
    ZEOB_Tunesession old;
    old.Name(name);
    ZEOB_Tunesession session;
    session.Name(name);
    if (old.Exists(0)) {
        old.SelectById();
        if (old.SampleSession() == 0)
            zeglue::Refuse(ZESS_MSG_NOT_A_SAMPLE, name);
        session.Mod(ZEOB_K_MOD_REPLACE);
    }
    session.SampleSession(1);
    session.Insert();
    return session.Id();
}

// The database of the session and its instance, as New Session makes them
// for a database designed rather than read from a target.
long InsertDatabase(long session, const ZEST_String& name)
{
    ZEOB_Database database;
    database.Parent(session);
    database.Name(name);
    database.Insert();
    ZEOB_Instance instance;
    instance.ServiceName(name);
    instance.Parent(database.Id());
    instance.Insert();
    return database.Id();
}

// The collection driver's schema step from files, as the Collect page runs
// it: every kind of object from the definition file, then the volumes.
void ImportSchema(long session, long database, const ZEST_String& schema, const ZEST_String& definition,
                  const ZEST_String& volumes)
{
    ZECO_Collect driver;
    driver.SessionId(session);
    driver.DatabaseId(database);
    driver.CollectSchemas(1);
    driver.SetSchemaFlag(ZECO_S_SQL_FILE | ZECO_S_VOLUME_FILE | ZECO_S_KINDS);
    driver.CollSchemaImportName(schema);
    driver.CollSchemaSqlFilename(definition);
    driver.CollSchemaKwfFilename(volumes);
    driver.Collect();
}

// The collection driver's workload step on a KWF file, as zetune imports
// its demo workload.
void ImportWorkload(long session, const ZEST_String& file)
{
    ZECO_Collect driver;
    driver.SessionId(session);
    driver.CollectWorkload(1);
    driver.SetWorkloadFlag(ZECO_W_KWF_FILE | ZECO_W_DISCARD_INVALID);
    driver.CollWkldKwfFilename(file);
    driver.Collect();
}

void Session(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(kFixedArgs, kFixedArgs + kSchemaArgs * kMostSchemas);
    if ((link.Arg_count() - kFixedArgs) % kSchemaArgs != 0)
        zeglue::Refuse(ZESS_MSG_SAMPLE_ARGUMENTS, link.Arg_count());
    const ZEST_String directory = zeglue::Text(link, 2);
    ZEDB_ReadWriteRepositoryTxn txn;
    // The caller's transaction decides: no interval commit of the imports
    // keeps a part of the session.
    ZEOB_CommitHold hold;
    const long session = InsertSession(zeglue::Text(link, 0));
    const long database = InsertDatabase(session, zeglue::Text(link, 1));
    for (long i = kFixedArgs; i < link.Arg_count(); i += kSchemaArgs)
        ImportSchema(session, database, zeglue::Text(link, i), FileIn(directory, zeglue::Text(link, i + 1)),
                     FileIn(directory, zeglue::Text(link, i + 2)));
    ImportWorkload(session, FileIn(directory, zeglue::Text(link, 3)));
    ZEOB_Tunesession dates;
    dates.Id(session);
    for (long step : {ZECO_K_STEP_SCHEMAS, ZECO_K_STEP_WORKLOAD})
        dates.SetCollectDate(step);
    txn.Commit();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(session));
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void sample()
{
    zeglue::Define("sample", "init", zeglue::Nothing);
    zeglue::Define("sample", "release", zeglue::Nothing);
    zeglue::Define("sample", "session", Session);
}
