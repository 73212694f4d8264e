// Helpers of the persistent classes.
#include "om_domain.h"

// An empty value is searched for as null and gets no placeholder: with placeholder 1, a filled
// value gives "column = :1" and an empty one "column is null". bindTextCondition must get the same
// value, so that it binds just when the placeholder exists.
std::string textCondition(const std::string& column, int placeholder, const std::string& value)
{
    if (value.empty())
        return column + " is null";
    return column + " = :" + std::to_string(placeholder);
}

void bindTextCondition(QueryObjectID& query, int placeholder, const std::string& value)
{
    if (!value.empty())
        query.bindText(placeholder, value);
}

ObjectID findByText(long type, const std::string& column, const std::string& value)
{
    QueryObjectID query(classTableName(type), textCondition(column, 1, value));
    bindTextCondition(query, 1, value);
    return query.objectID();
}

ObjectID findBySequence(long type, long sequence)
{
    QueryObjectID query(classTableName(type), "NamedObject_ID_sequenceID_ = :1");
    // bindInt takes an address, so the narrowed number sits in a local that outlives the query
    // call below.
    std::int32_t number = static_cast<std::int32_t>(sequence);
    query.bindInt(1, &number);
    return query.objectID();
}

void allOfType(long type, ObjectIDList& out)
{
    QueryObjectID query("select NamedObject_ID_sequenceID_, NamedObject_ID_objectType_ from " + classTableName(type) +
                        " where NamedObject_ID_sequenceID_>0");
    query.objectIDs(out);
}
