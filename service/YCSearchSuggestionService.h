#pragma once

#include "service/KNSearchSuggestionServiceDelegate.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// Fetches search suggestions while the user types. Each request runs on a thread of
// its own and hands its list to the delegate on the main thread, in the order the
// answers come back; a failed or unreadable answer produces nothing at all. The
// delegate is held weakly: an answer for a delegate that is gone is dropped.
class YCSearchSuggestionService {
public:
    explicit YCSearchSuggestionService(std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate) : m_delegate(std::move(delegate)) {}

    std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<KNSearchSuggestionServiceDelegate> delegate) { m_delegate = std::move(delegate); }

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
    static inline std::atomic<int> s_inFlight { 0 };
};

} // namespace kinora
