/*
 * Keeps a mutex-guarded list of observer entries and hands out tokens that remove their entry when
 * reset, reassigned or destroyed. A token holds only a weak pointer to its center, so a token that
 * outlives the center finds nothing to lock and simply clears itself. Posting copies the matching
 * entries under the lock and then calls each handler with the lock released. Before each call it
 * rechecks the entry's shared alive flag, which removal clears, so a handler removed by an earlier
 * handler in the same post is skipped. Ids start at 1, so id 0 marks an empty or moved-from token.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

ObserverToken::ObserverToken(std::weak_ptr<NotificationCenter> center, std::uint64_t id)
    : m_center(std::move(center))
    , m_id(id)
{
}

// The moved-from token is left with id 0, so its destructor's reset() removes nothing.
ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::move(other.m_center))
    , m_id(std::exchange(other.m_id, 0))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    if (this != &other) {
        // Unregisters the observer this token held before taking over the other token's.
        reset();
        m_center = std::move(other.m_center);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ObserverToken::reset()
{
    if (m_id) {
        if (auto center = m_center.lock())
            center->removeObserver(m_id);
    }
    m_id = 0;
    m_center.reset();
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Held by a shared_ptr because addObserver calls weak_from_this(), which only works on an
    // object a shared_ptr owns.
    static const std::shared_ptr<NotificationCenter> center = create();
    return *center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::create()
{
    // The constructor is private, so make_shared cannot reach it, but new inside a member can.
    return std::shared_ptr<NotificationCenter>(new NotificationCenter());
}

ObserverToken NotificationCenter::addObserver(std::string name, Handler handler, const void* sender)
{
    std::lock_guard lock(m_mutex);
    const auto id = m_nextId++;
    // The handler and alive flag are shared_ptrs, so copies taken by post() keep them alive after
    // erase and see the flag cleared.
    m_entries.push_back(Entry { id, std::move(name), sender, std::make_shared<Handler>(std::move(handler)), std::make_shared<bool>(true) });
    return ObserverToken(weak_from_this(), id);
}

void NotificationCenter::removeObserver(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_entries.end())
        return;
    *it->alive = false;
    // The alive flag was cleared just above under the same lock, so a post already holding a copy
    // of this entry skips it.
    m_entries.erase(it);
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<Entry> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) {
            // An entry with a null sender matches any object; otherwise the poster's object must
            // be the very same pointer.
            if (entry.name == notification.name && (!entry.sender || entry.sender == notification.object))
                targets.push_back(entry);
        }
    }
    // Entries added while this loop runs are not in targets, so they are first called on the next
    // post.
    for (const auto& entry : targets) {
        bool stillRegistered;
        {
            std::lock_guard lock(m_mutex);
            // Read under the lock because removeObserver writes it under that lock, possibly from
            // another thread.
            stillRegistered = *entry.alive;
        }
        if (stillRegistered)
            (*entry.handler)(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, Dictionary userInfo)
{
    post(Notification { std::move(name), object, std::move(userInfo) });
}

std::size_t NotificationCenter::observerCountForTesting() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace platform
