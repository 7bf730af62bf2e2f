/*
 * Turns the remote property-list document into YCMoreApp records and builds the list's address and
 * one application's catalogue page address from the current service endpoints. Prices and
 * identifiers are accepted whether the list writes them as numbers or as text. Records for this
 * application's own bundle ID are left out.
 */
#include "ui/chrome/YCMoreAppsList.h"

#include "core/ServiceEndpoints.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/PercentEncoding.h"

#include <cmath>
#include <cstdlib>

namespace kinora {

namespace {

// A number of the list, written as a number or as text; 0 for anything else.
double moreAppNumber(const platform::Value& value)
{
    // Examples: the number 0.99 gives 0.99 and the text "1.99" gives 1.99, while "1.99 USD" gives
    // 0 because strtod stops before the end, and "inf" gives 0 because it is not finite.
    if (value.isNumber())
        return value.doubleValue();
    const std::string text = value.stringValue();
    if (text.empty())
        return 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The end check requires the whole text to be consumed.
    return end && *end == '\0' && std::isfinite(number) ? number : 0;
}

// An identifier of the list, written as a number or as text.
std::string moreAppIdentifier(const platform::Value& value)
{
    if (value.isNumber())
        return std::to_string(value.integerValue());
    return value.stringValue();
}

} // namespace

std::vector<YCMoreApp> YCMoreAppsList::parse(std::string_view document, const std::string& ownBundleId)
{
    // Both a failed parse and a root that is not an array give an empty list rather than an error.
    auto root = platform::PropertyList::parse(document);
    if (!root)
        return {};
    const auto* records = root->asArray();
    if (!records)
        return {};
    std::vector<YCMoreApp> apps;
    for (const auto& record : *records) {
        if (!record.asDictionary())
            continue;
        YCMoreApp app;
        app.name = record["name"].stringValue();
        app.description = record["description"].stringValue();
        app.icon = record["icon"].stringValue();
        app.scheme = record["scheme"].stringValue();
        app.price = moreAppNumber(record["price"]);
        app.appId = moreAppIdentifier(record["appId"]);
        app.bundleId = record["bundleId"].stringValue();
        // The comparison is exact, and every record carrying that bundle ID is dropped, not only
        // the first one.
        if (app.bundleId == ownBundleId)
            continue;
        apps.push_back(std::move(app));
    }
    return apps;
}

std::string YCMoreAppsList::address()
{
    const auto endpoints = ServiceEndpoints::current();
    return endpoints.secureRoot(endpoints.appsHost) + ServiceEndpoints::kAppsListPath;
}

std::string YCMoreAppsList::pageAddress(const YCMoreApp& app)
{
    const auto endpoints = ServiceEndpoints::current();
    // The appId is percent-encoded so a text identifier with reserved characters stays a single
    // path segment.
    return endpoints.secureRoot(endpoints.appsHost) + "/more/apps/" + platform::net::percentEncoded(app.appId);
}

} // namespace kinora
