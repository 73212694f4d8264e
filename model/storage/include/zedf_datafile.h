// ZEDF_CvnDatafile: a datafile of a tablespace of the target database, a
// ZE_OBJECT row of type 503 under its tablespace. ZE_NAME is the file name
// when it has at most 70 characters, else a name from the template
// datafile_ui_template; ZE_POSITION the file's number in its tablespace
// (from 1); ZE_NUM_ATTR_01 Size in 2 KB units; ZE_STR_ATTR_01
// Tablespace_name; ZE_STR_ATTR_07 Full_datafile_name (257).
//
// The tablespace numbers, inserts, loads, collects and deletes its
// datafiles; a datafile has no validation, replace or DDL of its own.
#pragma once

#include "zeel_element.h"
#include "zeli_list.h"
#include "zeob_attributes.h"
#include "zeob_base.h"
#include "zeso_msgids.h"
#include "zest_string.h"
#include "zeva_int.h"

class ZEDF_CvnDatafile : public ZEOB_Base, public ZEEL_Element {
public:
    // Type 503, name limit 70, Size 0, texts empty.
    ZEDF_CvnDatafile();
    ZEDF_CvnDatafile(const ZEDF_CvnDatafile& other) = default;
    ~ZEDF_CvnDatafile() override = default;
    ZEEL_Element* Clone() const override { return new ZEDF_CvnDatafile(*this); }

    ZEOB_NUM_ATTRIBUTE(Size, 1, ZEOB_ANY, ZESO_MSG_LABEL_FILE_SIZE, ZEUI_K_READONLY);
    ZEOB_STR_ATTRIBUTE(Tablespace_name, 1, 30, 0, 0);
    ZEOB_STR_ATTRIBUTE(Full_datafile_name, 7, 257, ZESO_MSG_LABEL_FILE_NAME, ZEUI_K_READONLY);

    // Name from the file name (at most 70 characters) or from the template
    // of kind 513 with Position and Tablespace_name; then ZEOB_Base::Insert
    // (7058 for a name stored under the tablespace already).
    void Insert();
    // The row by id (7053).
    void Select();
    // Appends the datafiles of the tablespace (Parent) in position order.
    void LoadRepositoryDatafiles(ZELI_List& list);
    // Appends the target's datafiles of Tablespace_name (SYS.DBA_DATA_FILES)
    // as copies of this template, by reference: a file name over 257
    // characters is refused with 7087, a size in 2 KB units (7088 when too
    // large). Writes nothing.
    void CollectTargetDatafiles(ZELI_List& list);
    static void Purge_list(ZELI_List& list);

    // Header attributes, then file name (10035) and size (10036), read-only.
    void AttributesOnEdit(long adding) override;
    void UpdateFromUI() override { ZEOB_Base::Update(); }
    void AddFromUI() override { Insert(); }

    static long HasContainers() { return 0; }
    static void Containers(long* array) { LoadObjectList(array, {0}); }
    static void RulesCategories(long* array) { LoadObjectList(array, {9998, 503, 0}); }
};
