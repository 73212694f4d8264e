// Tests of the console's notification queues: which handlers get an event,
// order, flushing, and producers and a consumer on different threads.
#include "zeconsole_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using zeconsole::Notification;
using zeconsole::NotificationQueues;

namespace {

constexpr char kUpDown[] = "/corvan/host/fault/updown";
constexpr char kAlert[] = "/corvan/kitvn/internal/alert";

TEST(ZeconsoleQueues, DeliversToInterestedHandlersOnlyInOrder)
{
    NotificationQueues q;
    q.AddInterest("PXN.A", kUpDown, "*");
    q.AddInterest("pxn.a", kUpDown, "*");  // the same handler, kept once
    q.AddInterest("PXN.A", kAlert, "*");
    q.AddInterest("PXN.B", kUpDown, "alpha");

    // PXN.A counts once although it was added twice in different letter case, and PXN.B's filter
    // matches alpha, so the post reaches two handlers.
    EXPECT_EQ(q.Post(kUpDown, "alpha"), 2u);
    EXPECT_EQ(q.Post(kUpDown, "beta"), 1u);  // B's filter wants alpha only
    EXPECT_EQ(q.Post(kAlert, "disk"), 1u);
    EXPECT_EQ(q.Post("/corvan/zask/usageinfo", "x"), 0u);
    EXPECT_EQ(q.Post("/corvan/host/fault/UPDOWN", "alpha"), 0u);  // paths compare exactly

    // Take hands over the whole queue at once and leaves it empty. Events from both paths share
    // one queue per handler, so alpha, beta and disk come out in posting order.
    const std::vector<Notification> a = q.Take("PXN.A");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].detail, "alpha");
    EXPECT_EQ(a[1].detail, "beta");
    EXPECT_EQ(a[2].path, kAlert);
    EXPECT_LT(a[0].sequence, a[1].sequence);
    EXPECT_LT(a[1].sequence, a[2].sequence);
    EXPECT_TRUE(q.Take("PXN.A").empty());

    const std::vector<Notification> b = q.Take("PXN.B");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].sequence, a[0].sequence);  // one event, one sequence number

    q.Post(kAlert, "1");
    q.Post(kAlert, "2");
    EXPECT_EQ(q.Flush("PXN.A"), 2u);
    EXPECT_EQ(q.Flush("PXN.A"), 0u);
    EXPECT_EQ(q.Flush("PXN.UNKNOWN"), 0u);
}

TEST(ZeconsoleQueues, ProducersOnManyThreadsReachAWaitingConsumerOnceEach)
{
    NotificationQueues q;
    q.AddInterest("PXN.H", kUpDown, "*");
    constexpr int kProducers = 3, kEach = 400;
    // Only the consumer thread touches these three until it is joined, so they need no lock.
    std::map<int, int> lastSeen;  // producer -> last number received
    int received = 0;
    bool inOrder = true;
    std::thread consumer([&] {
        while (received < kProducers * kEach) {
            // The time limit turns a lost notification into a failed count below instead of a test
            // that hangs.
            std::optional<Notification> n = q.WaitNext("PXN.H", 5s);
            if (!n)
                break;
            // The detail reads producer, colon, number: "2:17" gives producer 2 and number 17.
            // Taking one character for the producer works only while there are at most ten of
            // them.
            const int producer = n->detail[0] - '0';
            const int number = std::stoi(n->detail.substr(2));
            auto it = lastSeen.find(producer);
            // Order is promised per producer only; the three streams may interleave freely. A gap
            // or a repeat also breaks the plus-one step.
            if (it != lastSeen.end() && it->second + 1 != number)
                inOrder = false;
            lastSeen[producer] = number;
            ++received;
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            for (int i = 0; i < kEach; ++i)
                q.Post(kUpDown, std::to_string(p) + ":" + std::to_string(i));
        });
    for (auto& t : producers)
        t.join();
    consumer.join();
    EXPECT_EQ(received, kProducers * kEach);
    EXPECT_TRUE(inOrder) << "a producer's notifications arrived out of order";
    EXPECT_EQ(q.Pending("PXN.H"), 0u);
}

TEST(ZeconsoleQueues, WaitingEndsAtTheTimeoutOrWhenTheQueuesClose)
{
    NotificationQueues q;
    q.AddInterest("PXN.H", kUpDown, "*");
    EXPECT_FALSE(q.WaitNext("PXN.H", 10ms));

    // Starts out holding a value, so the empty result checked below must have come from WaitNext.
    std::optional<Notification> got = Notification{};
    std::thread waiter([&] { got = q.WaitNext("PXN.H", 60s); });
    // Gives the waiter time to block, so that Close has to wake a thread already waiting.
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    q.Close();
    waiter.join();
    // Far below the 60 s wait, so passing shows that Close ended it and not the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(got);
    EXPECT_EQ(q.Post(kUpDown, "late"), 0u);
}

}  // namespace
