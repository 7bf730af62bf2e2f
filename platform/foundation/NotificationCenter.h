#pragma once

#include "platform/foundation/Notification.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class NotificationCenter;

// Keeps an observer registered; destroying (or resetting) it unregisters the observer.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(std::weak_ptr<NotificationCenter>, std::uint64_t id);
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&&) noexcept;
    ObserverToken& operator=(ObserverToken&&) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();
    bool isActive() const { return m_id != 0; }

private:
    std::weak_ptr<NotificationCenter> m_center;
    std::uint64_t m_id { 0 };
};

// Delivers named notifications synchronously, on the posting thread, to every observer
// registered for the name (and, when an observer gave one, for that sender). Observers
// may add or remove observers while a notification is being delivered: one removed
// during delivery is not called afterwards; one added is called from the next post on.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    static std::shared_ptr<NotificationCenter> create();

    // sender: only notifications from this object reach the handler (nullptr: any).
    [[nodiscard]] ObserverToken addObserver(std::string name, Handler, const void* sender = nullptr);

    void post(const Notification&);
    void post(std::string name, const void* object = nullptr, Dictionary userInfo = {});

    std::size_t observerCountForTesting() const;

private:
    NotificationCenter() = default;
    friend class ObserverToken;
    void removeObserver(std::uint64_t id);

    struct Entry {
        std::uint64_t id;
        std::string name;
        const void* sender;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextId { 1 };
};

} // namespace platform
