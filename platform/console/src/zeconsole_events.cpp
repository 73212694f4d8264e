// Interests and notification queues of the console's event control.
#include "zeconsole_events.h"

#include "zeole_variant.h"

namespace zeconsole {

// Keeps a list of interests and a queue of notifications for each handler. Post puts a copy of an
// event into the queue of each handler with a matching interest and wakes the waiters; Take,
// WaitNext and Flush remove entries again. One mutex guards it all, and handler names go through
// UpperCaseName at each access so that the methods agree on the key. After Close, Post queues
// nothing and WaitNext returns nullopt, but Take still hands out what was queued.
void NotificationQueues::AddInterest(std::string_view handler, std::string_view path, std::string_view filter)
{
    std::lock_guard<std::mutex> guard(lock_);
    Handler& h = handlers_[zeole::UpperCaseName(handler)];
    for (const Interest& i : h.interests)
        if (i.path == path && i.filter == filter)
            return;
    h.interests.push_back(Interest{std::string(path), std::string(filter)});
}

bool NotificationQueues::HasInterest(std::string_view handler, std::string_view path) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = handlers_.find(zeole::UpperCaseName(handler));
    if (it == handlers_.end())
        return false;
    for (const Interest& i : it->second.interests)
        if (i.path == path)
            return true;
    return false;
}

std::size_t NotificationQueues::Post(std::string_view path, std::string_view detail)
{
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (closed_)
            return 0;
        // One number for each Post, shared by the copies in all queues. It is used up even if no
        // handler matches, so a handler can see gaps.
        const std::uint64_t sequence = nextSequence_++;
        for (auto& [name, h] : handlers_) {
            for (const Interest& i : h.interests) {
                // Apart from "*" the filter is compared as a whole: "a*" matches only the detail
                // "a*".
                if (i.path == path && (i.filter == "*" || i.filter == detail)) {
                    h.queue.push_back(Notification{sequence, std::string(path), std::string(detail)});
                    ++queued;
                    break;  // one notification per handler, however many interests match
                }
            }
        }
    }
    // Waiters for different handlers share one condition variable, so waking a single thread could
    // pick one whose queue is still empty.
    if (queued > 0)
        arrived_.notify_all();
    return queued;
}

std::vector<Notification> NotificationQueues::Take(std::string_view handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Notification> out;
    auto it = handlers_.find(zeole::UpperCaseName(handler));
    if (it == handlers_.end())
        return out;
    out.assign(it->second.queue.begin(), it->second.queue.end());
    it->second.queue.clear();
    return out;
}

std::optional<Notification> NotificationQueues::WaitNext(std::string_view handler, std::chrono::milliseconds timeout)
{
    const std::string key = zeole::UpperCaseName(handler);
    std::unique_lock<std::mutex> guard(lock_);
    auto ready = [&] {
        if (closed_)
            return true;
        // Looked up at each check, because the handler may be added only while the wait is
        // running.
        auto it = handlers_.find(key);
        return it != handlers_.end() && !it->second.queue.empty();
    };
    // Closing also makes ready true, perhaps with an empty queue, so closed_ is tested again
    // before front() is used.
    if (!arrived_.wait_for(guard, timeout, ready) || closed_)
        return std::nullopt;
    std::deque<Notification>& q = handlers_[key].queue;
    Notification n = std::move(q.front());
    q.pop_front();
    return n;
}

std::size_t NotificationQueues::Flush(std::string_view handler)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = handlers_.find(zeole::UpperCaseName(handler));
    if (it == handlers_.end())
        return 0;
    const std::size_t dropped = it->second.queue.size();
    it->second.queue.clear();
    return dropped;
}

std::size_t NotificationQueues::Pending(std::string_view handler) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = handlers_.find(zeole::UpperCaseName(handler));
    return it == handlers_.end() ? 0 : it->second.queue.size();
}

void NotificationQueues::Close()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the lock so that no waiter can test closed_ and then fall asleep past the
        // wake-up.
        closed_ = true;
    }
    arrived_.notify_all();
}

}  // namespace zeconsole
