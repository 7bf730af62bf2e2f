/*
 * Keeps one process-wide table of routes by name, filled by add and, on first lookup, with the
 * chrome's own routes. find tries the whole screen name first, then the part up to and including
 * the first colon, and returns the rest as the argument.
 */
#include "ui/chrome/KNRoutes.h"

#include "ui/chrome/KNMainTabs.h"
#include "ui/chrome/KNTabBarController.h"

#include <algorithm>
#include <map>

namespace kinora {

namespace {

std::map<std::string, KNRoute>& routes()
{
    // A function-local static, so the table exists before any caller adds to it, whatever the
    // static initialization order.
    static std::map<std::string, KNRoute> table;
    return table;
}

} // namespace

void KNRoutes::add(KNRoute route)
{
    const std::string name = route.name;
    routes()[name] = std::move(route);
}

std::optional<std::pair<KNRoute, std::string>> KNRoutes::find(const std::string& screen)
{
    registerChromeRoutes();
    if (auto plain = routes().find(screen); plain != routes().end())
        return std::make_pair(plain->second, std::string());
    const auto colon = screen.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    // Example: "video:42" has no exact entry, so this looks up "video:" and returns "42" as the
    // argument; "video:" itself matches exactly, with an empty argument.
    if (auto withArgument = routes().find(screen.substr(0, colon + 1)); withArgument != routes().end())
        return std::make_pair(withArgument->second, screen.substr(colon + 1));
    return std::nullopt;
}

std::vector<std::string> KNRoutes::usages()
{
    registerChromeRoutes();
    std::vector<std::string> list;
    for (const auto& [name, route] : routes())
        list.push_back(route.usage.empty() ? name : route.usage);
    std::sort(list.begin(), list.end());
    return list;
}

void KNRoutes::registerChromeRoutes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    add({ "main", "main", [](KNTabBarController& tabBar, const std::string&) {
             tabBar.setSelectedIndex(0);
             return true;
         } });
    add({ "more", "more", [](KNTabBarController& tabBar, const std::string&) {
             tabBar.setSelectedViewController(tabBar.moreNavigationController());
             return true;
         } });
    for (const auto& tab : KNMainTabs::descriptions()) {
        // Tabs with an empty route get no route.
        if (tab.route.empty())
            continue;
        // The tab's first screen differs by device: looked up when the route opens.
        add({ tab.route, tab.route, [route = tab.route](KNTabBarController& tabBar, const std::string&) {
                 for (const auto& current : KNMainTabs::descriptions())
                     if (current.route == route)
                         return tabBar.showTabWithScreenIdentifier(current.rootIdentifier);
                 return false;
             } });
    }
}

} // namespace kinora
