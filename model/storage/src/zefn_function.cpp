// ZEFN_CvnFunction and ZESQ_CvnSequence: their collection queries, lists and
// the function lookup through synonyms.
#include "zefn_function.h"

#include "zeco_target.h"
#include "zesq_sequence.h"
#include "zesy_synonym.h"

// ---- Stored functions.

ZEFN_CvnFunction::ZEFN_CvnFunction() : ZEFM_NamedObject(ZE_K_OBJ_STORED_FUNCTION, "FUNCTION ", false) { }

// CollectTarget binds the owner to :1 and reads one text column, so a query passed to it must have
// that shape, and the object's schema name must be set before the call.
void ZEFN_CvnFunction::CollectTargetFunctions()
{
    CollectTarget("SELECT OBJECT_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_OBJECTS") +
                  " WHERE OWNER=:1 AND OBJECT_TYPE='FUNCTION' ORDER BY OBJECT_NAME");
}

// Load purges the list before filling it. A mask of 0 takes all functions.
void ZEFN_CvnFunction::LoadRepositoryFunctions(ZELI_List& list, long mask)
{
    Load(list, mask, ZEFM_BY_NAME);
}

void ZEFN_CvnFunction::ExportRepositoryFunctions(ZEWR_Report_writer& writer)
{
    ExportRepository(writer);
}

void ZEFN_CvnFunction::ValidateRepositoryFunctions(long mask)
{
    ValidateRepository(mask);
}

// A function of that name under the same parent wins over a synonym. Returns 1 with Id set, or 0
// with Id unchanged.
long ZEFN_CvnFunction::Lookup()
{
    // The search runs on a separate object, so a miss leaves this one as it was.
    ZEOB_Base probe;
    probe.Parent(Parent());
    probe.Type(ZE_K_OBJ_STORED_FUNCTION);
    probe.Name(Name());
    if (probe.SelectChildByNameType(0) == ZEDB_K_ROW) {
        Id(probe.Id());
        return 1;
    }
    ze_type_t type = -999;
    const long id = ZESY_CvnSynonym::Follow(Parent(), Database(), Name(), &type);
    // A synonym may lead to an object of another type, which counts as not found.
    if (id == 0 || type != ZE_K_OBJ_STORED_FUNCTION)
        return 0;
    Id(id);
    return 1;
}

// ---- Sequences.

ZESQ_CvnSequence::ZESQ_CvnSequence() : ZEFM_NamedObject(ZE_K_OBJ_SEQUENCE, "SEQUENCE ", true) { }

void ZESQ_CvnSequence::CollectTargetSequences()
{
    CollectTarget("SELECT SEQUENCE_NAME FROM " + ZECO_TargetSession::TargetView("SYS.DBA_SEQUENCES") +
                  " WHERE SEQUENCE_OWNER=:1 ORDER BY SEQUENCE_NAME");
}

// Ordered by id, unlike the functions, which load by name.
void ZESQ_CvnSequence::LoadRepositorySequences(ZELI_List& list, long mask)
{
    Load(list, mask, ZEFM_BY_ID);
}

void ZESQ_CvnSequence::ExportRepositorySequences(ZEWR_Report_writer& writer)
{
    ExportRepository(writer);
}

void ZESQ_CvnSequence::ValidateRepositorySequences(long mask)
{
    ValidateRepository(mask);
}
