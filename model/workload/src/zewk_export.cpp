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
// in the order of the requests' index: the pieces of one are put in order
// after reading.
const ZEDB_Statement kLayouts("SELECT O.ZE_ID, L.ZE_SEGMENT_ID, L.ZE_LENGTH, L.ZE_LAYOUT FROM ZE_OBJECT O, "
                              "ZE_SQL_LAYOUT L "
                              "WHERE O.ZE_PARENT = :1 AND O.ZE_TYPE = :2 AND L.ZE_SQL_ID = O.ZE_NUM_ATTR_04 "
                              "ORDER BY O.ZE_ID");

// The statements of a transaction's requests: the request's id, the
// statement's references, length and first piece.
const ZEDB_Statement kTexts("SELECT O.ZE_ID, S.ZE_REF_CNT, S.ZE_LENGTH, S.ZE_STATEMENT FROM ZE_OBJECT O, ZE_SQL S "
                            "WHERE O.ZE_PARENT = :1 AND O.ZE_TYPE = :2 AND S.ZE_SQL_ID = O.ZE_NUM_ATTR_04");

// Characters of a statement's text its ZE_SQL row holds; a longer text
// continues in pieces.
constexpr long kFirstPiece = 2000;

struct Stored_text {
    long references = 0;
    long length = 0;
    ZEST_String text;
};

struct Kept_layout {
    long length = 0;
    ZEST_String text;
    // The pieces after the first, by segment, until they are joined.
    std::vector<std::pair<long, ZEST_String>> rest;
    // All its pieces read (segment 0 holds the whole length): a layout
    // missing one is laid out again.
    bool complete = false;
};

// The kept layouts of a transaction's requests' statements by request id.
std::unordered_map<long, Kept_layout> Layouts_of(ZEDB_ReadOnlyRepositoryTxn& txn, long transaction)
{
    std::unordered_map<long, Kept_layout> layouts;
    ZEVA_Int parent(static_cast<int32_t>(transaction));
    ZEVA_Int kind(static_cast<int32_t>(ZE_K_OBJ_REQUEST));
    ZEVA_Int id(0), segment(0), length(0);
    ZEST_String piece;
    ZEDB_Values binds{&parent, &kind};
    ZEDB_Values results{&id, &segment, &length, &piece};
    txn.OpenStream(kLayouts, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        Kept_layout& layout = layouts[id.Int()];
        if (segment.Int() == 0) {
            layout.length = length.Int();  // the whole length
            layout.text = piece;
        } else {
            layout.rest.emplace_back(segment.Int(), piece);
        }
    }
    txn.CloseStream();
    for (auto& [request, layout] : layouts) {
        std::sort(layout.rest.begin(), layout.rest.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [number, rest] : layout.rest)
            layout.text += rest;
        layout.complete = layout.length > 0 && static_cast<long>(layout.text.CharCount()) == layout.length;
    }
    return layouts;
}

// The stored statements of a transaction's requests by request id.
std::unordered_map<long, Stored_text> Texts_of(ZEDB_ReadOnlyRepositoryTxn& txn, long transaction)
{
    std::unordered_map<long, Stored_text> texts;
    ZEVA_Int parent(static_cast<int32_t>(transaction));
    ZEVA_Int kind(static_cast<int32_t>(ZE_K_OBJ_REQUEST));
    ZEVA_Int id(0), count(0), length(0);
    ZEST_String text;
    ZEDB_Values binds{&parent, &kind};
    ZEDB_Values results{&id, &count, &length, &text};
    txn.OpenStream(kTexts, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        texts[id.Int()] = {count.Int(), length.Int(), length.Int() == 0 ? ZEST_String() : text};
    txn.CloseStream();
    return texts;
}

// The requests of a transaction by id, with their statistics and statement
// texts, as ZEWK_Request::Select(0) reads each with its dependents, in a
// few queries for all of them: the rows, the statistics of those that have
// them, the kept layouts and, only when a statement has none, the stored
// texts (a text longer than its statement's row is read through the
// statement). What each request's statement needs lands in statements:
// its references, and whether its text is laid out already.
struct Statement_of {
    long references = 0;
    bool laid_out = false;
};

std::vector<std::unique_ptr<ZEWK_Request>> Requests_of(long transaction, std::vector<Statement_of>& statements)
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    std::vector<std::unique_ptr<ZEWK_Request>> requests;
    ZEWK_Request reader;
    reader.SelectChildrenById(transaction, ZE_K_OBJ_REQUEST, [&] {
        auto request = std::make_unique<ZEWK_Request>();
        request->Id(reader.Id());
        request->TakeRow(reader);
        requests.push_back(std::move(request));
    });
    const std::unordered_map<long, Kept_layout> layouts = Layouts_of(txn, transaction);
    const auto kept = [&](const ZEWK_Request& r) {
        const auto found = layouts.find(r.Id());
        return found != layouts.end() && found->second.complete ? &found->second.text : nullptr;
    };
    const bool all_kept = std::all_of(requests.begin(), requests.end(),
                                      [&](const auto& r) { return r->SQL_stmt_id() == 0 || kept(*r) != nullptr; });
    const std::unordered_map<long, Stored_text> texts =
        all_kept ? std::unordered_map<long, Stored_text>() : Texts_of(txn, transaction);
    const bool any_stats =
        std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r->Stats_defined() != 0; });
    const auto stats = any_stats ? zewk_select_children_stats(transaction, ZE_K_OBJ_REQUEST)
                                 : std::unordered_map<long, stats_struct>();
    statements.assign(requests.size(), Statement_of{});
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ZEWK_Request& request = *requests[i];
        if (request.Stats_defined() != 0) {
            const auto row = stats.find(request.Id());
            request.Req_stats() = row != stats.end() ? row->second : stats_struct();
        }
        if (request.SQL_stmt_id() == 0)
            continue;
        if (const ZEST_String* layout = kept(request)) {
            request.SQL_stmt(*layout);
            statements[i].laid_out = true;
            continue;
        }
        const auto found = texts.find(request.Id());
        if (found != texts.end() && found->second.length <= kFirstPiece) {
            request.SQL_stmt(found->second.text);
            statements[i].references = found->second.references;
        } else {
            ZESM_Sql sql;
            sql.Id(request.SQL_stmt_id());
            sql.Select();
            request.SQL_stmt(sql.Statement());
            statements[i].references = sql.Ref_count();
        }
    }
    txn.Commit();
    return requests;
}

// The request's text laid out at the KWF margins unless it is already; a
// text that does not parse stays as stored, and nothing of the attempt
// stays pending. A statement that several requests share is laid out once
// per export.
class Reformatter {
public:
    void operator()(ZEWK_Request& request, const Statement_of& statement)
    {
        if (statement.laid_out)
            return;
        const long id = request.SQL_stmt_id();
        if (statement.references > 1) {
            const auto done = m_shared.find(id);
            if (done != m_shared.end()) {
                request.SQL_stmt(done->second);
                return;
            }
        }
        m_sql.Statement(request.SQL_stmt());
        {
            ZEMM_DiscardScope scope;
            try {
                m_sql.Parse(ZEST_String("kwf_req_goal"));
                m_sql.Format(ZEWK_KWF_LEFT, ZEWK_KWF_RIGHT, 0);
            } catch (const ZEEX_Exception&) {
                m_sql.Statement(request.SQL_stmt());
            }
            request.SQL_stmt(ZEST_String(m_sql.Statement()));
        }
        if (statement.references > 1)
            m_shared.emplace(id, request.SQL_stmt());
    }

private:
    ZESM_Sql m_sql;
    std::unordered_map<long, ZEST_String> m_shared;
};

void Show_count()
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, ZEWK_Workload::Req_count()).ptr;
    zeut_wip_message(ZEWK_MSG_EXPORTED, ZEST_String(std::string_view(digits, static_cast<std::size_t>(end - digits))));
}

}  // namespace

void ZEWK_Workload::Export(const ZEST_String& file)
{
    Req_count(0);
    Wip(zeob_progress_interval());
    ZEST_String full;
    zewk_kwf_file_name(full, file, 1);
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
    Reformatter reformat;
    std::vector<Statement_of> statements;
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
                const auto requests = Requests_of(t, statements);
                for (std::size_t i = 0; i < requests.size(); ++i) {
                    ZEWK_Request& request = *requests[i];
                    request.Mod(Mod() | ZEOB_K_MOD_DEPENDENTS);
                    reformat(request, statements[i]);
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
