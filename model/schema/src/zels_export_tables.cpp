// The set-wise reading of a schema's tables for the walks that write them.
// Per batch of tables (ZEOB_IdBatch): their ZE_OBJECT rows, their ZE_TABLE
// rows, their columns' ZE_OBJECT rows (listing them) and ZE_COLUMN rows,
// their constraints' two rows and the constraints' columns; each
// statement the same text for every batch; then the segments of the
// tables and the keys' supporting indexes with their rows, key columns and
// segments, a few statements more per batch. What stays one object at a
// time is a table the batch cannot read whole (a view, a missing row).
#include "zels_export_tables.h"

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "zecn_column.h"
#include "zect_constraint.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeid_index.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zesc_list.h"
#include "zetb_table.h"

namespace {

// Runs sql (ending with ZEOB_IdBatch::Placeholders()) for each batch of ids,
// calling each after every row fetched into results. The statement stays
// prepared on the connection: after the first batch of the process, a batch
// only binds its ids and executes.
void Stream_by_ids(ZEDB_Txn& txn, const ZEDB_Statement& sql, const std::vector<long>& ids, ZEDB_Values& results,
                   const std::function<void()>& each)
{
    ZEOB_IdBatch batch;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        batch.Fill(ids, first);
        txn.OpenStream(sql, batch.Binds(), results);
        while (txn.Select() == ZEDB_K_ROW)
            each();
        txn.CloseStream();
    }
}

struct Child {
    long id, parent;
};

std::vector<long> Ids_of(const std::vector<Child>& children)
{
    std::vector<long> ids;
    ids.reserve(children.size());
    for (const Child& c : children)
        ids.push_back(c.id);
    return ids;
}

// Copies of prototype (made by copy, of prototype's class), one per id
// found, with its ZE_OBJECT row.
template <class Object, class Copy>
std::unordered_map<long, std::unique_ptr<Object>> Read_objects(const Object& prototype, const std::vector<long>& ids,
                                                               Copy copy)
{
    std::unordered_map<long, std::unique_ptr<Object>> read;
    std::unique_ptr<Object> cursor(copy(prototype));
    cursor->SelectByIds(ids, [&] { read[cursor->Id()].reset(copy(*cursor)); });
    return read;
}

// The children of type under parents in each parent's position order (as
// ZEOB_Base::Select_03 lists them for one parent), listed and each read
// into a copy of prototype (made by copy, of prototype's class) with its
// ZE_OBJECT row, in one pass.
template <class Object, class Copy>
std::vector<Child> Read_children(const Object& prototype, ze_type_t type, const std::vector<long>& parents, Copy copy,
                                 std::unordered_map<long, std::unique_ptr<Object>>& read)
{
    std::vector<Child> listed;
    std::unique_ptr<Object> cursor(copy(prototype));
    cursor->SelectChildrenOf(parents, type, [&] {
        listed.push_back({cursor->Id(), cursor->Parent()});
        read[cursor->Id()].reset(copy(*cursor));
    });
    return listed;
}

// A copy of an object whose class has its own Clone.
template <class Object>
Object* Clone_of(const Object& object)
{
    return static_cast<Object*>(object.Clone());
}

// A copy of a column of its own class (a target's column has no Clone of
// its own: Clone would give a ZECN_Column).
ZECN_Column* Column_copy(const ZECN_Column& column)
{
    if (const auto* target = dynamic_cast<const ZECN_CvnColumn*>(&column))
        return new ZECN_CvnColumn(*target);
    return new ZECN_Column(column);
}

// One batch of tables being read: the tables read so far and those that
// must be read one by one.
class Batch {
public:
    Batch(ZETB_Table& prototype, const std::vector<long>& ids, bool target)
        : m_prototype(prototype), m_ids(ids), m_target(target)
    { }

    void Read(ZEDB_Txn& txn)
    {
        m_tables = Read_objects(m_prototype, m_ids, Clone_of<ZETB_Table>);
        Read_table_rows(txn);
        if (m_target)
            Read_segments();
        if (m_prototype.Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
            Read_columns(txn);
            Read_constraints(txn);
        }
    }

    // Hands each table in the order of ids.
    void Hand(const std::function<void(ZETB_Table&)>& take)
    {
        for (long id : m_ids) {
            auto found = m_tables.find(id);
            if (found == m_tables.end() || m_incomplete.count(id) != 0) {
                m_prototype.Id(id);
                m_prototype.Select(0, 0);
                take(m_prototype);
                continue;
            }
            take(*found->second);
            m_tables.erase(found);
        }
    }

private:
    ZETB_Table* Table(long id)
    {
        auto found = m_tables.find(id);
        return found == m_tables.end() || m_incomplete.count(id) != 0 ? nullptr : found->second.get();
    }

    void Read_table_rows(ZEDB_Txn& txn)
    {
        static const ZEDB_Statement sql(
            ("SELECT ZE_TABLE,ZE_DATABASE,ZE_LSCHEMA,ZE_ANALYSIS_STATUS,ZE_NUM_01,ZE_NUM_02,ZE_NUM_03,ZE_NUM_04,"
             "ZE_NUM_05,ZE_NUM_06,ZE_NUM_07,ZE_NUM_08,ZE_NUM_09,ZE_NUM_10,ZE_CARD FROM ZE_TABLE WHERE ZE_TABLE IN " +
             ZEOB_IdBatch::Placeholders())
                .c_str());
        std::unique_ptr<ZETB_Table> row(static_cast<ZETB_Table*>(m_prototype.Clone()));
        ZEVA_Int id(0);
        ZEDB_Values results{&id, row->AddrDatabase(), row->AddrLschema(), row->AddrAnalysis_status()};
        for (int n = 1; n <= 10; ++n)
            results.Add(row->AddrNum(n));
        results.Add(row->AddrCardinality());
        std::unordered_set<long> found;
        Stream_by_ids(txn, sql, m_ids, results, [&] {
            ZETB_Table* table = Table(id.Int());
            if (table == nullptr || !found.insert(id.Int()).second)
                return;
            *table->AddrDatabase() = *row->AddrDatabase();
            *table->AddrLschema() = *row->AddrLschema();
            *table->AddrAnalysis_status() = *row->AddrAnalysis_status();
            for (int n = 1; n <= 10; ++n)
                *table->AddrNum(n) = *row->AddrNum(n);
            *table->AddrCardinality() = *row->AddrCardinality();
        });
        for (const auto& [table_id, table] : m_tables) {
            // A view's query is a stored statement of its own: the view is
            // read as one object.
            if (found.count(table_id) == 0 || table->Table_type() != ZETB_TABLE)
                m_incomplete.insert(table_id);
        }
    }

    // The segments of the target's tables, read together as
    // ZETB_CvnTable::Select reads each one; a table whose segment row is
    // missing is read again as one object, failing as it fails there.
    void Read_segments()
    {
        std::vector<ZEOB_Base*> segments;
        for (const auto& [id, table] : m_tables) {
            auto* target = static_cast<ZETB_CvnTable*>(table.get());
            if (m_incomplete.count(id) != 0 || target->Segment_id() == 0)
                continue;
            target->Segment().Id(target->Segment_id());
            segments.push_back(&target->Segment());
        }
        const std::unordered_set<long> found = ZEOB_Base::SelectRowsById(segments);
        for (const auto& [id, table] : m_tables) {
            auto* target = static_cast<ZETB_CvnTable*>(table.get());
            if (target->Segment_id() != 0 && found.count(target->Segment_id()) == 0)
                m_incomplete.insert(id);
        }
    }

    void Read_columns(ZEDB_Txn& txn)
    {
        static const ZEDB_Statement sql(
            ("SELECT ZE_COLUMN, ZE_UPD_MAX, ZE_UPD_AVG, ZE_UPD_SUM, ZE_CARD FROM ZE_COLUMN WHERE ZE_COLUMN IN " +
             ZEOB_IdBatch::Placeholders())
                .c_str());
        std::unique_ptr<ZECN_Column> prototype;
        if (m_target)
            prototype = std::make_unique<ZECN_CvnColumn>();
        else
            prototype = std::make_unique<ZECN_Column>();
        prototype->Mod(m_prototype.Mod());
        std::unordered_map<long, std::unique_ptr<ZECN_Column>> columns;
        const std::vector<Child> listed = Read_children(*prototype, ZE_K_OBJ_COLUMN, m_ids, Column_copy, columns);
        std::unique_ptr<ZECN_Column> row(Column_copy(*prototype));
        ZEVA_Int id(0);
        ZEDB_Values results{&id, row->AddrUpd_max(), row->AddrUpd_avg(), row->AddrUpd_sum(), row->AddrCardinality()};
        std::unordered_set<long> found;
        Stream_by_ids(txn, sql, Ids_of(listed), results, [&] {
            auto column = columns.find(id.Int());
            if (column == columns.end() || !found.insert(id.Int()).second)
                return;
            *column->second->AddrUpd_max() = *row->AddrUpd_max();
            *column->second->AddrUpd_avg() = *row->AddrUpd_avg();
            *column->second->AddrUpd_sum() = *row->AddrUpd_sum();
            *column->second->AddrCardinality() = *row->AddrCardinality();
        });
        for (const Child& child : listed) {
            ZETB_Table* table = Table(child.parent);
            if (table == nullptr)
                continue;
            auto column = columns.find(child.id);
            if (column == columns.end() || found.count(child.id) == 0) {
                m_incomplete.insert(child.parent);
                continue;
            }
            zesc_append(table->Columns(), column->second.release(), ZELI_REFERENCE);
        }
    }

    void Read_constraints(ZEDB_Txn& txn)
    {
        static const ZEDB_Statement sql(
            ("SELECT ZE_CONSTRAINT, ZE_DATABASE, ZE_NUM_01, ZE_NUM_02, ZE_NUM_03, ZE_NUM_04, ZE_NUM_05, ZE_NUM_06, "
             "ZE_NUM_07, ZE_NUM_08, ZE_NUM_09, ZE_NUM_10, ZE_NUM_11, ZE_STR_01 FROM ZE_CONSTRAINT WHERE ZE_CONSTRAINT "
             "IN " +
             ZEOB_IdBatch::Placeholders())
                .c_str());
        static const ZEDB_Statement key_columns(
            ("SELECT ZE_CONSTRAINT, ZE_POSITION, ZE_COLUMN, ZE_COLUMN_NAME, ZE_REF_COLUMN, ZE_REF_COLUMN_NAME FROM "
             "ZE_CONSTRAINT_COLUMN WHERE ZE_CONSTRAINT IN " +
             ZEOB_IdBatch::Placeholders() + " ORDER BY ZE_CONSTRAINT ASC, ZE_POSITION ASC")
                .c_str());
        std::unique_ptr<ZECT_Constraint> prototype;
        if (m_target)
            prototype = std::make_unique<ZECT_CvnConstraint>();
        else
            prototype = std::make_unique<ZECT_Constraint>();
        prototype->Mod(m_prototype.Mod());
        std::unordered_map<long, std::unique_ptr<ZECT_Constraint>> constraints;
        const std::vector<Child> listed =
            Read_children(*prototype, ZE_K_OBJ_CONSTRAINT, m_ids, Clone_of<ZECT_Constraint>, constraints);
        const std::vector<long> ids = Ids_of(listed);
        {
            std::unique_ptr<ZECT_Constraint> row(static_cast<ZECT_Constraint*>(prototype->Clone()));
            ZEVA_Int id(0);
            ZEDB_Values results{&id, row->AddrDatabase()};
            for (int n = 1; n <= 11; ++n)
                results.Add(row->AddrNum(n));
            results.Add(row->AddrStr01());
            std::unordered_set<long> found;
            Stream_by_ids(txn, sql, ids, results, [&] {
                auto constraint = constraints.find(id.Int());
                if (constraint == constraints.end() || !found.insert(id.Int()).second)
                    return;
                ZECT_Constraint& c = *constraint->second;
                *c.AddrDatabase() = *row->AddrDatabase();
                for (int n = 1; n <= 11; ++n)
                    *c.AddrNum(n) = *row->AddrNum(n);
                c.AddrStr01()->Copy(*row->AddrStr01());
            });
            for (auto it = constraints.begin(); it != constraints.end();) {
                if (found.count(it->first) == 0)
                    it = constraints.erase(it);  // its table is read as one object
                else
                    ++it;
            }
        }
        if (prototype->Mod_is_set(ZEOB_K_MOD_DEPENDENTS)) {
            ZECT_Constraint_column row;
            ZEDB_Values results{row.AddrConstraint(),  row.AddrPosition(),   row.AddrColumn(),
                                row.AddrColumn_name(), row.AddrRef_column(), row.AddrRef_column_name()};
            Stream_by_ids(txn, key_columns, ids, results, [&] {
                auto constraint = constraints.find(row.Constraint());
                if (constraint != constraints.end())
                    zesc_append(constraint->second->Columns(), new ZECT_Constraint_column(row), ZELI_REFERENCE);
            });
        }
        const std::unordered_set<long> keys = Read_key_indexes(listed, constraints);
        for (const Child& child : listed) {
            ZETB_Table* table = Table(child.parent);
            if (table == nullptr)
                continue;
            auto constraint = constraints.find(child.id);
            if (constraint == constraints.end() || keys.count(child.id) == 0) {
                m_incomplete.insert(child.parent);
                continue;
            }
            zesc_append(table->Constraints(), constraint->second.release(), ZELI_REFERENCE);
        }
    }

    // The supporting indexes of the enabled keys of the target, read
    // together as ZECT_CvnConstraint::Select reads each one: the ids of the
    // constraints that need none or whose index was read whole.
    std::unordered_set<long>
    Read_key_indexes(const std::vector<Child>& listed,
                     const std::unordered_map<long, std::unique_ptr<ZECT_Constraint>>& constraints)
    {
        std::unordered_set<long> ready;
        std::vector<ZEID_Index*> indexes;
        std::vector<long> owners;
        for (const Child& child : listed) {
            auto constraint = constraints.find(child.id);
            if (constraint == constraints.end() || Table(child.parent) == nullptr)
                continue;
            auto* key = dynamic_cast<ZECT_CvnConstraint*>(constraint->second.get());
            if (key == nullptr || !key->Use_index() || key->Index_id() == 0) {
                ready.insert(child.id);
                continue;
            }
            ZEID_CvnIndex* index = key->Get_cindex();
            index->Id(key->Index_id());
            indexes.push_back(index);
            owners.push_back(child.id);
        }
        const std::vector<bool> whole = ZEID_Index::SelectMany(indexes);
        for (std::size_t i = 0; i < owners.size(); ++i) {
            if (whole[i])
                ready.insert(owners[i]);
        }
        return ready;
    }

    ZETB_Table& m_prototype;
    const std::vector<long>& m_ids;
    const bool m_target;
    std::unordered_map<long, std::unique_ptr<ZETB_Table>> m_tables;
    std::unordered_set<long> m_incomplete;
};

}  // namespace

void zels_select_tables(ZETB_Table& prototype, const std::vector<long>& ids,
                        const std::function<void(ZETB_Table&)>& take)
{
    const bool target = typeid(prototype) == typeid(ZETB_CvnTable);
    if ((!target && typeid(prototype) != typeid(ZETB_Table)) || prototype.Mod_is_set(ZEOB_K_MOD_ADDED)) {
        for (long id : ids) {
            prototype.Id(id);
            prototype.Select(0, 0);
            take(prototype);
        }
        return;
    }
    ZEDB_ReadOnlyRepositoryTxn txn;
    for (std::size_t first = 0; first < ids.size(); first += ZEOB_IdBatch::kSize) {
        const std::vector<long> batch(
            ids.begin() + static_cast<std::ptrdiff_t>(first),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), first + ZEOB_IdBatch::kSize)));
        Batch read(prototype, batch, target);
        read.Read(txn);
        read.Hand(take);
    }
    txn.Commit();
}
