// The schema the workload's tests analyse statements against, built
// through the schema and storage objects' own Insert on a fresh repository:
// a tuning session S1 with one database DB and two schemas.
//
//   APP.T     A (10 values), B (-1: as many as rows), C (100)   1,000 rows
//   APP.U     A, B                                                500 rows
//   APP.T1    A, B;  APP.T2  B, C
//   APP.V1    view: SELECT A, B FROM APP.T
//   APP.V2    view over V1: SELECT A FROM APP.V1
//   APP.V12   view over two views: SELECT V1.A, V2.A B FROM APP.V1, APP.V2
//   APP.S     private synonym for APP.U
//   APP.MYFUNC  stored function
//   OTHER.W   X, Y
//   OTHER.TP  P, Q   (reached through the PUBLIC synonym PT of DB)
//
// Ids by name: Table("APP.T"), Column("APP.T.A").
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../core/tests/zeob_test_env.h"
#include "zecn_column.h"
#include "zefn_function.h"
#include "zeob_base.h"
#include "zeob_types.h"
#include "zesy_synonym.h"
#include "zetb_table.h"
#include "zeur_user_rule.h"

struct WorkloadSchema {
    long session = 0;
    long database = 0;
    std::map<std::string, long> ids;  // "APP", "APP.T", "APP.T.A", ...

    long Schema(const std::string& name) const { return ids.at(name); }
    long Table(const std::string& name) const { return ids.at(name); }
    long Column(const std::string& name) const { return ids.at(name); }

    static long Row(long parent, ze_type_t type, const char* name)
    {
        ZEOB_Base o;
        o.Parent(parent);
        o.Type(type);
        o.Name(ZEST_String(name));
        o.Insert();
        return o.Id();
    }

    // A table with its columns (name, cardinality) and its cardinality.
    void Table(const std::string& owner, const std::string& name,
               const std::vector<std::pair<std::string, double>>& columns, double cardinality)
    {
        ZETB_CvnTable table;
        table.Name(ZEST_String(name.c_str()));
        table.Lschema(Schema(owner));
        table.Database(database);
        table.Lschema_name(ZEST_String(owner.c_str()));
        table.Default_lschema_name(ZEST_String(owner.c_str()));
        table.Cardinality(cardinality);
        for (const auto& [column, values] : columns) {
            auto* c = new ZECN_CvnColumn;
            c->Name(ZEST_String(column.c_str()));
            c->Cardinality(values);
            table.Columns().Append(c, ZELI_REFERENCE);
        }
        table.Insert();
        Keep(owner + "." + name, table.Table());
        ZECN_Column::Purge_list(table.Columns());
    }

    // A view with its query (stored as a statement, View_id naming it) and
    // its columns.
    void View(const std::string& owner, const std::string& name, const char* query,
              const std::vector<std::string>& columns)
    {
        ZETB_CvnTable view;
        view.Name(ZEST_String(name.c_str()));
        view.Lschema(Schema(owner));
        view.Database(database);
        view.Lschema_name(ZEST_String(owner.c_str()));
        view.Default_lschema_name(ZEST_String(owner.c_str()));
        view.Table_type(ZETB_VIEW);
        view.View(ZEST_String(query));
        for (const std::string& column : columns) {
            auto* c = new ZECN_CvnColumn;
            c->Name(ZEST_String(column.c_str()));
            view.Columns().Append(c, ZELI_REFERENCE);
        }
        view.Insert();
        Keep(owner + "." + name, view.Table());
        ZECN_Column::Purge_list(view.Columns());
    }

    void Synonym(const std::string& owner, const char* name, const char* ref_owner, const char* ref_name)
    {
        ZESY_CvnSynonym s;
        s.Name(ZEST_String(name));
        if (owner == "PUBLIC") {
            s.Public(1);
            s.Parent(database);
        } else {
            s.Parent_name(ZEST_String(owner.c_str()));
            s.Parent(Schema(owner));
        }
        s.Database(database);
        s.Default_lschema_name(s.Parent_name());
        s.Ref_object_owner_name(ZEST_String(ref_owner));
        s.Ref_object_name(ZEST_String(ref_name));
        s.Status(0x801);
        s.Insert();
    }

    void Function(const std::string& owner, const char* name)
    {
        ZEFN_CvnFunction f;
        f.Name(ZEST_String(name));
        f.Parent(Schema(owner));
        f.Database(database);
        f.Lschema_name(ZEST_String(owner.c_str()));
        f.Default_lschema_name(ZEST_String(owner.c_str()));
        f.Status(0x801);
        f.Insert();
        Keep(owner + "." + name, f.Id());
    }

    void Make()
    {
        session = Row(0, ZE_K_OBJ_TUNE_SESSION, "S1");
        database = Row(session, ZE_K_OBJ_DATABASE, "DB");
        for (const char* owner : {"APP", "OTHER"})
            ids[owner] = Row(database, ZE_K_OBJ_LSCHEMA, owner);
        Table("APP", "T", {{"A", 10}, {"B", -1}, {"C", 100}}, 1000);
        Table("APP", "U", {{"A", 5}, {"B", 50}}, 500);
        Table("APP", "T1", {{"A", 20}, {"B", 30}}, 200);
        Table("APP", "T2", {{"B", 40}, {"C", 60}}, 300);
        Table("OTHER", "W", {{"X", 1}, {"Y", 2}}, 10);
        Table("OTHER", "TP", {{"P", 3}, {"Q", 4}}, 20);
        View("APP", "V1", "SELECT A, B FROM APP.T", {"A", "B"});
        View("APP", "V2", "SELECT A FROM APP.V1", {"A"});
        View("APP", "V12", "SELECT V1.A, V2.A B FROM APP.V1, APP.V2", {"A", "B"});
        Synonym("APP", "S", "APP", "U");
        Synonym("PUBLIC", "PT", "OTHER", "TP");
        Function("APP", "MYFUNC");
    }

private:
    // Keeps the id of an object and of its columns.
    void Keep(const std::string& name, long id)
    {
        ids[name] = id;
        for (const std::string& column : Columns_of(id))
            ids[name + "." + column] = Child(id, column);
    }

    static std::vector<std::string> Columns_of(long table)
    {
        std::vector<std::string> names;
        ZECN_CvnColumn reader;
        reader.Table(table);
        ZELI_List loaded;
        reader.LoadRepositoryColumns(loaded, 0);
        for (const ZELI_ListEntry* e = loaded.Head(); e != nullptr; e = e->Next())
            names.emplace_back(static_cast<ZECN_Column*>(e->Element())->Name().View());
        ZECN_Column::Purge_list(loaded);
        return names;
    }

    static long Child(long parent, const std::string& name)
    {
        ZEOB_Base probe;
        probe.Parent(parent);
        probe.Type(ZE_K_OBJ_COLUMN);
        probe.Name(ZEST_String(name.c_str()));
        probe.SelectChildByNameType(1);
        return probe.Id();
    }
};

// The base rules of the name templates of imported workload objects, as the
// default rule file gives them (APP_1, PRG_1, TRN_1, REQ_1, ...).
inline void zewk_insert_name_templates()
{
    const char* const templates[][2] = {{"application_template", "APP[_][COUNT]"},
                                        {"program_template", "PRG[_][COUNT]"},
                                        {"transaction_template", "TRN[_][COUNT]"},
                                        {"request_template", "REQ[_][COUNT]"}};
    for (const auto& t : templates) {
        ZEUR_User_rule r;
        r.Owner_id(0);
        r.Rule_type(ZE_K_OBJ_WORKLOAD);
        r.Rule_name(ZEST_String(t[0]));
        r.Datatype(ZEUR_K_DT_STRING);
        r.String(ZEST_String(t[1]));
        r.Insert();
    }
}

// A fresh repository per test with the control row and the schema above.
class WorkloadSchemaTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        ControlRow();
        m_schema.Make();
    }

    WorkloadSchema m_schema;
};
