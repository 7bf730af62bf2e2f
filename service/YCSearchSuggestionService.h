#pragma once

#include "platform/foundation/WorkerThreads.h"
#include "platform/net/HttpSession.h"
#include "service/KNSearchSuggestionServiceDelegate.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// Fetches search suggestions while the user types. Each request runs on a thread of
// its own, owned by the service, and hands its list to the delegate on the main thread.
// A new request supersedes the ones before it: their transfers stop and their answers
// are dropped, so a slow answer to an older text never replaces the suggestions of a
// newer one. A failed or unreadable answer produces nothing at all. Each request ends at the time limit at the latest. The delegate is held weakly:
// an answer for a delegate that is gone is dropped. Destroying the service stops its
// requests (nothing more is delivered) and waits for their threads.
class YCSearchSuggestionService {
public:
    explicit YCSearchSuggestionService(std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate) : m_delegate(std::move(delegate)) {}
    ~YCSearchSuggestionService();
    YCSearchSuggestionService(const YCSearchSuggestionService&) = delete;
    YCSearchSuggestionService& operator=(const YCSearchSuggestionService&) = delete;

    std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate) { m_delegate = std::move(delegate); }

    // The overall limit of each request (for requests started later).
    void setTimeLimit(std::chrono::seconds limit) { m_timeLimit = limit; }

    // Starts a fetch for the text and returns at once.
    void loadSuggestionSearch(const std::string& text);

    // The address asked for a text (trimmed, then percent-encoded).
    static std::string suggestionURL(const std::string& text);
    // The suggestions in an answer: a script call wrapping a JSON array whose element 1
    // lists arrays that start with a suggestion. Nothing for anything else.
    static std::optional<std::vector<std::string>> parseSuggestions(const std::string& answer);

    // Fetches started and not yet finished, over every instance (waiters watch for zero).
    static int fetchesInFlight() { return s_inFlight.load(); }

private:
    std::weak_ptr<KNSearchSuggestionServiceDelegate> m_delegate;
    std::chrono::seconds m_timeLimit { platform::net::HttpSession::kSmallRequestTimeout };
    // The number of the newest request; older requests see it change and give up.
    std::shared_ptr<std::atomic<std::uint64_t>> m_newest { std::make_shared<std::atomic<std::uint64_t>>(0) };
    static inline std::atomic<int> s_inFlight { 0 };
    // Last, so that its threads are joined before anything else goes.
    platform::WorkerThreads m_workers { "YCSearchSuggestionService" };
};

} // namespace kinora
