// Object-id queries with 1000-row array fetches.
#include "om_query.h"

#include "om_message.h"

// The select must return the sequence id first and the object type second, because columns 1 and 2
// are bound to those arrays.
QueryObjectID::QueryObjectID(const std::string& text) : CorvanCursor(1), text_(text)
{
    parse(text_);
    defineArray(sequences_.data(), kBatch, 1);
    defineArray(types_.data(), kBatch, 2);
}

QueryObjectID::QueryObjectID(const std::string& table, const std::string& condition)
    : QueryObjectID("select NamedObject_ID_sequenceID_, NamedObject_ID_objectType_ from " + table + " where " +
                    condition)
{ }

QueryObjectID::~QueryObjectID() = default;

// Appends to the list without clearing it, so ids already there stay.
void QueryObjectID::objectIDs(ObjectIDList& list)
{
    long got = executeAndFetch(kBatch);
    for (;;) {
        for (long i = 0; i < got; ++i) {
            std::int32_t type = types_[static_cast<std::size_t>(i)];
            if (!ClassRegistry::isValidType(type)) {
                omRaise(OM_MSG_NO_CLASS_FOR_TYPE, "queryobjectid", __LINE__, static_cast<long>(type));
            }
            list.append(ObjectID(type, sequences_[static_cast<std::size_t>(i)]));
        }
        // A short batch ends the result. With exactly 1000 rows the first batch is full, so a
        // second fetch returns 0 and stops the loop.
        if (got < kBatch)
            break;
        got = fetch(kBatch);
    }
}

// Loads the whole result and keeps the first id; an empty result raises.
ObjectID QueryObjectID::objectID()
{
    ObjectIDList all;
    objectIDs(all);
    if (all.isEmpty())
        omRaise(OM_MSG_NO_OBJECT, "queryobjectid", 49);
    return all.first();
}

// Cuts the text at its first zero byte, if it has one.
std::string strstreamText(const std::ostringstream& stream)
{
    std::string text = stream.str();
    std::size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}
