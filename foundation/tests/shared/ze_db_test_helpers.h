// Test helpers shared by the tests that run statements through the database
// layer: transactions on a connection of the test's own and what a call
// threw (with the bind and result lists of zedb_values.h), and a failing
// call of the client library.
#pragma once

#include <cstring>

#include "zedb_connection.h"
#include "zedb_fault.h"
#include "zedb_txn.h"
#include "zedb_values.h"
#include "zeex_exception.h"
#include "zeli_list.h"
#include "zeut_workbench.h"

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

// Makes the n-th call of one kind of the client library (counted from now,
// on every connection; with a text, only the calls of statements that
// contain it) fail with code, by default 1013: the statement is cancelled as
// by the user, which the database layer reports as the cancel warning 7011.
// With code 0 the call runs and the user's cancel request is set while it
// runs: the next check of the cancel flag (a refresh, a parser's next line)
// reports it. The fault goes with the object; the cancel request it leaves
// set is cleared then too.
class ZeFailingCall {
public:
    ZeFailingCall(ZEDB_Call call, int n, int code = 1013, const char* text = "")
        : m_call(call), m_n(n), m_code(code), m_text(text)
    {
        zedb_set_fault_hook(&Hook, this);
    }
    ~ZeFailingCall()
    {
        zedb_set_fault_hook(nullptr);
        zeut_clear_ctrl_c();
    }
    ZeFailingCall(const ZeFailingCall&) = delete;
    ZeFailingCall& operator=(const ZeFailingCall&) = delete;

    // The calls counted so far, the failing one included.
    int Seen() const { return m_seen; }

private:
    static int Hook(ZEDB_Call call, int, void* user)
    {
        auto* self = static_cast<ZeFailingCall*>(user);
        if (call != self->m_call || std::strstr(zedb_fault_statement(), self->m_text) == nullptr)
            return 0;
        if (++self->m_seen != self->m_n)
            return 0;
        if (self->m_code == 0)
            zeut_set_ctrl_c();
        return self->m_code;
    }

    ZEDB_Call m_call;
    int m_n;
    int m_code;
    const char* m_text;
    int m_seen = 0;
};
