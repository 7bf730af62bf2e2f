/*
 * Adapts the shared fetcher's Status completion to a bool callback; with an empty done the fetch
 * still runs and writes the file, only the report is skipped.
 */
#include "cache/ThumbnailFetch.h"

#include "cache/ThumbnailFetcher.h"

namespace kinora {

void fetchThumbnailInBackground(std::string url, std::filesystem::path file, std::function<void(bool written)> done)
{
    ThumbnailFetcher::shared().fetch(std::move(url), std::move(file), [done = std::move(done)](platform::Status outcome) {
        if (done)
            done(outcome.ok());
    });
}

std::size_t thumbnailFetchesInFlightForTesting()
{
    return ThumbnailFetcher::fetchesInFlight();
}

} // namespace kinora
