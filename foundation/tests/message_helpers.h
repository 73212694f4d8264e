// Helpers for tests that look at the pending-message list: a fixture that
// starts and ends each test with an empty list, and the ids now pending;
// the text of a string.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zemm_message.h"
#include "zest_string.h"

class PendingMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        ZEMM_Message::PurgeAll();
        ZEMM_Message::SetServices(ZEMM_Services());
    }
    // Ids of the pending messages, oldest first.
    static std::vector<long> PendingIds()
    {
        std::vector<long> ids;
        for (long i = 0; i < ZEMM_Message::Count(); ++i)
            ids.push_back(ZEMM_Message::Pending(i)->Id());
        return ids;
    }
};

// The text of a ZEST_String, for comparing with string literals.
inline std::string S(const ZEST_String& s)
{
    return std::string(s.View());
}
