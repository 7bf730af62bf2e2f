/*
 * Fetches search suggestions on worker threads and delivers them on the main thread. Each
 * loadSuggestionSearch call takes a new number from the shared counter m_newest. Both the worker
 * and the main-thread callback compare against that counter, so only the newest request reaches
 * the delegate. s_inFlight counts fetches across all instances until each job releases its counter
 * guard.
 */
#include "service/YCSearchSuggestionService.h"

#include "core/ServiceEndpoints.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HttpSession.h"
#include "service/UrlEncoded.h"

#include <nlohmann/json.hpp>

namespace kinora {

std::string YCSearchSuggestionService::suggestionURL(const std::string& text)
{
    const auto& endpoints = ServiceEndpoints::current();
    // The text is trimmed before encoding, so " cats " and "cats" ask for the same address.
    return endpoints.plainRoot(endpoints.suggestionHost) + "/complete/search?client=youtube&ds=yt&q=" + urlEncoded(platform::trimmed(text));
}

std::optional<std::vector<std::string>> YCSearchSuggestionService::parseSuggestions(const std::string& answer)
{
    // "name(JSON)": everything up to the first "(" and the closing character go.
    const auto open = answer.find('(');
    // At least one character must follow "(" so there is a closing character to drop. The last
    // character is dropped whatever it is, and an empty remainder fails to parse.
    if (open == std::string::npos || answer.size() < open + 2)
        return std::nullopt;
    // Parsing runs without exceptions, so malformed JSON comes back as discarded instead of
    // throwing.
    const auto json = nlohmann::json::parse(answer.begin() + static_cast<std::ptrdiff_t>(open) + 1, answer.end() - 1, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() < 2 || !json[1].is_array())
        return std::nullopt;
    std::vector<std::string> suggestions;
    for (const auto& item : json[1]) {
        // One malformed entry rejects the whole answer rather than yielding a partial list.
        if (!item.is_array() || item.empty() || !item[0].is_string())
            return std::nullopt;
        suggestions.push_back(item[0].get<std::string>());
    }
    return suggestions;
}

YCSearchSuggestionService::~YCSearchSuggestionService() = default;

void YCSearchSuggestionService::loadSuggestionSearch(const std::string& text)
{
    // Counts the fetch until the thread has handed its answer on, however the job ends.
    ++s_inFlight;
    // The deleter runs when the job's captured copy is destroyed, which lowers the count without
    // any explicit step at each exit.
    std::shared_ptr<void> counted(nullptr, [](void*) { --s_inFlight; });
    // Incrementing before the job starts makes every earlier request superseded at once.
    const std::uint64_t number = ++*m_newest;
    m_workers.start([url = suggestionURL(text), delegate = m_delegate, timeLimit = m_timeLimit, counted = std::move(counted), newest = m_newest,
                        number](std::stop_token stop) {
        // Also handed to the session's perform as its stop check, and checked again before posting
        // to the main thread.
        const auto superseded = [&] { return stop.stop_requested() || newest->load() != number; };
        auto request = platform::net::HttpRequest::get(url);
        request.totalTimeout = timeLimit;
        platform::net::HttpSession session;
        auto answer = session.perform(request, superseded);
        std::optional<std::vector<std::string>> suggestions;
        if (answer && answer->isSuccess())
            suggestions = parseSuggestions(answer->body);
        if (suggestions && !superseded()) {
            // Checked again on the main thread: a newer request may have started since.
            platform::RunLoop::performOnMain([delegate, list = std::move(*suggestions), newest, number] {
                if (newest->load() != number)
                    return;
                if (auto receiver = delegate.lock())
                    receiver->didReceiveSuggestions(list);
            });
        }
    });
}

} // namespace kinora
