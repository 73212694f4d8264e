// The export of a session's workload as a KWF file (ZEWK_Workload::Export):
// the tree depth first, applications and programs by name, transactions
// and requests by id, each request's statement re-formatted; with
// modification bit 0x80 the user rules of every object in a rule file
// beside it. Nothing in the repository changes.
#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zefl_file.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_msgids.h"
#include "zesm_sql.h"
#include "zeur_user_rule.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_objects.h"

namespace {

// The header's second label ("Database"), the level below the session.
constexpr long kBelowSessionLabel = 7126;

const ZEDB_Statement kByName("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC");

// The request's text laid out at margins 8 and 76; a text that does not
// parse stays as stored, and nothing of the attempt stays pending.
void Reformat(ZEWK_Request& request, ZESM_Sql& sql)
{
    sql.Statement(request.SQL_stmt());
    const long saved = ZEMM_Message::Save();
    try {
        sql.Parse(ZEST_String("kwf_req_goal"));
        sql.Format(8, 76, 0);
    } catch (const ZEEX_Exception&) {
        sql.Statement(request.SQL_stmt());
    }
    request.SQL_stmt(ZEST_String(sql.Statement()));
    if (saved != 0)
        ZEMM_Message::Restore();
}

void Show_count()
{
    ZEST_String count;
    count.Set(ZEWK_Workload::Req_count(), "%ld");
    zeut_wip_message(ZEWK_MSG_EXPORTED, count);
}

}  // namespace

void ZEWK_Workload::Export(const ZEST_String& file)
{
    Req_count(0);
    long wip = 0;
    zeut_getenv(ZEST_String("work_in_progress_interval"), &wip);
    Wip(wip < 2 ? 1 : wip);
    ZEST_String spec;
    zeut_getenv(ZEST_String("default_kwf"), spec);
    ZEST_String full;
    zefl_construct_filename(full, file, spec, 1);
    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS);
    zeut_wip_message(ZEWK_MSG_EXPORTING, full);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    const ZEST_String session(hierarchy.names[0]);
    const ZEST_String below(hierarchy.count > 1 ? hierarchy.names[1] : ZEST_String(""));
    writer.Standard_header(ZEWK_MSG_EXPORT_TITLE, 0, ZEST_String("--"), ZEAU_MSG_SESSION_LABEL, session,
                           kBelowSessionLabel, below, 0, ZEST_String(""));
    writer.Open();
    const bool rules = Mod_is_set(ZEWK_MOD_EXPORT_RULES) != 0;
    ZEUR_User_rule rule;
    if (rules) {
        // Beside the KWF file, which its UDR FILE clause names.
        ZEST_String rule_file;
        zefl_copy_filespec(rule_file, writer.File_name(), ZEST_String(".kr"));
        UDR_file(rule_file);
        rule.Flags(2);
        rule.Owner_id(Id());
        rule.Open_export(rule_file);
    }
    zeutwk_write_header(writer, this, session, 0);
    ZEWK_Application application;
    ZEWK_Program program;
    ZEWK_Transaction transaction;
    ZEWK_Request request;
    ZESM_Sql sql;
    for (const long a : zewk_child_ids(Id(), ZE_K_OBJ_APPLICATION, &kByName)) {
        application.Id(a);
        application.SelectById();
        application.Mod(Mod());
        zeutwk_write_appl(writer, application, 0);
        for (const long p : zewk_child_ids(a, ZE_K_OBJ_PROGRAM, &kByName)) {
            program.Id(p);
            program.SelectById();
            program.Mod(Mod());
            zeutwk_write_prog(writer, program, 0);
            for (const long t : zewk_child_ids(p, ZE_K_OBJ_TRANSACTION)) {
                transaction.Id(t);
                transaction.Select();
                transaction.Mod(Mod());
                zeutwk_write_trans(writer, transaction, 0);
                for (const long r : zewk_child_ids(t, ZE_K_OBJ_REQUEST)) {
                    request.Id(r);
                    request.Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
                    request.Select(0);
                    Reformat(request, sql);
                    if (Inc_req_count() % Wip() == 0)
                        Show_count();
                    zeutwk_write_req(writer, request, 0);
                }
            }
        }
    }
    if (Req_count() % Wip() != 0)
        Show_count();
    if (rules)
        rule.Close_export();
    writer.Close();
}
