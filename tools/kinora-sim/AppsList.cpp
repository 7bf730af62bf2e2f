/*
 * Serves the simulator's list of the maker's other applications as a property list, a page for
 * each listed application, and generated icons. The answer of list is chosen by an atomic setting,
 * so a test can switch it to a failure or a malformed reply while the server runs. Icon addresses
 * in the list are built from the shared state's base address; page and icon answer from the
 * request path alone.
 */
#include "tools/kinora-sim/AppsList.h"

#include "platform/foundation/PropertyList.h"
#include "tools/kinora-sim/JpegImage.h"
#include "tools/kinora-sim/Random.h"

#include <httplib.h>

namespace sim {

void AppsList::list(const httplib::Request&, httplib::Response& response)
{
    // Only List goes on to build the list; every other answer returns at once with a failure
    // status or a malformed body.
    switch (m_answer.load()) {
    case AppsListAnswer::List:
        break;
    case AppsListAnswer::Failure:
        response.status = 500;
        return;
    case AppsListAnswer::NotAPropertyList:
        response.set_content("<html><body>Moved</body></html>", "text/html");
        return;
    case AppsListAnswer::NotAList:
        // A property list whose root is a dictionary, where a list is expected.
        response.set_content(*platform::PropertyList::serialize(platform::Value(platform::Dictionary { { "name", "Kinora Music" } })), "application/x-plist");
        return;
    }
    const auto& base = m_state.baseUrl();
    // Builds one record; the icon address is the base address plus "/more/icons/" and the icon
    // name, e.g. ".../more/icons/music.jpg".
    auto app = [&](const char* name, const char* description, const char* icon, const char* scheme, platform::Value price,
                   platform::Value appId, const char* bundleId) {
        return platform::Value(platform::Dictionary {
            { "name", name },
            { "description", description },
            { "icon", base + "/more/icons/" + icon + ".jpg" },
            { "scheme", scheme },
            { "price", std::move(price) },
            { "appId", std::move(appId) },
            { "bundleId", bundleId },
        });
    };
    // Prices and identifiers come in both number forms and as text, as the list allows.
    const platform::Array apps {
        app("Kinora", "This very application.", "kinora", "kinora", 0, "583204710", kOwnBundleId),
        app("Kinora Music", "Your music, offline — für unterwegs.", "music", "kinoramusic", 0.99, "583204711", "app.kinora.Music"),
        app("Kinora Podcasts", "Écoutez vos émissions préférées.", "podcasts", "", 0, static_cast<std::int64_t>(583204712), "app.kinora.Podcasts"),
        app("Kinora Photos", "写真をきれいに整理。", "photos", "", 1.99, "583204713", "app.kinora.Photos"),
    };
    auto document = platform::PropertyList::serialize(platform::Value(apps));
    // A failed serialization is answered with status 500.
    if (!document) {
        response.status = 500;
        return;
    }
    response.set_content(*document, "application/x-plist");
}

void AppsList::page(const httplib::Request& request, httplib::Response& response)
{
    static const std::pair<const char*, const char*> pages[] = {
        { "583204711", "Kinora Music" },
        { "583204712", "Kinora Podcasts" },
        { "583204713", "Kinora Photos" },
    };
    // The id is the last path segment, e.g. "/more/apps/583204712" gives "583204712"; an id not in
    // the table, including the client's own, gets 404.
    const std::string id = request.path.substr(request.path.rfind('/') + 1);
    for (const auto& [appId, name] : pages) {
        if (id != appId)
            continue;
        response.set_content(std::string("<!DOCTYPE html><html><head><title>") + name + "</title></head><body><h1>" + name
                + "</h1><p>An application by the makers of Kinora.</p><p><a href=\"/more/apps/" + appId + "/get\">Get it</a></p></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    response.status = 404;
}

void AppsList::icon(const httplib::Request& request, httplib::Response& response)
{
    // A 114 by 114 JPEG seeded from a hash of the request path; a failed encoding gives status
    // 500.
    auto image = JpegImage::encode(114, 114, Random::hash(request.path));
    if (!image) {
        response.status = 500;
        return;
    }
    response.set_content(*image, "image/jpeg");
}

} // namespace sim
