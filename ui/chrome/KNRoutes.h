#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class KNTabBarController;

// Where the window can be opened: `main`, `settings`, `more`, a tab, or a screen with an
// argument (`video:ID`). A route is a name, or a name and a colon when it takes an
// argument. The chrome registers its own; each screen folder adds its routes when its
// screens exist. Opening a route runs on the main thread over the main tab bar, after
// start-up.
struct KNRoute {
    std::string name;
    // How the route is written, for lists of the known ones ("video:ID").
    std::string usage;
    std::function<bool(KNTabBarController&, const std::string& argument)> open;
};

class KNRoutes {
public:
    // Replaces a route of the same name.
    static void add(KNRoute);
    // The route a screen name means, and its argument; nothing when none matches.
    static std::optional<std::pair<KNRoute, std::string>> find(const std::string& screen);
    // The usages of every known route, sorted.
    static std::vector<std::string> usages();
    // `main`, `more` and one route per tab of the main tab bar. Idempotent.
    static void registerChromeRoutes();
};

} // namespace kinora
