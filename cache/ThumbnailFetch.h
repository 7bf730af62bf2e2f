#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kinora {

// Fetches a thumbnail with the shared ThumbnailFetcher: the whole body of url (http or
// https only, answered with a 2xx status) is written atomically to file, and the file is
// marked excluded from backups. Then done(true) runs on the main run loop, or done(false)
// if anything failed. Nothing is merged: each call is one fetch.
void fetchThumbnailInBackground(std::string url, std::filesystem::path file, std::function<void(bool written)> done);

// Fetch threads still running. A thread counts until it has handed its result to the
// main run loop, so tests wait for zero before they let their run loop go.
std::size_t thumbnailFetchesInFlightForTesting();

} // namespace kinora
