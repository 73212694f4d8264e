// Names of objects, one name space per owner: the engine's name of the
// object a name of a statement means for this session, and the engine's
// name of an object being created.
//
// The engine has one name space per database file. The object catalogue
// CVN_OBJECT keeps each object's owner, name and engine name; an object
// gets its own name in the engine unless another owner's object has it,
// then "OWNER.NAME". A name with an owner is that owner's object; one
// without is the current schema's (the log-on user or CURRENT_SCHEMA), else
// the single owner's that has it, as a public synonym would reach it; with
// several owners it is refused (942). A name the catalogue does not know is
// the engine's object of that name (objects made before the catalogue kept
// owners, and the layer's own). A database made before the catalogue kept
// owners (no ENGINE_NAME column) keeps one name space: names are the
// engine's.
#include <cstring>

#include "cvn_internal.h"

namespace {

bool IsNewName(CVN_NameUse use)
{
    return use == CVN_NAME_NEW_TABLE || use == CVN_NAME_NEW_VIEW || use == CVN_NAME_OLD_VIEW ||
        use == CVN_NAME_NEW_INDEX || use == CVN_NAME_NEW_SEQUENCE;
}

// The catalogue types a use looks for.
const char* TypesOf(CVN_NameUse use)
{
    switch (use) {
    case CVN_NAME_INDEX:
    case CVN_NAME_NEW_INDEX: return "'INDEX'";
    case CVN_NAME_SEQUENCE: return "'SEQUENCE'";
    case CVN_NAME_CLUSTER: return "'CLUSTER'";
    case CVN_NAME_TABLE: return "'TABLE', 'VIEW'";
    default: return "'TABLE', 'VIEW', 'SEQUENCE', 'SYNONYM', 'CLUSTER', 'FUNCTION'";  // one name space
    }
}

std::string Text(sqlite3_stmt* st, int column)
{
    const unsigned char* v = sqlite3_column_text(st, column);
    return v ? reinterpret_cast<const char*>(v) : "";
}

}  // namespace

std::string cvn_json_names(const std::vector<std::string>& names)
{
    std::string s = "[";
    for (const std::string& n : names) {
        s += s.size() > 1 ? ",\"" : "\"";
        for (char c : n) {
            if (static_cast<unsigned char>(c) < 0x20) {
                // A control character is written as its \u escape (JSON
                // allows none of them raw).
                static const char kHex[] = "0123456789abcdef";
                s += "\\u00";
                s += kHex[(c >> 4) & 0xf];
                s += kHex[c & 0xf];
                continue;
            }
            if (c == '"' || c == '\\')
                s += '\\';
            s += c;
        }
        s += "\"";
    }
    return s + "]";
}

std::string cvn_quote_name(std::string_view name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

bool CVN_Logon::Impl::CatalogueRows(const std::string& link, const char* types, const std::string& name,
                                    std::vector<CvnCatalogueRow>* rows)
{
    rows->clear();
    const std::string schema_name = link.empty() ? "main" : cvn_quote_name(link);
    const std::string sql = "SELECT OWNER, ENGINE_NAME, TYPE FROM " + schema_name +
        ".CVN_OBJECT WHERE NAME = ?1 AND TYPE IN (" + types + ")";
    sqlite3_stmt* st = nullptr;
    {
        CVN_Trusted t(this);
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;  // no catalogue of owners there
        }
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            rows->push_back({Text(st, 0), Text(st, 1), Text(st, 2)});
    }
    sqlite3_finalize(st);
    return true;
}

bool CVN_Logon::Impl::EngineNameTaken(CVN_NameUse use, const std::string& engine)
{
    const char* sql = use == CVN_NAME_NEW_SEQUENCE
        ? "SELECT 1 FROM main.CVN_SEQUENCE WHERE NAME = ?1 UNION ALL "
          "SELECT 1 FROM main.CVN_OBJECT WHERE TYPE = 'SEQUENCE' AND ENGINE_NAME = ?1"
        : "SELECT 1 FROM main.sqlite_schema WHERE name = ?1 COLLATE NOCASE UNION ALL "
          "SELECT 1 FROM main.CVN_OBJECT WHERE TYPE <> 'SEQUENCE' AND ENGINE_NAME = ?1 COLLATE NOCASE";
    sqlite3_stmt* st = nullptr;
    bool taken = true;
    CVN_Trusted t(this);
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, engine.c_str(), -1, SQLITE_TRANSIENT);
        taken = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return taken;
}

int CVN_Logon::Impl::ResolveNew(const CVN_NameRef& ref, CvnResolved* out)
{
    out->owner = ref.owner.empty() ? schema : ref.owner;
    std::vector<CvnCatalogueRow> rows;
    CatalogueRows("", TypesOf(ref.use), ref.name, &rows);
    for (const CvnCatalogueRow& row : rows) {
        if (row.owner != out->owner)
            continue;
        const bool replaces = (ref.use == CVN_NAME_NEW_VIEW || ref.use == CVN_NAME_OLD_VIEW) && row.type == "VIEW";
        if (replaces || ref.use == CVN_NAME_OLD_VIEW) {
            out->engine = row.engine;
            return CVN_OK;
        }
        return Fail(CVN_NAME_IN_USE, "name " + ref.name + " is already used by an object of " + out->owner);
    }
    // The engine's name: the object's own, else the owner's name before it.
    std::string candidate = ref.name;
    for (int n = 1; EngineNameTaken(ref.use, candidate); ++n)
        candidate = out->owner + "." + ref.name + (n > 1 ? "#" + std::to_string(n) : "");
    out->engine = candidate;
    return CVN_OK;
}

int CVN_Logon::Impl::ResolveName(const CVN_NameRef& ref, CvnResolved* out)
{
    out->owner = ref.owner;
    out->engine = ref.name;
    if (ref.link.empty() && !owners)
        return CVN_OK;
    if (IsNewName(ref.use))
        return ResolveNew(ref, out);
    std::vector<CvnCatalogueRow> rows;
    if (!CatalogueRows(ref.link, TypesOf(ref.use), ref.name, &rows) || rows.empty())
        return CVN_OK;  // not in the catalogue: the engine's object of that name
    const CvnCatalogueRow* found = nullptr;
    // Unqualified: the session's schema, or through a link the link's user's.
    std::string wanted = ref.owner;
    if (wanted.empty() && ref.link.empty())
        wanted = schema;
    std::string service, sealed;
    if (wanted.empty() && !LinkDefinition(ref.link, &service, &wanted, &sealed))
        wanted.clear();
    for (const CvnCatalogueRow& row : rows)
        if (row.owner == wanted)
            found = &row;
    if (!found && ref.owner.empty() && rows.size() == 1)
        found = &rows[0];
    if (!found) {
        const char* what = ref.use == CVN_NAME_INDEX ? "index " : ref.use == CVN_NAME_SEQUENCE ? "sequence " : "";
        if (!ref.owner.empty())
            return Fail(ref.use == CVN_NAME_SEQUENCE ? CVN_NO_SUCH_SEQUENCE : CVN_NO_SUCH_TABLE,
                        std::string(what) + ref.owner + "." + ref.name + " does not exist");
        std::string owners_of;
        for (const CvnCatalogueRow& row : rows)
            owners_of += (owners_of.empty() ? "" : ", ") + row.owner;
        return Fail(ref.use == CVN_NAME_SEQUENCE ? CVN_NO_SUCH_SEQUENCE : CVN_NO_SUCH_TABLE,
                    std::string(what) + ref.name + " is an object of several owners (" + owners_of +
                        "): name its owner");
    }
    out->owner = found->owner;
    out->engine = found->engine.empty() ? ref.name : found->engine;
    return CVN_OK;
}

int CVN_Logon::Impl::ResolveNames(const CVN_Translation& tr, std::vector<CvnResolved>* resolved,
                                  std::vector<std::string>* engine)
{
    resolved->assign(tr.names.size(), CvnResolved{});
    engine->clear();
    bool differs = false;
    for (std::size_t k = 0; k < tr.names.size(); ++k) {
        if (int code = ResolveName(tr.names[k], &(*resolved)[k]))
            return code;
        differs = differs || (*resolved)[k].engine != tr.names[k].name;
    }
    if (differs)
        for (const CvnResolved& r : *resolved)
            engine->push_back(r.engine);
    return CVN_OK;
}

std::string CVN_Logon::Impl::SubjectOwner(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved) const
{
    if (tr.object_ref >= 0 && static_cast<std::size_t>(tr.object_ref) < resolved.size() &&
        !resolved[static_cast<std::size_t>(tr.object_ref)].owner.empty())
        return resolved[static_cast<std::size_t>(tr.object_ref)].owner;
    return tr.object_owner.empty() ? schema : tr.object_owner;
}

std::string CVN_Logon::Impl::SubjectEngine(const CVN_Translation& tr, const std::vector<CvnResolved>& resolved) const
{
    if (tr.object_ref >= 0 && static_cast<std::size_t>(tr.object_ref) < resolved.size())
        return resolved[static_cast<std::size_t>(tr.object_ref)].engine;
    return tr.object_name;
}
