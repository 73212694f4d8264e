// The export of a session's workload as a KWF file (ZEWK_Workload::Export):
// the tree depth first, applications and programs by name, transactions
// and requests by id, each request's statement laid out (the layout kept
// when the request stored it, else formatted from its text); with
// modification bit 0x80 the user rules of every object in a rule file
// beside it. Nothing in the repository changes.
#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zedb_txn.h"
#include "zeex_exception.h"
#include "zefl_file.h"
#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zeob_msgids.h"
#include "zesm_names.h"
#include "zesm_sql.h"
#include "zewk_stats.h"
#include "zeur_user_rule.h"
#include "zeut_settings.h"
#include "zeut_workbench.h"
#include "zewk_msgids.h"
#include "zewk_kwf_writer.h"
#include "zewk_objects.h"

namespace {

// The header's second label ("Database"), the level below the session.
constexpr long kBelowSessionLabel = 7126;

const ZEDB_Statement kByName("SELECT ZE_ID FROM ZE_OBJECT WHERE ZE_PARENT = :1 AND ZE_TYPE = :2 ORDER BY ZE_NAME ASC");

// The layouts the statements of a transaction's requests kept: the
// request's id and the layout's pieces (segment 0 with the whole length),
// in the order of the requests' ids and each layout's segments.
const ZEDB_Statement kLayouts("SELECT O.ZE_ID, L.ZE_SEGMENT_ID, L.ZE_LENGTH, L.ZE_LAYOUT FROM ZE_OBJECT O, "
                              "ZE_SQL_LAYOUT L "
                              "WHERE O.ZE_PARENT = :1 AND O.ZE_TYPE = :2 AND L.ZE_SQL_ID = O.ZE_NUM_ATTR_04 "
                              "ORDER BY O.ZE_ID, L.ZE_SEGMENT_ID");

// The kept layouts of a transaction's requests' statements, read beside
// the requests (which come in id order too): a request takes the rows of
// its id as it comes, so that only the one being written is held.
class Kept_layouts {
public:
    explicit Kept_layouts(long transaction) : m_parent(static_cast<int32_t>(transaction))
    {
        m_txn.OpenStream(kLayouts, m_binds, m_results);
        Next();
    }

    // The complete layout of request id's statement (all its pieces read:
    // segment 0 holds the whole length), or null; ids are asked in rising
    // order.
    const ZEST_String* Of(long id)
    {
        while (m_row && m_id.Int() < id)
            Next();
        if (!m_row || m_id.Int() != id)
            return nullptr;
        m_text = ZEST_String();
        long length = 0;
        for (; m_row && m_id.Int() == id; Next()) {
            if (m_segment.Int() == 0)
                length = m_length.Int();
            m_text += m_piece;
        }
        return length > 0 && static_cast<long>(m_text.CharCount()) == length ? &m_text : nullptr;
    }

    void Commit()
    {
        if (m_row)
            m_txn.CloseStream();
        m_txn.Commit();
    }

private:
    void Next()
    {
        m_row = m_txn.Select() == ZEDB_K_ROW;
        if (!m_row)
            m_txn.CloseStream();
    }

    ZEVA_Int m_parent;
    ZEVA_Int m_kind{static_cast<int32_t>(ZE_K_OBJ_REQUEST)};
    ZEVA_Int m_id{0}, m_segment{0}, m_length{0};
    ZEST_String m_piece;
    ZEDB_Values m_binds{&m_parent, &m_kind};
    ZEDB_Values m_results{&m_id, &m_segment, &m_length, &m_piece};
    ZEDB_ReadOnlyRepositoryTxn m_txn;
    bool m_row = false;
    ZEST_String m_text;
};

// The request's text laid out at the KWF margins; a text that does not
// parse stays as stored, and nothing of the attempt stays pending. A
// statement that several requests share is laid out once per export.
// Returns whether the text is laid out.
class Reformatter {
public:
    bool operator()(ZEWK_Request& request, long references)
    {
        // A text the layout would change beyond its blanks (a literal
        // holding a carriage return or a form feed) goes out as stored.
        if (!zesm_layout_keeps_text(request.SQL_stmt().View()))
            return false;
        const long id = request.SQL_stmt_id();
        if (references > 1) {
            const auto done = m_shared.find(id);
            if (done != m_shared.end()) {
                request.SQL_stmt(done->second.first);
                return done->second.second;
            }
        }
        bool laid_out = false;
        m_sql.Statement(request.SQL_stmt());
        {
            ZEMM_DiscardScope scope;
            try {
                m_sql.Parse(ZEST_String("kwf_req_goal"));
                m_sql.Format(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT, 0);
                laid_out = true;
            } catch (const ZEEX_Exception&) {
                m_sql.Statement(request.SQL_stmt());
            }
            request.SQL_stmt(ZEST_String(m_sql.Statement()));
        }
        if (references > 1)
            m_shared.emplace(id, std::make_pair(request.SQL_stmt(), laid_out));
        return laid_out;
    }

private:
    ZESM_Sql m_sql;
    std::unordered_map<long, std::pair<ZEST_String, bool>> m_shared;
};

void Show_count()
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, ZEWK_Workload::Req_count()).ptr;
    zeut_wip_message(ZEWK_MSG_EXPORTED, ZEST_String(std::string_view(digits, static_cast<std::size_t>(end - digits))));
}

// Writes the requests of transaction t in id order as they are read, each
// with its statistics and its statement's kept layout (both read beside
// the requests, in id order) or, where none is complete, its stored text
// laid out here: nothing of the transaction is held but the request being
// written, however many requests it has.
void Write_requests(ZEWR_Report_writer& writer, long transaction, long mod, Reformatter& reformat)
{
    Kept_layouts layouts(transaction);
    ZEWK_ChildStats stats(transaction, ZE_K_OBJ_REQUEST);
    ZEWK_Request reader;
    reader.SelectChildrenById(transaction, ZE_K_OBJ_REQUEST, [&] {
        ZEWK_Request request;
        request.Id(reader.Id());
        request.TakeRow(reader);
        if (request.Stats_defined() != 0) {
            // Without its row (refused when stored) no statistics: never
            // zeros as measured figures.
            stats_struct row;
            if (stats.Of(request.Id(), &row))
                request.Req_stats() = row;
            else
                request.Stats_defined(0);
        }
        zewk_req_text_t text = zewk_req_text_t::unchecked;
        if (request.SQL_stmt_id() != 0) {
            if (const ZEST_String* layout = layouts.Of(request.Id())) {
                request.SQL_stmt(*layout);
                text = zewk_req_text_t::laid_out;
            } else {
                ZESM_Sql sql;
                sql.Id(request.SQL_stmt_id());
                sql.Select();
                request.SQL_stmt(sql.Statement());
                if (reformat(request, sql.Ref_count()))
                    text = zewk_req_text_t::laid_out;
            }
        }
        request.Mod(mod | ZEOB_K_MOD_DEPENDENTS);
        if (ZEWK_Workload::Inc_req_count() % ZEWK_Workload::Wip() == 0)
            Show_count();
        zeutwk_write_req(writer, request, 0, text);
    });
    layouts.Commit();
}

}  // namespace

void ZEWK_Workload::Export(const ZEST_String& file)
{
    Req_count(0);
    Wip(zeob_progress_interval());
    ZEST_String full;
    zewk_kwf_file_name(full, file, 1);
    ZEWR_Report_writer writer(full, 0, 80, 0, ZEWR_FLAG_CONTINUOUS | ZEWR_FLAG_BESIDE);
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
    Reformatter reformat;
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
                Write_requests(writer, t, Mod(), reformat);
            }
        }
    }
    if (Req_count() % Wip() != 0)
        Show_count();
    if (rules)
        rule.Close_export();
    writer.Close();
}
