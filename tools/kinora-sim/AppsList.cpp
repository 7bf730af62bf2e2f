#include "tools/kinora-sim/AppsList.h"

#include "platform/foundation/PropertyList.h"
#include "tools/kinora-sim/JpegImage.h"
#include "tools/kinora-sim/Random.h"

#include <httplib.h>

namespace sim {

void AppsList::list(const httplib::Request&, httplib::Response& response)
{
    const auto& base = m_state.baseUrl();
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
    if (!document) {
        response.status = 500;
        return;
    }
    response.set_content(*document, "application/x-plist");
}

void AppsList::icon(const httplib::Request& request, httplib::Response& response)
{
    auto image = JpegImage::encode(114, 114, Random::hash(request.path));
    if (!image) {
        response.status = 500;
        return;
    }
    response.set_content(*image, "image/jpeg");
}

} // namespace sim
