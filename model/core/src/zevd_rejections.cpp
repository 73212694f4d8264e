// ZEVD_Rejections: the rejections of a session kept beyond its analyses
// (see zevd_rejections.h).
#include "zevd_rejections.h"

#include <string>
#include <vector>

#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeob_types.h"
#include "zeur_user_rule.h"
#include "zeut_utility.h"

namespace {

// Supplies what Key needs to describe an index without its id.
const ZEDB_Statement kIndexRow("SELECT ZE_DATABASE, ZE_TABLE_LSCHEMA_NAME, ZE_TABLE_NAME FROM ZE_INDEX "
                               "WHERE ZE_INDEX = :1");
// Sorted by position because column order is part of the key: indexes on (A, B) and (B, A) get
// different keys.
const ZEDB_Statement kIndexColumns("SELECT ZE_COLUMN_NAME FROM ZE_INDEX_COLUMN WHERE ZE_INDEX = :1 "
                                   "ORDER BY ZE_POSITION");
// A kept rejection is a row of type 9002 in ZE_VALIDATE, with the session in ZE_ID and the key
// text in ZE_RECOMMENDATION. kKeep, kForget and kForgetSession rely on the same layout.
const ZEDB_Statement kKept("SELECT COUNT(*) FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE = 9002 "
                           "AND ZE_RECOMMENDATION = :2");
const ZEDB_Statement kKeep("INSERT INTO ZE_VALIDATE (ZE_ID, ZE_PARENT_CONTAINER, ZE_LEVEL, ZE_RECOMMENDATION, "
                           "ZE_DETAILS_START, ZE_DETAILS_END, ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, "
                           "ZE_STATUS) VALUES (:1, NULL, 0, :2, NULL, NULL, NULL, 9002, NULL, 1)");
const ZEDB_Statement kForget("DELETE FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE = 9002 "
                             "AND ZE_RECOMMENDATION = :2");
const ZEDB_Statement kForgetSession("DELETE FROM ZE_VALIDATE WHERE ZE_ID = :1 AND ZE_OBJECT_TYPE = 9002");
// The findings of a session that a rejection may concern: rejectable, not
// containers, not kept rejections.
const ZEDB_Statement kFindings("SELECT ZE_OBJECT_ID, ZE_OBJECT_TYPE, ZE_ATTRIBUTE_NAME, ZE_DETAILS_START, "
                               "ZE_DETAILS_END, ZE_STATUS FROM ZE_VALIDATE WHERE ZE_ID = :1 "
                               "AND ZE_OBJECT_TYPE NOT IN (9000, 9001, 9002) AND (ZE_STATUS & 65536) <> 0");
// The parameters whose values earlier rejections kept through an
// "override" rule of an instance of the session: the rule's owner and kind
// (the parameter of that kind: zeut_symbol).
const ZEDB_Statement kOverrides(
    "SELECT R.ZE_OWNER_ID, R.ZE_RULE_TYPE FROM ZE_USER_RULE R, ZE_OBJECT I, ZE_OBJECT D WHERE R.ZE_RULE_NAME = "
    "'override' AND R.ZE_OWNER_ID = I.ZE_ID AND I.ZE_TYPE = 200 AND I.ZE_PARENT = D.ZE_ID AND D.ZE_PARENT = :1");

// The values of one row of kFindings.
struct Finding {
    ZEVA_Int id{0}, type{0}, start{0}, end{0}, status{0};
    ZEST_String attribute;
};

// The findings of session a rejection may concern (only the rejected ones).
std::vector<ZEVD_Validate> Findings(long session, bool rejected_only)
{
    ZEVA_Int bound(static_cast<int32_t>(session));
    Finding row;
    // Results are collected and the stream closed before the caller works on them. The callers run
    // further statements for each finding, some of which write to ZE_VALIDATE.
    std::vector<ZEVD_Validate> findings;
    ZEDB_ReadOnlyRepositoryTxn txn;
    ZEDB_Values binds{&bound};
    ZEDB_Values results{&row.id, &row.type, &row.attribute, &row.start, &row.end, &row.status};
    txn.OpenStream(kFindings, binds, results);
    while (txn.Select() == ZEDB_K_ROW) {
        // The statement returns all rejectable findings; this test narrows them to those already
        // rejected, for KeepRejected.
        if (rejected_only && (row.status.Int() & ZEVD_K_REJECTED) == 0)
            continue;
        ZEVD_Validate finding;
        finding.TuneSession(session);
        finding.ObjectId(row.id.Int());
        finding.ObjectType(row.type.Int());
        finding.AttributeName(row.attribute);
        finding.DetailsStart(row.start.Int());
        finding.DetailsEnd(row.end.Int());
        finding.Status(row.status.Int());
        findings.push_back(finding);
    }
    txn.CloseStream();
    txn.Commit();
    return findings;
}

// Checks first, so keeping the same key again adds no second row.
void KeepKey(long session, const std::string& key)
{
    if (ZEVD_Rejections::IsKept(session, key))
        return;
    ZEVA_Int bound(static_cast<int32_t>(session));
    ZEST_String text(key.c_str());
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.ExecuteSql(kKeep, ZEDB_Values{&bound, &text});
    txn.Commit();
}

// Type, object id and attribute separated by blanks: type 5, object 17 and attribute COST give "5
// 17 COST". KeepRejected builds keys of this form itself, so they must stay equal to what Key
// returns for a finding.
std::string GenericKey(long type, long object, const ZEST_String& attribute)
{
    return std::to_string(type) + " " + std::to_string(object) + " " + std::string(attribute.View());
}

}  // namespace

// The text by which a rejection is recognised later. An index is described by database, table and
// columns, so the key still matches when an equal index has another id. Stored keys are compared
// as whole strings; a change of format would leave earlier rejections unmatched.
std::string ZEVD_Rejections::Key(const ZEVD_Validate& finding)
{
    if (finding.ObjectType() == ZE_K_OBJ_INDEX) {
        ZEVA_Int index(static_cast<int32_t>(finding.ObjectId())), database(-999);
        ZEST_String owner, table, column;
        ZEDB_ReadOnlyRepositoryTxn txn;
        if (txn.Select(kIndexRow, ZEDB_Values{&index}, ZEDB_Values{&database, &owner, &table}) == ZEDB_K_ROW) {
            // Database 3, owner APP, table T and columns A and B give "INDEX 3 APP.T (A, B)".
            std::string key = "INDEX " + std::to_string(database.Int()) + " " + std::string(owner.View()) + "." +
                std::string(table.View()) + " (";
            ZEDB_Values binds{&index};
            ZEDB_Values results{&column};
            txn.OpenStream(kIndexColumns, binds, results);
            bool first = true;
            while (txn.Select() == ZEDB_K_ROW) {
                key += (first ? "" : ", ") + std::string(column.View());
                first = false;
            }
            txn.CloseStream();
            txn.Commit();
            return key + ")";
        }
        // Reached when the index has no row. The generic key below then contains the index id, so
        // a finding keyed while the row existed no longer matches.
        txn.Commit();
    }
    return GenericKey(finding.ObjectType(), finding.ObjectId(), finding.AttributeName());
}

bool ZEVD_Rejections::IsKept(long session, const std::string& key)
{
    ZEVA_Int bound(static_cast<int32_t>(session)), count(0);
    ZEST_String text(key.c_str());
    ZEDB_ReadOnlyRepositoryTxn txn;
    txn.Select(kKept, ZEDB_Values{&bound, &text}, ZEDB_Values{&count});
    txn.Commit();
    return count.Int() > 0;
}

void ZEVD_Rejections::Keep(const ZEVD_Validate& finding)
{
    KeepKey(finding.TuneSession(), Key(finding));
}

// Deletes the kept key and leaves the finding's own status as it is. DeleteIfExists is used
// because the finding may not have been kept.
void ZEVD_Rejections::Forget(const ZEVD_Validate& finding)
{
    ZEVA_Int bound(static_cast<int32_t>(finding.TuneSession()));
    ZEST_String text(Key(finding).c_str());
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(kForget, ZEDB_Values{&bound, &text});
    txn.Commit();
}

// Takes rejections from two sources: findings marked as rejected, and "override" rules left on
// instances of the session. Both end up as keys that Apply can match.
void ZEVD_Rejections::KeepRejected(long session)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    for (const ZEVD_Validate& finding : Findings(session, true))
        Keep(finding);
    struct Override {
        long owner, type;
    };
    // Read completely before the loop, since uninstantiating rules while the stream is open would
    // change the table it reads from.
    std::vector<Override> overrides;
    {
        ZEVA_Int bound(static_cast<int32_t>(session)), owner(0), type(0);
        ZEDB_Values binds{&bound};
        ZEDB_Values results{&owner, &type};
        txn.OpenStream(kOverrides, binds, results);
        while (txn.Select() == ZEDB_K_ROW)
            overrides.push_back({owner.Int(), type.Int()});
        txn.CloseStream();
    }
    for (const Override& o : overrides) {
        ZEST_String parameter;
        // The symbol of the rule type serves as the attribute name. The key matches a finding on
        // the same object whose type is the rule type and whose attribute is that symbol.
        zeut_symbol(static_cast<int32_t>(o.type), parameter);
        // Kept before the rule is uninstantiated, because the rule's row is the record of this
        // rejection until then.
        KeepKey(session, GenericKey(o.type, o.owner, parameter));
        ZEUR_User_rule rule;
        rule.Owner_id(o.owner);
        rule.Rule_type(o.type);
        rule.Rule_name(ZEST_String("override"));
        rule.Uninstantiate();
    }
    txn.Commit();
}

// Marks the findings whose keys are kept and returns how many there are, including those rejected
// already. With three matches, one of them marked before, two rows are updated and the result is
// 3.
long ZEVD_Rejections::Apply(long session)
{
    ZEDB_ReadWriteRepositoryTxn txn;
    long rejected = 0;
    // The temporary vector lives for the whole loop, so its elements can be changed through the
    // reference.
    for (ZEVD_Validate& finding : Findings(session, false)) {
        if (!IsKept(session, Key(finding)))
            continue;
        if (!finding.Status_is_set(ZEVD_K_REJECTED)) {
            finding.StatusOr(ZEVD_K_REJECTED);
            finding.UpdateStatus();
        }
        ++rejected;
    }
    txn.Commit();
    return rejected;
}

// Removes the kept keys of the session. Findings marked as rejected keep that status, as their
// rows have other object types.
void ZEVD_Rejections::Forget_session(long session)
{
    ZEVA_Int bound(static_cast<int32_t>(session));
    ZEDB_ReadWriteRepositoryTxn txn;
    txn.DeleteIfExists(kForgetSession, ZEDB_Values{&bound});
    txn.Commit();
}
