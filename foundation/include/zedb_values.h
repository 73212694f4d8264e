// A statement's bind or result list made of the caller's typed values (the
// list refers to them and owns none), for the statements of zedb_txn.h:
//     ZEDB_Values out{&name, &count};
//     txn.Select(sql, ZEDB_Values{&id}, out);
// A temporary list serves a one-shot statement only: a stream opened with
// OpenStream keeps its lists until CloseStream, so give it named lists.
#pragma once

#include <initializer_list>

#include "zeel_element.h"
#include "zeli_list.h"

class ZEDB_Values {
public:
    ZEDB_Values(std::initializer_list<ZEEL_Element*> values)
    {
        for (ZEEL_Element* v : values)
            Add(v);
    }
    // Appends one more value by reference.
    void Add(ZEEL_Element* value) { m_list.Append(value, ZELI_REFERENCE); }
    operator ZELI_List*() { return &m_list; }
    ZELI_List& List() { return m_list; }

private:
    ZELI_List m_list{ZELI_REFERENCE};
};
