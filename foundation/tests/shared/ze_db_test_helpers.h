// Test helpers shared by the tests that run statements through the database
// layer: transactions on a connection of the test's own and what a call
// threw (with the bind and result lists of zedb_values.h).
#pragma once

#include "zedb_connection.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeli_list.h"

// Transactions on a connection of the test's own.
class ReadOnlyOn : public ZEDB_ReadOnlyTxn {
public:
    explicit ReadOnlyOn(ZEDB_Connection& c) : ZEDB_ReadOnlyTxn(c) { }
};
class ReadWriteOn : public ZEDB_ReadWriteTxn {
public:
    explicit ReadWriteOn(ZEDB_Connection& c) : ZEDB_ReadWriteTxn(c) { }
};

// What a call threw: the status (0 when it threw nothing), whether it was a
// database exception and its return code.
struct Thrown {
    long status = 0;
    bool database = false;
    bool warning = false;
    bool has_code = false;
    unsigned long code = 0;
};

template <class F>
Thrown Catch(F&& f)
{
    Thrown t;
    try {
        f();
    } catch (const ZEEX_DatabaseException& e) {
        t.status = e.Status();
        t.database = true;
        t.has_code = e.HasReturnCode() != 0;
        t.code = e.ReturnCode();
    } catch (const ZEEX_Warning& e) {
        t.status = e.Status();
        t.warning = true;
    } catch (const ZEEX_Exception& e) {
        t.status = e.Status();
    }
    return t;
}
