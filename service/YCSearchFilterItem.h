#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kinora {

// One choice of a video-search filter: the section it belongs to, the text shown for it
// and the value sent to the service. The class also owns the fixed table of filters
// (order, publish date, duration); titles are localized when the table is asked for,
// so a language change shows at the next request.
class YCSearchFilterItem {
public:
    using Pointer = std::shared_ptr<YCSearchFilterItem>;
    // A choice per localized section title.
    using Selection = std::map<std::string, Pointer>;

    YCSearchFilterItem(std::string type, std::string title, std::string value)
        : m_type(std::move(type)), m_title(std::move(title)), m_value(std::move(value)) {}
    static Pointer itemWithType(std::string type, std::string title, std::string value)
    {
        return std::make_shared<YCSearchFilterItem>(std::move(type), std::move(title), std::move(value));
    }

    const std::string& type() const { return m_type; }
    const std::string& title() const { return m_title; }
    const std::string& key() const { return m_key; }
    void setKey(std::string key) { m_key = std::move(key); }
    const std::string& value() const { return m_value; }

    // The query parameter each section sets.
    static constexpr const char* kOrderParameter = "orderby";
    static constexpr const char* kTimeParameter = "time";
    static constexpr const char* kDurationParameter = "duration";

    // The three localized section titles: order, publish date, duration.
    static std::vector<std::string> filterSections();
    // The choices of each section, in the order of filterSections().
    static std::vector<std::vector<Pointer>> filterItemsSelections();
    // The first choice of each section, keyed by the localized section title.
    static Selection defaultFilterItems();

    // The query parameters a selection sets: "orderby", "time", and "duration" only
    // when its value is not empty.
    static std::vector<std::pair<std::string, std::string>> queryParameters(const Selection&);

private:
    std::string m_type;
    std::string m_title;
    std::string m_key;
    std::string m_value;
};

} // namespace kinora
