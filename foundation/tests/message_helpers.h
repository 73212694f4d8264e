// Helpers for tests that look at the pending-message list: a fixture that
// starts and ends each test with an empty list, and the ids now pending.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "zemm_message.h"

class PendingMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        do
            ZEMM_Message::Purge();
        while (ZEMM_Message::Restore());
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
