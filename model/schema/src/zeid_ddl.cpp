// ZEID_CvnIndex DDL: the DROP / CREATE INDEX text of an index as its
// recommendation status asks, and its export (the text, then its user
// rules) to a definition file or the index script.
#include <string>
#include <typeinfo>

#include "zefm_family.h"
#include "zeid_index.h"
#include "zesc_ddl.h"
#include "zesc_msgids.h"
#include "zesm_names.h"
#include "zeur_user_rule.h"
#include "zeut_workbench.h"
#include "zewr_report_writer.h"

// Composes the qualified name and leaves the text to FormatNamed. Export bypasses this for a plain
// ZEID_CvnIndex because it already holds the name; an object of a derived class goes through here
// or through its own Format.
void ZEID_CvnIndex::Format(ZEST_String& text)
{
    FormatNamed(text, zesc_sql_name(Lschema_name(), Name()));
}

// Appends to the text rather than replacing it. The early returns come before the first append, so
// an index that needs no statement leaves the text as it was, and Export takes an empty text as
// nothing to write.
void ZEID_CvnIndex::FormatNamed(ZEST_String& text, const ZEST_String& index)
{
    const long action = zesm_status(Mod(), Status());
    if (action == ZESM_NO_ACTION)
        return;
    if (Flag_is_set(ZEID_K_CONSTRAINT) && Flag_is_set(ZEID_K_IMPLICIT))
        return;
    if (Mod_is_set(ZESM_K_MOD_COMMITTED) && Flag_is_set(ZEID_K_HIDDEN | ZEID_K_PROPOSED))
        return;
    zeut_wip_message(ZESC_MSG_INDEX_FORMAT, index);
    text += "\n";
    // An alteration is written as a drop followed by the full create below; a plain drop ends
    // here, before any margin has been moved.
    if (action == ZESM_DROP || action == ZESM_ALTER) {
        ZEST_String drop;
        drop.Format(ZEST_String("DROP INDEX %1;"), ZEST_Arg(index));
        text += drop;
        if (action == ZESM_DROP)
            return;
        text += "\n\n";
    }
    ZEST_String create;
    create.Format(ZEST_String(Duplicates() ? "CREATE INDEX %1" : "CREATE UNIQUE INDEX %1"), ZEST_Arg(index));
    text += create;
    // This indent lasts until the closing semicolon; the second one, for the key columns, is taken
    // back within the table branch. Each increase needs its decrease, or later text in the same
    // buffer would stay shifted.
    text.IncrLeftMargin(4);
    text += "\n";
    if (Index_type() != ZEID_ON_CLUSTER) {
        ZEST_String on;
        on.Format(ZEST_String(" ON %1"), ZEST_Arg(zesc_sql_name(Table_lschema_name(), Table_name())));
        text += on;
        text.IncrLeftMargin(4);
        text += "\n";
        bool first = true;
        // The separator goes before each column but the first, so keys A and B descending give
        // "(A,", then " B DESC)" on the next line.
        for (const ZELI_ListEntry* e = Columns().Head(); e != nullptr; e = e->Next()) {
            const auto* key = static_cast<const ZEID_Index_column*>(e->Element());
            if (!first)
                text += ",\n ";
            else
                text += "(";
            text += zesc_sql_name(key->Column_name());
            // A descending key column stays descending when read back.
            if (key->Descending() > 0)
                text += " DESC";
            first = false;
        }
        text += ")";
        text.DecrLeftMargin(4);
    } else {
        ZEST_String on;
        on.Format(ZEST_String(" ON CLUSTER %1"), ZEST_Arg(zesc_sql_name(Cluster_lschema_name(), Cluster_name())));
        text += on;
    }
    if (Tablespace_name().IsNotEmpty() && IsValid(Tablespace_name()))
        zesc_line(text, "TABLESPACE %1", zesc_sql_name(Tablespace_name()));
    zesc_number_line(text, "PCTFREE %1", Pctfree());
    if (Nosort() != 0)
        text += "\nNOSORT";
    zesc_number_line(text, "INITRANS %1", Initrans());
    zesc_number_line(text, "MAXTRANS %1", Maxtrans());
    m_segment.Format_storage_clause(text, 0);
    text += ";";
    text.DecrLeftMargin(4);
}

void ZEID_CvnIndex::Export(ZEWR_Report_writer& writer)
{
    if (Flag_is_set(ZEID_K_CONSTRAINT) && Flag_is_set(ZEID_K_IMPLICIT))
        return;
    ZEST_String text(ZEST_BufferSize(2048));
    text.LeftMargin(0);
    text.RightMargin(76);
    text.EnableFormatting(0);
    // The qualified name is composed once for the text and the check.
    const ZEST_String index = zesc_sql_name(Lschema_name(), Name());
    // Only the exact class may skip the virtual-style route: a derived class may format itself
    // differently, so it goes through Format.
    if (typeid(*this) == typeid(ZEID_CvnIndex))
        FormatNamed(text, index);
    else
        Format(text);
    if (text.IsNotEmpty() && zefm_statement_writable(text, index))
        writer.Write(0, text, 1);
    // Does not depend on the text: the user rules are exported even when no statement was written.
    if (Mod_is_set(ZEOB_K_MOD_EXPORT_RULES))
        ZEUR_User_rule::Export_object(Id(), 2);
}
