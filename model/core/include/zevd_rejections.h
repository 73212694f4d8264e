// ZEVD_Rejections: the analyst's rejections of a session's recommendations,
// kept beyond the analysis that made the recommendation. An analysis
// replaces every finding of the session; a proposal the next analysis makes
// again (an index on the same table and columns, a change of the same
// parameter of the same instance, of the same object's same attribute)
// comes back rejected, shown so on the Review page (where a double click
// undoes it) and left out of the implementation files, whatever kind of
// recommendation it is.
//
// A kept rejection is a row of ZE_VALIDATE of its own kind
// (ZEVD_K_KEPT_REJECTION) outside every tree: no parent container, no
// object, no attribute, the proposal's identity (Key) as its text. The
// analysis's deletion of the findings leaves these rows; the session's
// deletion removes them (Forget_session).
//
// One thread: the GUI's or the analysis's. Each call runs in a transaction
// object of its own on the repository connection (inside a caller's it
// only counts).
#pragma once

#include <string>

#include "zevd_validate.h"

// ZE_OBJECT_TYPE of a kept rejection's row.
constexpr long ZEVD_K_KEPT_REJECTION = 9002;

class ZEVD_Rejections {
public:
    // The identity of the proposal a finding makes, the same for the same
    // proposal of any analysis of the session: for an index its database,
    // table (owner and name) and key columns in key order, read from the
    // repository ("INDEX 12 OE.ORDERS (CUSTOMER_ID, ORDER_DATE)"); for any
    // other finding its object kind, object and attribute
    // ("219 34 open_cursors").
    static std::string Key(const ZEVD_Validate& finding);
    // Keeps the rejection of finding's proposal for its session (once).
    static void Keep(const ZEVD_Validate& finding);
    // Forgets it: the next analysis's proposal is accepted again.
    static void Forget(const ZEVD_Validate& finding);
    // Keeps the rejection of every rejected finding of session (those made
    // before rejections were kept, or by another program), and turns the
    // "override" user rules that earlier rejections of parameters left on
    // the session's instances into kept rejections of those parameters
    // (the rules are removed). Run before an analysis replaces the findings.
    static void KeepRejected(long session);
    // After an analysis: every rejectable finding of session whose proposal
    // has a kept rejection gets the rejected bit. Returns how many did.
    static long Apply(long session);
    // Whether session keeps a rejection for key.
    static bool IsKept(long session, const std::string& key);
    // Removes every kept rejection of session (its deletion).
    static void Forget_session(long session);
};
