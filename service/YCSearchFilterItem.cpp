/*
 * Builds the fixed table of search filters and turns a chosen set of them into query parameters.
 * Sections are keyed by their localized titles. For a Selection to match, filterSections,
 * filterItemsSelections, defaultFilterItems and queryParameters have to run under the same
 * language.
 */
#include "service/YCSearchFilterItem.h"

#include "platform/foundation/Log.h"
#include "core/Localized.h"

namespace kinora {

namespace {

constexpr const char* kOrderSection = "Order_By";
constexpr const char* kDateSection = "Publish_Date";
constexpr const char* kDurationSection = "Duration";

// Fills the placeholder in a duration range label with the localized word for minutes.
std::string minutesTitle(const char* format)
{
    return platform::formatPlaceholders(format, { localized("minutes") });
}

} // namespace

std::vector<std::string> YCSearchFilterItem::filterSections()
{
    return { localized(kOrderSection), localized(kDateSection), localized(kDurationSection) };
}

std::vector<std::vector<YCSearchFilterItem::Pointer>> YCSearchFilterItem::filterItemsSelections()
{
    const auto order = localized(kOrderSection);
    const auto date = localized(kDateSection);
    const auto duration = localized(kDurationSection);
    // Each row's first item is its default, and the rows follow the order of filterSections(). The
    // duration "All" choice carries an empty value, which queryParameters leaves out.
    return {
        {
            itemWithType(order, localized("Relevance"), "relevance"),
            itemWithType(order, localized("Publish_Date"), "published"),
            itemWithType(order, localized("View_Count"), "viewCount"),
            itemWithType(order, localized("Rating"), "rating"),
        },
        {
            itemWithType(date, localized("All"), "all_time"),
            itemWithType(date, localized("Today"), "today"),
            itemWithType(date, localized("This Week"), "this_week"),
            itemWithType(date, localized("This Month"), "this_month"),
        },
        {
            itemWithType(duration, localized("All"), ""),
            itemWithType(duration, minutesTitle("< 4 %@"), "short"),
            itemWithType(duration, minutesTitle("4 ~ 20 %@"), "medium"),
            itemWithType(duration, minutesTitle("> 20 %@"), "long"),
        },
    };
}

YCSearchFilterItem::Selection YCSearchFilterItem::defaultFilterItems()
{
    Selection selection;
    // Each item's type is its section's localized title, so the map gets one entry per section.
    for (auto& section : filterItemsSelections())
        selection[section.front()->type()] = section.front();
    return selection;
}

std::vector<std::pair<std::string, std::string>> YCSearchFilterItem::queryParameters(const Selection& selection)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // Looks a section up by its localized title. A missing section or a null item yields nothing,
    // and that parameter is then left out.
    auto valueOf = [&](const char* section) -> const std::string* {
        const auto found = selection.find(localized(section));
        return found == selection.end() || !found->second ? nullptr : &found->second->value();
    };
    // Parameters come out in the fixed order time, orderby, duration. The defaults give
    // time=all_time and orderby=relevance, with no duration.
    if (const auto* time = valueOf(kDateSection))
        parameters.emplace_back(kTimeParameter, *time);
    if (const auto* order = valueOf(kOrderSection))
        parameters.emplace_back(kOrderParameter, *order);
    if (const auto* duration = valueOf(kDurationSection); duration && !duration->empty())
        parameters.emplace_back(kDurationParameter, *duration);
    return parameters;
}

} // namespace kinora
