#pragma once

#include "platform/foundation/Result.h"
#include "tools/kinora-sim/Catalogue.h"
#include "tools/kinora-sim/FaultMode.h"
#include "tools/kinora-sim/RecordedRequest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct ServerOptions {
    std::uint64_t seed { 1 };
    // Holds categories.plist and genres.plist. Empty: $KINORA_RESOURCES, else the
    // source tree's resources folder.
    std::filesystem::path dataDirectory;
    // Worker threads; each open connection holds one while it is served.
    std::size_t threads { 24 };
};

// The stand-in video service: every host of the service on one loopback address,
// routed by path. Tests start one in-process on an ephemeral port:
//
//     sim::Server server(seed);
//     ASSERT_TRUE(server.start());
//     fetch(server.baseUrl() + "/feeds/api/standardfeeds/top_rated");
//
// The control operations may be called from any thread while the server runs. The
// destructor stops the server. Only 127.0.0.1 is ever bound.
class Server {
public:
    explicit Server(std::uint64_t seed = 1);
    explicit Server(ServerOptions);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread of its own
    // until stop(). Fails when the resources cannot be read or the port is taken.
    platform::Status start(std::uint16_t port = 0);
    // Ends every connection (also throttled streams) and waits for the serving thread.
    void stop();
    bool isRunning() const;

    std::uint16_t port() const;
    // "http://127.0.0.1:PORT", the root of every address the server answers and writes.
    std::string baseUrl() const;

    // Back to the state just after start: the catalogue anew from the seed, no faults,
    // no recorded requests, no tokens.
    void reset();

    // Media host faults, per video or for all videos; a video's own fault wins.
    void setFault(const std::string& videoId, FaultMode);
    void setGlobalFault(FaultMode);
    // Clears every fault and releases every held stream.
    void clearFaults();
    // Held streams (FaultMode::holdingAfter): lets the video's streams that wait at their
    // hold point, or have started and will reach it, go on; or every video's.
    void releaseHeld(const std::string& videoId);
    void releaseAllHeld();
    // The video's streams waiting at their hold point now.
    std::size_t heldCount(const std::string& videoId) const;

    // Answers to paths starting with the prefix drip: headers, then a body byte every
    // 100 ms without end, until releaseDrips(), reset() or stop().
    void dripAnswers(const std::string& pathPrefix);
    void releaseDrips();

    // Answers to paths starting with the prefix wait, before a byte is sent, until
    // releaseHeldAnswers() (also reset() and stop()); heldAnswerCount() says how many wait.
    void holdAnswers(const std::string& pathPrefix);
    void releaseHeldAnswers();
    std::size_t heldAnswerCount() const;

    // Requests received (except those of the "/_sim/" control routes), oldest first.
    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // A bearer token for an account (the default account when empty), without the
    // authorization pages.
    std::string issueAccessToken(const std::string& user = {});
    void expireAccessToken(const std::string& token);
    void expireAllTokens();

    // Reads the catalogue under its lock; do not keep references past the call.
    void withCatalogue(const std::function<void(const Catalogue&)>&) const;
    std::string defaultUser() const;
    // Changes a stream's size (for example above 64 MiB); false for an unknown stream.
    bool setStreamSize(const std::string& videoId, int itag, std::uint64_t bytes);

    // The signed address of a stream, and the bytes it serves from an offset.
    std::string streamUrl(const std::string& videoId, int itag) const;
    std::string streamBytes(const std::string& videoId, int itag, std::uint64_t offset, std::size_t length) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace sim
