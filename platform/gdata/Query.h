#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdata {

// A feed address and the query parameters set on it. fullURL() appends the parameters,
// percent-encoded, after "?" (or after "&" when the address already has a query), in the
// order they were first set.
class Query {
public:
    Query() = default;
    explicit Query(std::string feedURL) : m_feedURL(std::move(feedURL)) {}

    const std::string& feedURL() const { return m_feedURL; }
    void setFeedURL(std::string url) { m_feedURL = std::move(url); }
    bool hasAddress() const { return !m_feedURL.empty(); }

    // Replaces the value of a parameter, or adds it.
    void setParameter(const std::string& name, std::string value);
    void removeParameter(const std::string& name);
    std::optional<std::string> parameter(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& parameters() const { return m_parameters; }

    // "start-index" (from 1) and "max-results".
    void setStartIndex(std::int64_t index) { setParameter("start-index", std::to_string(index)); }
    void setMaxResults(std::int64_t count) { setParameter("max-results", std::to_string(count)); }

    std::string fullURL() const;

private:
    std::string m_feedURL;
    std::vector<std::pair<std::string, std::string>> m_parameters;
};

} // namespace platform::gdata
