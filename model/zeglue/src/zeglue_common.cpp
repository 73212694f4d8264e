// The package "common" of zeglue: the names every rule script of the
// system may use, and the writers of an analysis's results.
//
//   common::init()                   defines the symbolic kind names
//                                    (ZE_K_OBJ_DATABASE ...,
//                                    ZE_K_OBJ_CONTAINER), the audit row
//                                    styles (ZEAU_K_LINE ...), a program's
//                                    cycles (ZEWK_CYCLE_NONE ...) and the
//                                    bits the rules test in stored rows
//                                    (ZEOB_K_STATUS_INVALID,
//                                    ZEID_K_PROPOSED) as global integers
//   common::release()                leaves them: other scripts of the
//                                    process use them
//   common::audit_open(session)      opens the audit of the session; its
//                                    rows continue after the last one stored
//   common::audit_write(style, text [, margin])
//                                    one row of that style (ZE_KB_AUDIT
//                                    styles 1..12); margin 0 when left out
//   common::audit_blank([count])     count blank rows (1 when left out)
//   common::audit_page()             a page break
//   common::audit_subtitle(text)     a subtitle row
//   common::audit_trace(on)          rows written while on are trace rows
//   common::finding_start(id_or_level, type, attribute, recommendation
//                         [, rejectable])
//                                    starts a finding (type 9001: a
//                                    container of that level 0..19)
//   common::finding_end()            stores the started finding
//   common::audit_close()            commits the rows and findings
//   common::journal(session, object, reason, text)
//                                    stores a journal entry; returns its id
//
// One audit is open per process from audit_open to audit_close, so the
// finding numbering stays whole. An audit still open when the rule engine
// ends is rolled back with its findings: a failed analysis leaves nothing
// half written. Imported user-rule scripts (the engine in restricted mode)
// may use init and release only.
#include <memory>

#include "zeau_audit.h"
#include "zedb_txn.h"
#include "zeglue.h"
#include "zeid_index.h"
#include "zejm_journal.h"
#include "zeli_list.h"
#include "zeva_int.h"
#include "zeur_msgids.h"
#include "zeut_utility.h"
#include "zewk_objects.h"

namespace {

// The type codes run from 0 to 9999.
constexpr int32_t kLastKind = 9999;

void Init(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    ZEST_String name;
    for (int32_t kind = 0; kind <= kLastKind; ++kind) {
        zeut_symbol_name(kind, name);
        if (name.View() != "???")
            ZEKB_Engine::Declare(name, static_cast<long>(kind), ZEKB_SCOPE_GLOBAL);
    }
    // The container entries of the findings, the styles of audit rows, the
    // cycles of a program (ZE_NUM_ATTR_03 of its row) and the bits of stored
    // words that the rules' statements test: an invalid object's status, a
    // proposed index's flags (ZE_INDEX.ZE_FLAGS); where schema::index_place
    // put an index.
    const struct {
        const char* name;
        long value;
    } names[] = {{"ZE_K_OBJ_CONTAINER", ZE_K_OBJ_CONTAINER},
                 {"ZEAU_K_BLANK", ZEAU_K_BLANK},
                 {"ZEAU_K_PARAGRAPH", ZEAU_K_PARAGRAPH},
                 {"ZEAU_K_LINE", ZEAU_K_LINE},
                 {"ZEAU_K_BULLET", ZEAU_K_BULLET},
                 {"ZEAU_K_SUBTITLE", ZEAU_K_SUBTITLE},
                 {"ZEAU_K_PAGE_BREAK", ZEAU_K_PAGE_BREAK},
                 {"ZEAU_K_HEADING0", ZEAU_K_HEADING0},
                 {"ZEAU_K_HEADING1", ZEAU_K_HEADING0 + 1},
                 {"ZEAU_K_HEADING2", ZEAU_K_HEADING0 + 2},
                 {"ZEAU_K_HEADING3", ZEAU_K_HEADING0 + 3},
                 {"ZEAU_K_HEADING4", ZEAU_K_HEADING4},
                 {"ZEAU_K_LINE_SPACE", ZEAU_K_LINE_SPACE},
                 {"ZEWK_CYCLE_NONE", ZEWK_CYCLE_NONE},
                 {"ZEWK_CYCLE_HOUR", ZEWK_CYCLE_HOUR},
                 {"ZEWK_CYCLE_DAY", ZEWK_CYCLE_DAY},
                 {"ZEWK_CYCLE_WEEK", ZEWK_CYCLE_WEEK},
                 {"ZEWK_CYCLE_MONTH", ZEWK_CYCLE_MONTH},
                 {"ZEWK_CYCLE_QUARTER", ZEWK_CYCLE_QUARTER},
                 {"ZEWK_CYCLE_YEAR", ZEWK_CYCLE_YEAR},
                 {"ZEWK_CYCLE_SHIFT", ZEWK_CYCLE_SHIFT},
                 {"ZEOB_K_STATUS_INVALID", ZEOB_K_STATUS_INVALID},
                 {"ZEID_K_PROPOSED", ZEID_K_PROPOSED},
                 {"ZEID_PLACED_NONE", ZEID_PLACED_NONE},
                 {"ZEID_PLACED_INDEXES", ZEID_PLACED_INDEXES},
                 {"ZEID_PLACED_DEFAULT", ZEID_PLACED_DEFAULT},
                 {"ZEID_PLACED_ROOM", ZEID_PLACED_ROOM}};
    for (const auto& n : names)
        ZEKB_Engine::Declare(ZEST_String(n.name), n.value, ZEKB_SCOPE_GLOBAL);
    zeglue::Succeed(link);
}

// ---- The analysis audit ---------------------------------------------------

std::unique_ptr<ZEAU_Audit>& Open_audit()
{
    static std::unique_ptr<ZEAU_Audit> audit;
    return audit;
}

// The engine is going away: an audit left open is rolled back.
void Drop_audit()
{
    Open_audit().reset();
}

// The open audit of a writing procedure (trusted scripts only).
ZEAU_Audit& Audit(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    if (!Open_audit())
        zeglue::Refuse(ZEUR_MSG_AUDIT_CLOSED, link.Name());
    return *Open_audit();
}

// The highest segment id stored for the session, 0 when none.
long Last_segment(long session)
{
    static const ZEST_String sql("SELECT MAX(ZE_SEGMENT_ID) FROM ZE_KB_AUDIT WHERE ZE_ID = :1");
    ZEVA_Int id(static_cast<int32_t>(session)), last(0);
    ZELI_List binds(ZELI_REFERENCE), results(ZELI_REFERENCE);
    binds.Append(&id, ZELI_REFERENCE);
    results.Append(&last, ZELI_REFERENCE);
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(sql, &binds, &results);
    txn.Commit();
    return last.IsMissing() ? 0 : last.Int();
}

void Audit_open(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    zeglue::Trusted_only(link);
    const long session = zeglue::Integer(link, 0);
    if (Open_audit())
        zeglue::Refuse(ZEUR_MSG_AUDIT_OPEN, Open_audit()->Id());
    auto audit = std::make_unique<ZEAU_Audit>();
    audit->Id(session);
    audit->Segment_id(Last_segment(session));
    audit->InsertOpen();
    Open_audit() = std::move(audit);
    ZEKB_Engine::Register_at_exit(Drop_audit);
    zeglue::Succeed(link);
}

void Audit_write(ZEKB_Link& link)
{
    link.Check_args(2, 3);
    ZEAU_Audit& audit = Audit(link);
    audit.Style(zeglue::Integer(link, 0));
    audit.Text(zeglue::Text(link, 1));
    audit.Margin(link.Arg_count() > 2 ? zeglue::Integer(link, 2) : 0);
    audit.Insert();
    zeglue::Succeed(link);
}

void Audit_blank(ZEKB_Link& link)
{
    link.Check_args(0, 1);
    Audit(link).New_line(link.Arg_count() > 0 ? zeglue::Integer(link, 0) : 1);
    zeglue::Succeed(link);
}

void Audit_page(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    Audit(link).New_page();
    zeglue::Succeed(link);
}

void Audit_subtitle(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    Audit(link).Subtitle(zeglue::Text(link, 0));
    zeglue::Succeed(link);
}

void Audit_trace(ZEKB_Link& link)
{
    link.Check_args(1, 1);
    Audit(link).Trace(zeglue::Integer(link, 0) ? 1 : 0);
    zeglue::Succeed(link);
}

void Finding_start(ZEKB_Link& link)
{
    link.Check_args(4, 5);
    ZEAU_Audit& audit = Audit(link);
    const long rejectable = link.Arg_count() > 4 ? zeglue::Integer(link, 4) : 0;
    audit.StartValidate(zeglue::Integer(link, 0), zeglue::Integer(link, 1), zeglue::Text(link, 2),
                        zeglue::Text(link, 3), rejectable ? 1 : 0);
    zeglue::Succeed(link);
}

void Finding_end(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    Audit(link).EndValidate();
    zeglue::Succeed(link);
}

void Audit_close(ZEKB_Link& link)
{
    link.Check_args(0, 0);
    Audit(link).InsertClose();
    Open_audit().reset();
    zeglue::Succeed(link);
}

// ---- The journal ----------------------------------------------------------

void Journal(ZEKB_Link& link)
{
    link.Check_args(4, 4);
    zeglue::Trusted_only(link);
    ZEJM_Journal entry;
    entry.Tune(zeglue::Integer(link, 0));
    entry.Id(zeglue::Integer(link, 1));
    entry.Reason(zeglue::Integer(link, 2));
    entry.Data(zeglue::Text(link, 3));
    entry.Insert();
    link.Set_return(ZEKB_Engine::Alloc_tmp_int(entry.Journal()));
}

}  // namespace

void zeglue::Audit_note(const ZEST_String& text)
{
    ZEAU_Audit* audit = Open_audit().get();
    if (audit == nullptr)
        return;
    // A row of the report proper, also where the rules write trace rows.
    const long trace = audit->Trace();
    audit->Trace(0);
    audit->Style(ZEAU_K_PARAGRAPH);
    audit->Text(text);
    audit->Margin(0);
    audit->Insert();
    audit->New_line(1);
    audit->Trace(trace);
}

// The entry function, exported under the package's name.
extern "C" void common()
{
    zeglue::Define("common", "init", Init);
    zeglue::Define("common", "release", zeglue::Nothing);
    zeglue::Define("common", "audit_open", Audit_open);
    zeglue::Define("common", "audit_write", Audit_write);
    zeglue::Define("common", "audit_blank", Audit_blank);
    zeglue::Define("common", "audit_page", Audit_page);
    zeglue::Define("common", "audit_subtitle", Audit_subtitle);
    zeglue::Define("common", "audit_trace", Audit_trace);
    zeglue::Define("common", "finding_start", Finding_start);
    zeglue::Define("common", "finding_end", Finding_end);
    zeglue::Define("common", "audit_close", Audit_close);
    zeglue::Define("common", "journal", Journal);
}
