// Object-id queries: a select whose first two columns are a sequence number
// and a type, returned as ObjectIDs. Rows are fetched 1000 per round trip;
// the cursor writes pending modified objects first, so a query sees every
// change made earlier in the transaction.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "om_cursor.h"
#include "om_objectid.h"

class QueryObjectID : public CorvanCursor {
public:
    static constexpr int kBatch = 1000;

    // A complete select delivering the sequence number first and the type
    // second.
    explicit QueryObjectID(const std::string& text);
    // "select NamedObject_ID_sequenceID_, NamedObject_ID_objectType_ from "
    // + table + " where " + condition. The caller binds the condition's
    // placeholders (bindInt, bindText) before fetching.
    QueryObjectID(const std::string& table, const std::string& condition);
    ~QueryObjectID() override;

    // Executes and appends one identity per row, in result order. A type
    // outside the class registry raises OMMessage 94.
    void objectIDs(ObjectIDList& list);
    // The first row's identity; OMMessage 87 (queryobjectid, line 49) when
    // there is none.
    ObjectID objectID();

    const std::string& selectText() const { return text_; }

private:
    std::string text_;
    std::array<std::int32_t, kBatch> sequences_{};
    std::array<std::int32_t, kBatch> types_{};
};

// The text written to `stream` so far, up to a terminating zero if any.
std::string strstreamText(const std::ostringstream& stream);
