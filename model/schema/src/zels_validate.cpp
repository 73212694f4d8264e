// ZELS_Lschema's validation of what the repository holds for a schema (or
// for a database's database-wide group) and the schema's section of the
// session data report.
#include <cassert>

#include "zeex_signal.h"
#include "zels_kinds.h"
#include "zels_lschema.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zeut_workbench.h"
#include "zest_visible.h"
#include "zewr_report_writer.h"

namespace {

// The heading style of the session data report (field 1: the title).
constexpr long kHeadingStyle = 7;

}  // namespace

void ZELS_Lschema::Validate()
{
    const bool group = Is_database_wide() != 0;
    if (group)
        zeut_wip_message(ZESC_MSG_DATABASE_VALIDATE, ZEST_String(""), ZEST_String(""), ZEST_String(""), ZEST_String(""),
                         ZEST_String(""));
    else
        zeut_wip_message(ZESC_MSG_SCHEMA_VALIDATE, zesc_sql_name(Name()));
    ZEOB_Base owner;
    owner.Id(group ? Database() : Id());
    owner.SelectStatus();
    if (!owner.Status_is_set(ZEOB_K_STATUS_INVALID))
        return;
    if (!group)
        Test_incomplete(0);
    const unsigned long w = Mod() | ZEOB_K_MOD_ADDED | ZEOB_K_MOD_DEPENDENTS;
    // A schema loaded without collect flags (the navigator's) validates
    // every kind it can hold.
    const long f = group || Flags() != 0 ? Flags() : ZELS_K_KINDS;
    // The group validates only its own kinds; a schema those its flags ask
    // for too.
    for (long bit : ZELS_VALIDATE_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->validate != nullptr);
        if ((f & bit) != 0 && (!group || kind->databaseWide))
            kind->validate(*this, w);
    }
    if (ZEMM_Message::FaultCount() == 0) {
        owner.Clear_status(ZEOB_K_STATUS_INVALID);
        return;
    }
    ThrowWhenPending();
}

void ZELS_Lschema::Schema_Report(ZEWR_Report_writer& writer)
{
    Mod(Mod() & ~ZEOB_K_MOD_DEPENDENTS);
    Select();
    zeut_wip_message(ZESC_MSG_SCHEMA_REPORT, zesc_sql_name(Name()));
    if (Flags() == 0)
        Flags(ZELS_K_KINDS | ZELS_K_DATABASE_WIDE);
    Test_incomplete(0);
    zeob_hier_t hierarchy;
    zeob_load_hierarchy(Id(), &hierarchy);
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 8, zesc_text(7126));
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 9, zest_visible(hierarchy.names[1]));
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 10, zesc_text(ZESC_MSG_LABEL_SCHEMA));
    writer.Set(ZEWR_STYLE_FIRST_HEADER, 11, zest_visible(Name()));
    writer.Set_subtitle(ZESC_MSG_SCHEMA_TITLE);
    ZEST_String heading;
    heading.Format(ZESC_MSG_SCHEMA_TITLE_NAME, zesc_shown_name(Name()));
    writer.Set(kHeadingStyle, 1, 0L);
    writer.Set(
        kHeadingStyle, 1,
        ZEST_String((std::string(zesc_text(ZESC_MSG_SCHEMA_TITLE).View()) + std::string(heading.View())).c_str()));
    // The schema's heading opens the page its first section starts on, so
    // that the contents give that page.
    writer.Write_on_next_page(kHeadingStyle);
    for (long bit : ZELS_REPORT_ORDER) {
        const ZELS_Kind* kind = zels_kind(bit);
        assert(kind != nullptr && kind->report != nullptr);
        if (Flag_is_set(bit))
            kind->report(*this, writer);
    }
}
