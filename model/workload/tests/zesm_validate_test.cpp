// The semantic analysis (ZESM_Sql::Validate) against the schema fixture:
// the annotations it writes into the parse tree (re-marked opcodes, the
// objects named, the table occurrence each column is bound to, statement
// parts), the view list and view columns, its refusals, and the lookup
// cache that gives the same answers with fewer repository statements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zemm_message.h"
#include "zeob_hierarchy.h"
#include "zesm_analysis.h"
#include "zesm_grammar_tables.h"
#include "zesm_lookup.h"
#include "zesm_sql.h"
#include "zewk_schema_fixture.h"

namespace {

// The name the fixture gives id ("APP.T", "APP.T.A"), "-" before a negated
// (view) id, "#id" for an id the fixture does not know.
std::string Name_of(const WorkloadSchema& schema, long id)
{
    const long magnitude = id < 0 ? -id : id;
    for (const auto& [name, known] : schema.ids)
        if (known == magnitude)
            return (id < 0 ? "-" : "") + name;
    return "#" + std::to_string(id);
}

std::string Leaf_text(const zepr_tree* t)
{
    return t->count == ZEPR_LEAF_STRING ? std::string(t->string_value->View()) : "?";
}

// The tag of each table-name node and the table its name leaf names.
void Tables(const WorkloadSchema& schema, const zepr_tree* t, std::map<uint16_t, std::string>& out)
{
    if (t->IsLeaf())
        return;
    if (t->opcode == ZESM_OP_TABLE_NAME)
        for (unsigned i = 0; i < t->count; ++i)
            if (t->Child(i)->IsLeaf() && t->Child(i)->reference != 0)
                out[t->tag] = Name_of(schema, static_cast<int32_t>(t->Child(i)->reference));
    for (unsigned i = 0; i < t->count; ++i)
        Tables(schema, t->Child(i), out);
}

// The annotations of a tree, one item per table name and column reference
// in preorder: "T:APP.T/1" (a table's name leaf, its statement part), and
// "21:A=APP.T.A@APP.T/1" (the re-marked opcode, the name as written, the
// column its leaf names, the table occurrence it is bound to, its part).
void Annotate(const WorkloadSchema& schema, const zepr_tree* t, const std::map<uint16_t, std::string>& tables,
              std::vector<std::string>& out)
{
    if (t->IsLeaf())
        return;
    switch (t->opcode) {
    case ZESM_OP_TABLE_NAME:
        for (unsigned i = 0; i < t->count; ++i)
            if (t->Child(i)->IsLeaf() && t->Child(i)->reference != 0)
                out.push_back(Leaf_text(t->Child(i)) + ":" +
                              Name_of(schema, static_cast<int32_t>(t->Child(i)->reference)) + "/" +
                              std::to_string(t->expression));
        return;
    case ZESM_OP_COLUMN_REFERENCE:
    case ZESM_OP_VIEW_COLUMN:
    case ZESM_OP_NOT_A_COLUMN:
    case ZESM_OP_FUNCTION_NAME:
    case ZESM_OP_COLUMN_OR_PARAMETER: {
        std::string item = std::to_string(t->opcode) + ":";
        std::string named;
        for (unsigned i = 0; i < t->count; ++i) {
            const zepr_tree* c = t->Child(i);
            if (!c->IsLeaf())
                continue;
            item += (i > 0 ? "." : "") + Leaf_text(c);
            if (c->reference != 0)
                named = "=" + Name_of(schema, static_cast<int32_t>(c->reference));
        }
        item += named;
        if (t->reference != 0) {
            const auto found = tables.find(static_cast<uint16_t>(t->reference));
            item += "@" + (found != tables.end() ? found->second : "?");
        }
        out.push_back(item + "/" + std::to_string(t->expression));
        break;
    }
    default: break;
    }
    for (unsigned i = 0; i < t->count; ++i)
        Annotate(schema, t->Child(i), tables, out);
}

}  // namespace

class ValidateTest : public WorkloadSchemaTest {
protected:
    // Parses and validates text (goal "goal") for session S1; the
    // annotations joined with " ", or "error <status>".
    std::string Validated(const std::string& text, ZELI_List* views = nullptr, ze_type_t type = -999)
    {
        ZESM_Sql sql;
        sql.Tune(m_schema.session);
        sql.Type(type);
        sql.Owner_name(ZEST_String("R1"));
        sql.View_list(views);
        sql.Statement(ZEST_String(text.c_str()));
        try {
            sql.Parse(ZEST_String("goal"));
            sql.Validate();
        } catch (const ZEEX_Exception& e) {
            m_status = e.Status();
            return "error " + std::to_string(e.Status());
        }
        EXPECT_EQ(sql.Validated(), 1);
        std::map<uint16_t, std::string> tables;
        Tables(m_schema, sql.Tree(), tables);
        std::vector<std::string> items;
        Annotate(m_schema, sql.Tree(), tables, items);
        std::string out;
        for (const std::string& item : items)
            out += (out.empty() ? "" : " ") + item;
        return out;
    }

    long m_status = 0;
};

// Statement text -> its annotations: which table or view each name leaf
// names, which column each reference is bound to and through which table
// occurrence, the re-marked opcodes (21 column, 3 column of a view, 4 a
// parameter or pseudo-column, 32 a stored function), statement parts.
TEST_F(ValidateTest, AnnotationsByCase)
{
    const struct {
        const char* text;
        const char* annotations;
    } cases[] = {
        // The inner A binds to the subquery's own table first, the outer to
        // the outer one.
        {"SELECT A FROM T WHERE EXISTS (SELECT A FROM U WHERE U.B = 1)",
         "21:A=APP.T.A@APP.T/1 T:APP.T/1 21:A=APP.U.A@APP.U/2 U:APP.U/2 21:U.B=APP.U.B@APP.U/2"},
        // A column of the outer query used in the subquery: the other part.
        {"SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.B = T.C)",
         "21:A=APP.T.A@APP.T/1 T:APP.T/1 U:APP.U/2 21:U.B=APP.U.B@APP.U/2 21:T.C=APP.T.C@APP.T/2"},
        // One table twice, an alias on either occurrence.
        {"SELECT X.A FROM T X, T", "21:X.A=APP.T.A@APP.T/1 T:APP.T/1 T:APP.T/1"},
        {"SELECT A FROM T, T X", "21:A=APP.T.A@APP.T/1 T:APP.T/1 T:APP.T/1"},
        // A stored function called without arguments.
        {"SELECT MYFUNC FROM T", "32:MYFUNC/1 T:APP.T/1"},
        // The outer-join marker keeps a column a column.
        {"SELECT T1.A FROM T1, T2 WHERE T1.B = T2.B (+)",
         "21:T1.A=APP.T1.A@APP.T1/1 T1:APP.T1/1 T2:APP.T2/1 21:T1.B=APP.T1.B@APP.T1/1 21:T2.B=APP.T2.B@APP.T2/1"},
        // Calls are no columns; their arguments are.
        {"SELECT COUNT(DISTINCT A), UPPER(B) FROM T",
         "21:A=APP.T.A@APP.T/1 204:UPPER/1 21:B=APP.T.B@APP.T/1 T:APP.T/1"},
        // ROWNUM is no column; ROWID alone is one of no table.
        {"SELECT A FROM T WHERE ROWNUM < 10 AND ROWID = :1", "21:A=APP.T.A@APP.T/1 T:APP.T/1 4:/1 21:/1"},
        // A PUBLIC synonym of the database, a private one of the schema.
        {"SELECT P FROM PT", "21:P=OTHER.TP.P@OTHER.TP/1 PT:OTHER.TP/1"},
        {"SELECT A FROM S", "21:A=APP.U.A@APP.U/1 S:APP.U/1"},
        // A name one schema holds, unqualified or by its owner.
        {"SELECT A FROM T", "21:A=APP.T.A@APP.T/1 T:APP.T/1"},
        {"SELECT X FROM OTHER.W", "21:X=OTHER.W.X@OTHER.W/1 W:OTHER.W/1"},
        // Without a view list a view is read as a table.
        {"SELECT A FROM V1", "21:A=APP.V1.A@APP.V1/1 V1:APP.V1/1"},
        // Data manipulation: each statement a part of its own.
        {"UPDATE T SET A = B WHERE C = 1", "T:APP.T/1 21:A=APP.T.A@APP.T/1 21:B=APP.T.B@APP.T/1 21:C=APP.T.C@APP.T/1"},
        {"INSERT INTO T (A, B) VALUES (1, 2)", "T:APP.T/1 21:A=APP.T.A@APP.T/1 21:B=APP.T.B@APP.T/1"},
        {"DELETE FROM T WHERE A = 1", "T:APP.T/1 21:A=APP.T.A@APP.T/1"},
        // The query of an INSERT is a part of its own: the target table
        // read again there is no duplicate, and the query's columns bind
        // to the query's tables before the target's.
        {"INSERT INTO T (A) SELECT A FROM T WHERE B = 1",
         "T:APP.T/1 21:A=APP.T.A@APP.T/1 21:A=APP.T.A@APP.T/2 T:APP.T/2 21:B=APP.T.B@APP.T/2"},
        {"INSERT INTO T (A) SELECT A FROM U", "T:APP.T/1 21:A=APP.T.A@APP.T/1 21:A=APP.U.A@APP.U/2 U:APP.U/2"},
        // Each operand of a set operator a part of its own: one table in
        // both is no duplicate.
        {"SELECT A FROM T UNION SELECT A FROM U", "21:A=APP.T.A@APP.T/2 T:APP.T/2 21:A=APP.U.A@APP.U/3 U:APP.U/3"},
        {"SELECT A FROM T MINUS SELECT A FROM T", "21:A=APP.T.A@APP.T/2 T:APP.T/2 21:A=APP.T.A@APP.T/3 T:APP.T/3"},
        {"SELECT T.A FROM T, U WHERE T.A = U.A ORDER BY T.C",
         "21:T.A=APP.T.A@APP.T/1 T:APP.T/1 U:APP.U/1 21:T.A=APP.T.A@APP.T/1 21:U.A=APP.U.A@APP.U/1 "
         "21:T.C=APP.T.C@APP.T/1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Validated(c.text), c.annotations) << c.text;
}

// A view read with a view list: its id negated, listed once however often
// it is read, its columns marked 3.
TEST_F(ValidateTest, AViewListHoldsEachViewOnceAndTheViewIsNegated)
{
    ZELI_List views(ZELI_CLONE);
    EXPECT_EQ(Validated("SELECT A FROM V1 WHERE EXISTS (SELECT A FROM V1, V2)", &views),
              "3:A=APP.V1.A@-APP.V1/1 V1:-APP.V1/1 3:A=APP.V1.A@-APP.V1/2 V1:-APP.V1/2 V2:-APP.V2/2");
    std::vector<long> listed;
    for (const ZELI_ListEntry* e = views.Head(); e != nullptr; e = e->Next())
        listed.push_back(*static_cast<const ZEOB_Id*>(e->Element()));
    EXPECT_EQ(listed, std::vector<long>({m_schema.Table("APP.V1"), m_schema.Table("APP.V2")}));
}

// What is not in the repository fails with 7073 naming it and the
// statement; so does one table twice without an alias. A name longer
// than the repository holds: 7087.
TEST_F(ValidateTest, RefusalsNameTheObjectAndTheStatement)
{
    const struct {
        std::string text;
        long status;
        const char* object;
    } cases[] = {
        {"SELECT A FROM NOPE", 7073, "table 'NOPE'"},
        {"SELECT A FROM OTHER.U", 7073, "table 'OTHER.U'"},
        {"SELECT NOPE FROM T", 7073, "column 'NOPE'"},
        {"SELECT T.X FROM T", 7073, "column 'T.X'"},
        {"SELECT X FROM T", 7073, "column 'X'"},
        {"SELECT A FROM T, T", 7073, "table 'T'"},
        {"SELECT A FROM " + std::string(31, 'N'), 7087, nullptr},
    };
    for (const auto& c : cases) {
        ClearMessages();
        EXPECT_EQ(Validated(c.text), "error " + std::to_string(c.status)) << c.text;
        ASSERT_GE(ZEMM_Message::Count(), 1) << c.text;
        const ZEMM_Message* m = ZEMM_Message::Pending(ZEMM_Message::Count() - 1);
        EXPECT_EQ(m->Id(), c.status) << c.text;
        if (c.object != nullptr) {
            EXPECT_EQ(std::string(m->Arg(0).View()), c.object) << c.text;
            EXPECT_NE(std::string(m->Arg(1).View()).find("'R1'"), std::string::npos) << m->Arg(1).View();
        }
    }
}

// An unqualified name is what every schema reaches by it: the same object
// through a PUBLIC synonym and its owner's own name is that object; two
// objects (two schemas holding a table of the name, or the synonym's and
// another schema's own) are refused with 7273 naming the statement and
// the owners (was: the first schema by name read, whatever schema ran the
// statement). Qualified, each is its owner's.
TEST_F(ValidateTest, AnUnqualifiedNameOfSeveralSchemasIsRefusedNamingThem)
{
    m_schema.Table("OTHER", "T", {{"X", 1}, {"A", 2}}, 10);
    m_schema.Table("OTHER", "PT", {{"P", 3}}, 10);
    m_schema.Table("OTHER", "V", {{"A", 3}}, 10);
    m_schema.Synonym("PUBLIC", "V", "OTHER", "V");
    const struct {
        const char* text;
        const char* annotations;  // null: refused
        const char* owners;
    } cases[] = {
        {"SELECT A FROM T", nullptr, "APP, OTHER"},
        // APP reaches OTHER.TP through the PUBLIC synonym PT, OTHER its own.
        {"SELECT P FROM PT", nullptr, "OTHER"},
        {"SELECT A FROM V", "21:A=OTHER.V.A@OTHER.V/1 V:OTHER.V/1", nullptr},
        {"SELECT A FROM APP.T", "21:A=APP.T.A@APP.T/1 T:APP.T/1", nullptr},
        {"SELECT X FROM OTHER.T", "21:X=OTHER.T.X@OTHER.T/1 T:OTHER.T/1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearMessages();
        const std::string got = Validated(c.text);
        if (c.annotations != nullptr) {
            EXPECT_EQ(got, c.annotations);
            continue;
        }
        EXPECT_EQ(got, "error 7273");
        ASSERT_GE(ZEMM_Message::Count(), 1);
        const ZEMM_Message* m = ZEMM_Message::Pending(ZEMM_Message::Count() - 1);
        EXPECT_EQ(m->Id(), 7273);
        EXPECT_NE(std::string(m->Arg(1).View()).find("'R1'"), std::string::npos) << m->Arg(1).View();
        EXPECT_EQ(std::string(m->Arg(2).View()), c.owners);
    }
    ClearMessages();
}

// The defining query of a view that selects the star: one list of view
// columns, the first table's columns then the second's, each with its
// table's name.
TEST_F(ValidateTest, AViewOfTheStarListsTheColumnsOfItsTables)
{
    ZESM_Sql sql;
    sql.Tune(m_schema.session);
    sql.Type(ZE_K_OBJ_VIEW);
    sql.Statement(ZEST_String("SELECT * FROM T1, T2"));
    sql.Parse(ZEST_String("goal"));
    sql.Validate();
    ASSERT_EQ(sql.View_columns_list().Count(), 1);
    EXPECT_EQ(sql.View_count(), 1);
    const auto* list = static_cast<const ZELI_List*>(sql.View_columns_list().Head()->Element());
    std::vector<std::string> columns;
    for (const ZELI_ListEntry* e = list->Head(); e != nullptr; e = e->Next()) {
        const auto* c = static_cast<const ZECN_Column*>(e->Element());
        columns.push_back(std::string(c->Base_table_name().View()) + "." + std::string(c->Base_column_name().View()));
    }
    EXPECT_EQ(columns, std::vector<std::string>({"T1.A", "T1.B", "T2.B", "T2.C"}));
    // A view query's select list without the star: a view column per item;
    // a second analysis starts the list again.
    sql.Statement(ZEST_String("SELECT A, B + 1 FROM T"));
    sql.Parse(ZEST_String("goal"));
    sql.Validate();
    ASSERT_EQ(sql.View_columns_list().Count(), 1);
    EXPECT_EQ(static_cast<const ZELI_List*>(sql.View_columns_list().Head()->Element())->Count(), 2);
}

// A second analysis of the same tree re-annotates it; a node re-marked as
// a parameter stays one, and its name then marks the same name elsewhere.
TEST_F(ValidateTest, ASecondAnalysisReannotatesTheTree)
{
    ZESM_Sql sql;
    sql.Tune(m_schema.session);
    sql.Statement(ZEST_String("SELECT A FROM T WHERE ROWNUM < 10"));
    sql.Parse(ZEST_String("goal"));
    sql.Validate();
    const zepr_tree* rownum = ZEPR_TreeOps::Find_opcode(sql.Tree(), ZESM_OP_NOT_A_COLUMN);
    ASSERT_NE(rownum, nullptr);
    const uint16_t tag = rownum->tag;
    sql.Validate();
    EXPECT_EQ(sql.Validated(), 1);
    EXPECT_EQ(ZEPR_TreeOps::Find_opcode(sql.Tree(), ZESM_OP_NOT_A_COLUMN), rownum);
    EXPECT_EQ(rownum->tag, tag);
    // A new text clears the flag.
    sql.Statement(ZEST_String("SELECT A FROM T"));
    EXPECT_EQ(sql.Validated(), 0);
}

// More nodes than a 16-bit tag word numbers: 7063 before any node is
// touched.
TEST_F(ValidateTest, MoreThan65535NodesAreRefusedBeforeAnyAnnotation)
{
    std::string text = "SELECT A FROM T WHERE A IN (0";
    for (int i = 1; i < 33000; ++i)
        text += "," + std::to_string(i);
    text += ")";
    ZESM_Sql sql;
    sql.Tune(m_schema.session);
    sql.Statement(ZEST_String(text.c_str()));
    sql.Parse(ZEST_String("goal"));
    ASSERT_GT(zesm_count_nodes(sql.Tree()), 65535);
    try {
        sql.Validate();
        FAIL() << "validated";
    } catch (const ZESM_Error& e) {
        EXPECT_EQ(e.Status(), 7063);
    }
    EXPECT_EQ(sql.Validated(), 0);
    EXPECT_EQ(sql.Tree()->tag, 0);
}

// Inside one scope, the same statement validated again reads nothing from
// the repository, and the answers are those of an analysis without a scope.
TEST_F(ValidateTest, TheCacheChangesNoAnswerAndSavesTheLookups)
{
    const std::vector<std::string> texts = {
        "SELECT A FROM T WHERE EXISTS (SELECT A FROM U WHERE U.B = T.C)",
        "SELECT P FROM PT",
        "SELECT MYFUNC FROM T",
        "SELECT X FROM OTHER.W",
        "SELECT X FROM T",
        "SELECT A FROM S, V1 X WHERE X.B = S.B",
    };
    std::vector<std::string> alone;
    for (const std::string& text : texts)
        alone.push_back(Validated(text));
    ZESM_LookupScope scope;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Validated(texts[i]), alone[i]) << texts[i];
    zesm_reset_lookup_counts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Validated(texts[i]), alone[i]) << texts[i];
    EXPECT_EQ(zesm_lookup_counts().misses, 0u);
    EXPECT_GT(zesm_lookup_counts().hits, 20u);
}
