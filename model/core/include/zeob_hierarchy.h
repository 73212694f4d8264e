// Services of the repository object across rows: the ancestry of an object
// (the chain of parents up to its tuning session), qualified names built
// from it, counting children of one type, the display text of status bits,
// and ZEOB_Id, the list element that carries one object id.
#pragma once

#include <cstdint>

#include "zeel_element.h"
#include "zeob_types.h"
#include "zest_string.h"

// Most levels of an ancestry.
constexpr int ZEOB_HIER_LEVELS = 10;

// The ancestry of an object, root first: entry 0 is the root (parent 0),
// entry count-1 the object asked for.
struct zeob_hier_t {
    long count = 0;
    long ids[ZEOB_HIER_LEVELS] = {};
    ZEST_String names[ZEOB_HIER_LEVELS];
    ze_type_t types[ZEOB_HIER_LEVELS] = {};
};

// A list element holding one object id (0 when made without one).
class ZEOB_Id : public ZEEL_Element {
public:
    ZEOB_Id() = default;
    ZEOB_Id(long id) : m_id(id) { }
    ZEOB_Id(const ZEOB_Id& other) = default;
    ZEOB_Id& operator=(long id)
    {
        m_id = id;
        return *this;
    }
    ZEOB_Id& operator=(const ZEOB_Id& other) = default;
    ~ZEOB_Id() override = default;
    ZEEL_Element* Clone() const override { return new ZEOB_Id(*this); }
    operator long() const { return m_id; }

private:
    long m_id = 0;
};

// Fills record with the ancestry of the object id (reset first: count 0,
// ids and types 0, names empty). Id 0: nothing more. A missing object or
// ancestor: the not-found warning 7053 for kind 9999 and an empty name. A
// chain longer than 10 levels, or one that loops, is refused with 26502
// (the id) and ZEEX_Error 26502; the record then holds the reset state.
void zeob_load_hierarchy(long id, zeob_hier_t* record);
// output = the names of the object's levels from first_level (0 = root) to
// the object itself, joined with "."; with quote each name that needs it
// comes out as a double-quoted SQL identifier (inner quotes doubled). A
// first level at or beyond the count gives an empty text.
void zeob_format_name(ZEST_String& output, long id, long first_level, long quote);
// The number of objects of the type under parent (0 without a row).
long zeob_count_children(long parent, ze_type_t type);
// Adds the texts of the status bits 0x1 (7794), 0x8 (7796), 0x20 (7797) and
// 0x100 (7795), in that order, separated by ", ". Bit 0x1 replaces what
// output held; the others are appended (callers pass an empty text).
void zeob_format_status(ZEST_String& output, long status);
// name as SQL text: unchanged when it is a plain identifier (an upper-case
// letter A-Z, then upper-case letters, digits, "_", "$", "#"), else in double
// quotes with inner double quotes doubled. This is the character rule of the
// suite's one quoting rule; the statement model adds its reserved words
// (zesm_build_sql_name with the flag 0).
void zeob_sql_name(ZEST_String& output, const ZEST_String& name);
// 1 when zeob_sql_name leaves name as it is (a plain identifier), else 0.
int zeob_is_plain_name(const ZEST_String& name);
