// ZESQ_CvnSequence: a sequence of a schema of the target database, a hidden
// ZE_OBJECT row of type 414 under its schema (columns as ZEFM_NamedObject).
// Only name and owner are kept; its statement is a bare CREATE or DROP
// SEQUENCE.
#pragma once

#include "zefm_named.h"

class ZESQ_CvnSequence : public ZEFM_NamedObject {
public:
    // Type 414, hidden, name limit 30.
    ZESQ_CvnSequence();
    ZESQ_CvnSequence(const ZESQ_CvnSequence& other) = default;
    ZEEL_Element* Clone() const override { return new ZESQ_CvnSequence(*this); }

    // On a loader (Parent the schema, Lschema_name its owner, Status, Mod,
    // Flags): the owner's sequences of SYS.DBA_SEQUENCES in name order,
    // collected.
    void CollectTargetSequences();
    // Appends the stored sequences of the schema in the repository's order
    // (the list emptied first).
    void LoadRepositorySequences(ZELI_List& list, long mask);
    // The stored sequences of the schema exported in name order, with their
    // user rules under Mod 0x80.
    void ExportRepositorySequences(ZEWR_Report_writer& writer);
    // The stored sequences (mask as zefm_load) validated and rewritten.
    void ValidateRepositorySequences(long mask);
    static void Purge_list(ZELI_List& list) { Purge(list); }

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {414, 0}); }
};
