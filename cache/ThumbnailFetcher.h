#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/WorkerThreads.h"
#include "platform/net/HttpSession.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace kinora {

// Fetches thumbnails on threads it owns. Each fetch writes the whole body of an http or
// https address answered with a 2xx status atomically to a file, marks the file excluded
// from backups, and hands the outcome to its completion on the main run loop. Each
// request ends at its time limit at the latest. Destroying the fetcher stops the requests
// in flight (completions not yet posted never run) and waits for its threads.
class ThumbnailFetcher {
public:
    using Completion = std::function<void(platform::Status)>;

    explicit ThumbnailFetcher(std::chrono::seconds timeLimit = platform::net::HttpSession::kSmallRequestTimeout);
    ~ThumbnailFetcher();
    ThumbnailFetcher(const ThumbnailFetcher&) = delete;
    ThumbnailFetcher& operator=(const ThumbnailFetcher&) = delete;

    // The fetcher behind fetchThumbnailInBackground; it stops and is joined at exit.
    static ThumbnailFetcher& shared();

    void fetch(std::string url, std::filesystem::path file, Completion);

    // Fetches of every fetcher not yet handed to the main run loop.
    static std::size_t fetchesInFlight();

private:
    const std::chrono::seconds m_timeLimit;
    // Last, so that its threads are joined before anything else goes.
    platform::WorkerThreads m_workers { "ThumbnailFetcher" };
};

} // namespace kinora
