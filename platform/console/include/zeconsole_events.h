// The management console's event notification: which handler wants which
// event paths, and one queue of notifications per handler.
//
// Event sources post notifications from any thread; a handler's consumer
// takes or waits for them on its own thread; the event control's
// FlushNotificationQueue drops what a handler has queued. Every operation is
// guarded by one lock, and waiting consumers are woken by a condition
// variable, so producers, consumers and flushes may run at once. Handler
// ProgIDs compare without regard to ASCII case; event paths compare exactly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeconsole {

// One event delivered to a handler.
struct Notification {
    std::uint64_t sequence = 0;  // order of posting across all handlers, from 1
    std::string path;  // "/corvan/host/fault/updown"
    std::string detail;  // what the source said about it
};

class NotificationQueues {
public:
    // Records that handler wants the events of path whose detail matches
    // filter ("*": every detail; any other text: that detail exactly). A
    // repeated registration is kept once.
    void AddInterest(std::string_view handler, std::string_view path, std::string_view filter);
    bool HasInterest(std::string_view handler, std::string_view path) const;

    // Queues a notification of path with detail for every handler whose
    // interest matches; returns how many handlers got it. After Close()
    // nothing is queued and 0 is returned.
    std::size_t Post(std::string_view path, std::string_view detail);

    // Removes and returns every notification queued for handler, oldest first.
    std::vector<Notification> Take(std::string_view handler);

    // Removes and returns the oldest notification of handler, waiting up to
    // timeout for one to arrive; nothing when none came in time or the queues
    // were closed.
    std::optional<Notification> WaitNext(std::string_view handler, std::chrono::milliseconds timeout);

    // Drops every notification queued for handler; returns how many.
    std::size_t Flush(std::string_view handler);

    // Number of notifications queued for handler.
    std::size_t Pending(std::string_view handler) const;

    // Ends the queues: waiting consumers return at once and later posts are
    // ignored. Used when the console stops.
    void Close();

private:
    struct Interest {
        std::string path;
        std::string filter;
    };
    struct Handler {
        std::vector<Interest> interests;
        std::deque<Notification> queue;
    };

    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::map<std::string, Handler> handlers_;  // by upper-cased ProgID
    std::uint64_t nextSequence_ = 1;
    bool closed_ = false;
};

}  // namespace zeconsole
