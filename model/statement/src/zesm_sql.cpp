// ZESM_Sql: the statement record, its accessors and its stored form in
// ZE_SQL and ZE_SQL_SEG (zesm_sql.h). Parsing and formatting are in
// zesm_parse.cpp and zesm_format.cpp.
#include "zesm_sql.h"

#include <string>
#include <vector>

#include "zedb_values.h"
#include "zedb_txn.h"
#include "zeex_signal.h"
#include "zesm_msgids.h"
#include "zesm_names.h"
#include "zest_utf8.h"

namespace {

// Characters of text kept in ZE_STATEMENT and in each ZE_SQL_SEG piece.
constexpr long kPiece = 2000;

const ZEDB_Statement kFindHash("SELECT ZE_SQL_ID, ZE_LENGTH FROM ZE_SQL WHERE ZE_SQL_HASH_ID = :1 AND ZE_ID = :2");
const ZEDB_Statement kAddReference("UPDATE ZE_SQL SET ZE_REF_CNT = ZE_REF_CNT + 1 WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kNextId("SELECT ZE_SQL_ID_SEQUENCE.NEXTVAL FROM ZE_REP_CONTROL");
const ZEDB_Statement
    kInsert("INSERT INTO ZE_SQL (ZE_SQL_ID,ZE_LENGTH,ZE_REF_CNT,ZE_PARSED,ZE_CACHE_ADDR,ZE_SQL_HASH_ID,"
            "ZE_STATEMENT,ZE_ID,ZE_ORIGINAL_HASH_ID) VALUES (:1,:2,:3,:4,:5,:6,:7,:8,:9)");
const ZEDB_Statement kInsertPiece("INSERT INTO ZE_SQL_SEG (ZE_SQL_ID,ZE_SEGMENT_ID,ZE_LENGTH,ZE_SEGMENT) VALUES "
                                  "(:1,:2,:3,:4)");
const ZEDB_Statement kSelect("SELECT ZE_REF_CNT,ZE_LENGTH,ZE_PARSED,ZE_STATEMENT,ZE_CACHE_ADDR,ZE_ORIGINAL_HASH_ID "
                             "FROM ZE_SQL WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kSelectText("SELECT ZE_STATEMENT FROM ZE_SQL WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kPieces("SELECT ZE_SEGMENT FROM ZE_SQL_SEG WHERE ZE_SQL_ID = :1 ORDER BY ZE_SEGMENT_ID");
const ZEDB_Statement kReferences("SELECT ZE_REF_CNT FROM ZE_SQL WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kDelete("DELETE FROM ZE_SQL WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kDeletePieces("DELETE FROM ZE_SQL_SEG WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kInsertLayout("INSERT INTO ZE_SQL_LAYOUT (ZE_SQL_ID,ZE_SEGMENT_ID,ZE_LENGTH,ZE_LAYOUT) VALUES "
                                   "(:1,:2,:3,:4)");
const ZEDB_Statement kDeleteLayout("DELETE FROM ZE_SQL_LAYOUT WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kDropReference("UPDATE ZE_SQL SET ZE_REF_CNT = ZE_REF_CNT - 1 WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kSelectParsed("SELECT ZE_PARSED FROM ZE_SQL WHERE ZE_SQL_ID = :1");
const ZEDB_Statement kUpdateParsed("UPDATE ZE_SQL SET ZE_PARSED = :1 WHERE ZE_SQL_ID = :2");

// The analysis tables, in the order their rows are deleted.
const char* const kAnalysisTables[] = {
    "ZE_SQL_EXPRESSION",   "ZE_SQL_CONTEXT",       "ZE_SQL_GROUP_BY_COLUMN", "ZE_SQL_ORDER_BY_COLUMN",
    "ZE_SQL_WHERE_COLUMN", "ZE_SQL_SELECT_COLUMN", "ZE_SQL_UPDATE_COLUMN",   "ZE_SQL_HINT",
};

// The text of a stored statement: its ZE_STATEMENT and, when it is longer
// than one piece, its ZE_SQL_SEG pieces in order. A NULL column (an empty
// text is stored as NULL) reads as empty.
template <class Txn>
ZEST_String& Stored_text(Txn& txn, ZEVA_Int& id, long length, const ZEST_String& first, ZEST_String& out)
{
    out.Copy(length == 0 ? ZEST_String() : first);
    if (length > kPiece) {
        ZEST_String piece;
        ZEDB_Values binds{&id};
        ZEDB_Values results{&piece};
        txn.OpenStream(kPieces, binds, results);
        while (txn.Select() == 7083)
            out += piece;
        txn.CloseStream();
    }
    return out;
}

// Stores text in pieces of kPiece characters under statement id: the
// first piece in segment 0 with the whole length, the rest in segments 1,
// 2, ... with their own. Each piece is cut at the byte offset its last
// character ends at, found from where the piece before ended, so storing
// stays linear in the text's length.
void Insert_pieces(ZEDB_ReadWriteRepositoryTxn& txn, const ZEDB_Statement& insert, ZEVA_Int& id,
                   const ZEST_String& text, long first_segment)
{
    const std::string_view bytes = text.View();
    ZEVA_Int segment(static_cast<int32_t>(first_segment)), length(0);
    ZEST_String piece;
    std::size_t from = first_segment == 0 ? 0 : zest_utf8::Offset(bytes.data(), bytes.size(), kPiece);
    while (from < bytes.size()) {
        const std::size_t size = zest_utf8::Offset(bytes.data() + from, bytes.size() - from, kPiece);
        piece = ZEST_String(bytes.substr(from, size));
        length.Set(static_cast<int32_t>(from == 0 ? text.CharCount() : zest_utf8::Count(piece.Text(), size)));
        txn.ExecuteSql(insert, ZEDB_Values{&id, &segment, &length, &piece});
        segment.Set(segment.Int() + 1);
        from += size;
    }
}

[[noreturn]] void Statement_missing()
{
    ZEST_String what;
    what.LoadMessage(ZESM_MSG_STATEMENT);
    zesm_signal_not_found(what);
}

}  // namespace

void zesm_log_sql_not_found(const ZEST_String& name1, const ZEST_String& name2)
{
    zeex_signal_throw<ZESM_Error>(ZESM_MSG_NAME_NOT_FOUND, name1, name2);
}

void zesm_signal_not_found(const ZEST_String& what)
{
    zeex_signal_throw(ZESM_MSG_NOT_FOUND, what);
}

ZESM_Sql::ZESM_Sql()
{
    m_sqlHashId.DataType(ZEVA_K_UNSIGNED);
    m_originalHashId.DataType(ZEVA_K_UNSIGNED);
}

ZESM_Sql::ZESM_Sql(zepr_tree* tree) : ZESM_Sql()
{
    m_tree = tree;
    m_ownsTree = false;
}

ZESM_Sql::~ZESM_Sql()
{
    Release_own_tree();
}

const char* ZESM_Sql::Default_cache()
{
    return "EEEEEEEEEEEEEEEE";
}

void ZESM_Sql::Release_own_tree()
{
    if (m_ownsTree && m_tree != nullptr)
        ZEPR_TreeOps::Release_tree(m_tree);
    m_tree = nullptr;
    m_numberTexts.clear();
    m_numbersTree = nullptr;
    m_validated = 0;
}

long ZESM_Sql::Id(long id)
{
    Statement(ZEST_String());
    m_id.Set(static_cast<int32_t>(id));
    return Id();
}

uint32_t ZESM_Sql::Sql_hash_id(uint32_t hash)
{
    m_sqlHashId.Set(static_cast<int32_t>(hash));
    return Sql_hash_id();
}

uint32_t ZESM_Sql::Original_hash_id(uint32_t hash)
{
    m_originalHashId.Set(static_cast<int32_t>(hash));
    return Original_hash_id();
}

long ZESM_Sql::Parsed(long value)
{
    m_parsed.Set(static_cast<int32_t>(value));
    return Parsed();
}

long ZESM_Sql::Length(long value)
{
    m_length.Set(static_cast<int32_t>(value));
    return Length();
}

long ZESM_Sql::Ref_count(long value)
{
    m_refCount.Set(static_cast<int32_t>(value));
    return Ref_count();
}

long ZESM_Sql::Tune(long id)
{
    m_tune.Set(static_cast<int32_t>(id));
    return Tune();
}

const ZEST_String& ZESM_Sql::Statement(const ZEST_String& text)
{
    m_statement.Copy(text);
    m_layout.Copy("");
    m_layoutInput.Copy("");
    m_length.Set(static_cast<int32_t>(m_statement.CharCount()));
    Release_own_tree();
    return m_statement;
}

zepr_tree* ZESM_Sql::Tree(zepr_tree* tree)
{
    if (tree != m_tree)
        Release_own_tree();
    m_validated = 0;
    return m_tree = tree;
}

void ZESM_Sql::Keep_layout(long left, long right)
{
    // A text that a layout would change beyond its blanks keeps none: its
    // readers write it as it is.
    if (!zesm_layout_keeps_text(m_statement.View())) {
        m_layout.Copy("");
        m_layoutInput.Copy("");
        return;
    }
    m_layout.Copy(Laid_out(left, right, 0));
    m_layoutInput.Copy(m_tree == nullptr ? ZEST_String() : Parse_input(m_statement));
}

void ZESM_Sql::Compute_hash()
{
    m_sqlHashId.Set(static_cast<int32_t>(m_statement.ComputeHash()));
}

void ZESM_Sql::Insert()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    std::string_view text = m_statement.View();
    if (!text.empty() && text.back() == ';')
        m_statement.Copy(ZEST_String(text.substr(0, text.size() - 1)));
    const long n = static_cast<long>(m_statement.CharCount());
    m_originalHashId.Set(m_sqlHashId.Int());
    Compute_hash();

    // The stored statements of this session with the same hash: one whose
    // whole text is the same gains the reference.
    std::vector<std::pair<int32_t, long>> candidates;
    {
        ZEVA_Int id(0), length(0);
        ZEDB_Values binds{&m_sqlHashId, &m_tune};
        ZEDB_Values results{&id, &length};
        txn.OpenStream(kFindHash, binds, results);
        while (txn.Select() == 7083)
            candidates.emplace_back(id.Int(), length.Int());
        txn.CloseStream();
    }
    for (const auto& [candidate, length] : candidates) {
        if (length != n)
            continue;
        ZEVA_Int id(candidate);
        ZEST_String first, stored;
        txn.Select(kSelectText, ZEDB_Values{&id}, ZEDB_Values{&first});
        if (Stored_text(txn, id, length, first, stored).View() != m_statement.View())
            continue;
        txn.ExecuteSql(kAddReference, ZEDB_Values{&id});
        m_id.Set(candidate);
        txn.Commit();
        return;
    }

    m_length.Set(static_cast<int32_t>(n));
    m_refCount.Set(1);
    {
        ZEDB_ReadOnlyRepositoryTxn read;
        if (read.Select(kNextId, nullptr, ZEDB_Values{&m_id}) != 7083)
            zeex_signal_throw(ZESM_MSG_REPOSITORY_INVALID);
        read.Commit();
    }
    ZEST_String first = n > kPiece ? m_statement.Left(kPiece) : m_statement;
    txn.ExecuteSql(kInsert,
                   ZEDB_Values{&m_id, &m_length, &m_refCount, &m_parsed, &m_cacheAddress, &m_sqlHashId, &first, &m_tune,
                               &m_originalHashId});
    Insert_pieces(txn, kInsertPiece, m_id, m_statement, 1);
    // The layout of the text as it was parsed is the stored text's only when
    // both hand the parser the same input.
    if (m_layoutInput.IsNotEmpty() && m_layoutInput.View() == Parse_input(m_statement).View())
        Insert_pieces(txn, kInsertLayout, m_id, m_layout, 0);
    txn.Commit();
}

void ZESM_Sql::Select()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEST_String first;
    if (txn.Select(kSelect, ZEDB_Values{&m_id},
                   ZEDB_Values{&m_refCount, &m_length, &m_parsed, &first, &m_cacheAddress, &m_originalHashId}) != 7083)
        Statement_missing();
    Stored_text(txn, m_id, m_length.Int(), first, m_statement);
    m_length.Set(static_cast<int32_t>(m_statement.CharCount()));
    txn.Commit();
}

void ZESM_Sql::Delete()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    ZEVA_Int references(0);
    if (txn.Select(kReferences, ZEDB_Values{&m_id}, ZEDB_Values{&references}) != 7083)
        return;
    if (references.Int() == 1) {
        txn.Delete(kDelete, ZEDB_Values{&m_id});
        txn.DeleteIfExists(kDeletePieces, ZEDB_Values{&m_id});
        txn.DeleteIfExists(kDeleteLayout, ZEDB_Values{&m_id});
        Delete_all_parsed();
    } else {
        txn.ExecuteSql(kDropReference, ZEDB_Values{&m_id});
    }
    txn.Commit();
}

void ZESM_Sql::Select_parsed()
{
    ZEDB_ReadOnlyRepositoryTxn txn;
    if (txn.Select(kSelectParsed, ZEDB_Values{&m_id}, ZEDB_Values{&m_parsed}) != 7083)
        Statement_missing();
    txn.Commit();
}

void ZESM_Sql::Update_parsed()
{
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kUpdateParsed, ZEDB_Values{&m_parsed, &m_id});
    txn.Commit();
}

void ZESM_Sql::Delete_all_parsed()
{
    for (const char* table : kAnalysisTables)
        Delete_parsed(table);
}

void ZESM_Sql::Delete_parsed(const char* table)
{
    // The table name comes from the fixed list above, never from outside.
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(ZEST_String((std::string("DELETE FROM ") + table + " WHERE ZE_SQL_ID = :1").c_str()),
                       ZEDB_Values{&m_id});
    txn.Commit();
}
