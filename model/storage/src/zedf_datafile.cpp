// ZEDF_CvnDatafile: the name rule of the insert, loading, and collection
// from the target's SYS.DBA_DATA_FILES.
#include "zedf_datafile.h"

#include <vector>

#include "zeco_target.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zefm_family.h"
#include "zeso_msgids.h"
#include "zete_template.h"
#include "zeva_float.h"

// Keeps the datafiles of a tablespace as repository objects and fills them from the target.
// Collection binds the calling object's tablespace name, so that must be set first; each row then
// becomes a copy of the caller with its own file name and size. Insert derives the object name
// last, from the full file name or from a template.
ZEDF_CvnDatafile::ZEDF_CvnDatafile()
{
    Type(ZE_K_OBJ_DATAFILE);
    NameLength(70);
    Name(ZEST_String(""));
}

void ZEDF_CvnDatafile::Insert()
{
    // Counted in characters, against the limit the constructor sets: a path of 70 is kept as the
    // name, one of 71 takes the template.
    if (Full_datafile_name().CharCount() <= 70) {
        Name(Full_datafile_name());
    } else {
        // The template names the file by its tablespace and number.
        ZEST_String name;
        const ZEST_String empty("");
        zete_format(name, 0, ZE_K_OBJ_DATAFILE_UI, Position(), Position(), Tablespace_name(), empty, Tablespace_name(),
                    empty, empty);
        Name(name);
    }
    ZEOB_Base::Insert();
}

void ZEDF_CvnDatafile::Select()
{
    SelectById();
}

void ZEDF_CvnDatafile::LoadRepositoryDatafiles(ZELI_List& list)
{
    zefm_load(*this, list, ZEFM_BY_POSITION, 0);
}

void ZEDF_CvnDatafile::CollectTargetDatafiles(ZELI_List& list)
{
    ZEDB_ReadOnlyTargetTxn txn;
    // FILE_ID orders the files as the target numbers them.
    const ZEST_String sql(("SELECT FILE_NAME, BYTES FROM " + ZECO_TargetSession::TargetView("SYS.DBA_DATA_FILES") +
                           " WHERE TABLESPACE_NAME = :1 ORDER BY FILE_ID")
                              .c_str());
    ZEST_String fileName;
    ZEVAFloat bytes(-999);
    struct Row {
        ZEST_String name;
        double bytes;
    };
    // The rows are buffered so that the stream and its transaction are closed before a size
    // conversion can throw.
    std::vector<Row> rows;
    ZEDB_Values binds{AddrTablespace_name()}, results{&fileName, &bytes};
    txn.OpenStream(sql, binds, results);
    while (txn.Select() == ZEDB_K_ROW)
        rows.push_back({fileName, bytes});
    txn.CloseStream();
    txn.Commit();
    list.SetDefaultCopyAction(ZELI_REFERENCE);
    for (const Row& row : rows) {
        auto* file = new ZEDF_CvnDatafile(*this);
        // Appended before the setters run, so the list already holds the object if its size is
        // refused.
        list.Append(file, ZELI_REFERENCE);
        file->Full_datafile_name(row.name);  // over 257 characters: 7087
        // 10485760 bytes become 5120 units of 2048.
        file->Size(zefm_size_units(row.bytes, row.name));
    }
}

void ZEDF_CvnDatafile::Purge_list(ZELI_List& list)
{
    zefm_purge_list<ZEDF_CvnDatafile>(list);
}

void ZEDF_CvnDatafile::AttributesOnEdit(long adding)
{
    ClearAttrs();
    AddHeaderAttributes(adding);
    AddAttribute(RowFull_datafile_name);
    AddAttribute(RowSize);
}
