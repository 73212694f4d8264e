// ZEFN_CvnFunction: a stored function of a schema of the target database, a
// hidden ZE_OBJECT row of type 416 under its schema (columns as
// ZEFM_NamedObject). Only the name is collected: the repository keeps it so
// that names in statements can be recognised as functions (Lookup).
#pragma once

#include "zefm_named.h"

class ZEFN_CvnFunction : public ZEFM_NamedObject {
public:
    // Type 416, hidden, name limit 30.
    ZEFN_CvnFunction();
    ZEFN_CvnFunction(const ZEFN_CvnFunction& other) = default;
    ZEEL_Element* Clone() const override { return new ZEFN_CvnFunction(*this); }

    // On a loader (Parent the schema, Lschema_name its owner, Status, Mod,
    // Flags): the owner's functions of SYS.DBA_OBJECTS in name order,
    // collected.
    void CollectTargetFunctions();
    // Appends the stored functions of the schema in name order (the list
    // emptied first).
    void LoadRepositoryFunctions(ZELI_List& list, long mask);
    // The stored functions of the schema exported in name order (no user
    // rules).
    void ExportRepositoryFunctions(ZEWR_Report_writer& writer);
    // The stored functions (mask as zefm_load) validated and rewritten.
    void ValidateRepositoryFunctions(long mask);
    static void Purge_list(ZELI_List& list) { Purge(list); }
    // 1 when Name, used in the schema Parent, denotes a stored function: one
    // of the schema, or the function a synonym chain reaches (a private
    // synonym of the schema, else a PUBLIC one of Database); Id is then the
    // function's. Else 0 and Id unchanged.
    long Lookup();

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {416, 0}); }
};
