#pragma once

#include "tools/kinora-sim/Catalogue.h"
#include "tools/kinora-sim/Drips.h"
#include "tools/kinora-sim/Faults.h"
#include "tools/kinora-sim/HeldAnswers.h"
#include "tools/kinora-sim/MediaClips.h"
#include "tools/kinora-sim/RequestLog.h"
#include "tools/kinora-sim/TokenStore.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace sim {

// What the stand-in's route handlers share. The server owns it for its whole life and
// hands every service a reference; handlers run on the HTTP server's worker threads.
class ServiceState {
public:
    ServiceState(std::uint64_t seed, Catalogue::Tables tables)
        : m_seed(seed)
        , m_tables(std::move(tables))
        , m_catalogue(std::make_unique<Catalogue>(seed, m_tables))
        , m_tokens(seed)
    {
    }

    std::uint64_t seed() const { return m_seed; }

    // Reads take a shared lock, writes an exclusive one; nothing else touches the catalogue.
    std::shared_mutex& catalogueMutex() { return m_catalogueMutex; }
    Catalogue& catalogue() { return *m_catalogue; }

    // Builds the catalogue anew from the seed, dropping every write.
    void resetCatalogue()
    {
        auto fresh = std::make_unique<Catalogue>(m_seed, m_tables);
        std::unique_lock lock(m_catalogueMutex);
        m_catalogue = std::move(fresh);
    }

    TokenStore& tokens() { return m_tokens; }
    Faults& faults() { return m_faults; }
    Drips& drips() { return m_drips; }
    HeldAnswers& heldAnswers() { return m_heldAnswers; }
    RequestLog& requestLog() { return m_requestLog; }

    // "http://127.0.0.1:PORT": the root of every link the stand-in writes. Set once the
    // port is known, before the first request is served.
    const std::string& baseUrl() const { return m_baseUrl; }
    void setBaseUrl(std::string url) { m_baseUrl = std::move(url); }

    // Set when the server stops, so long-running answers (throttled streams) end early.
    bool stopping() const { return m_stopping.load(); }
    void setStopping(bool stopping) { m_stopping = stopping; }

    // Real clips for the media host; every video's streams are clips when realMediaForAll.
    MediaClips& clips() { return *m_clips; }
    void setClips(std::unique_ptr<MediaClips> clips) { m_clips = std::move(clips); }
    bool realMediaForAll() const { return m_realMediaForAll; }
    void setRealMediaForAll(bool all) { m_realMediaForAll = all; }

    // How many times a video's or user's picture was changed (each change gives it other
    // colours and another ETag).
    int pictureVersion(const std::string& owner) const
    {
        std::lock_guard lock(m_picturesMutex);
        const auto found = m_pictureVersions.find(owner);
        return found == m_pictureVersions.end() ? 0 : found->second;
    }
    void changePicture(const std::string& owner)
    {
        std::lock_guard lock(m_picturesMutex);
        ++m_pictureVersions[owner];
    }
    void resetPictures()
    {
        std::lock_guard lock(m_picturesMutex);
        m_pictureVersions.clear();
    }

    // Distinguishes the stream signatures of different seeds.
    std::string signatureSecret() const { return "kinora-sim:" + std::to_string(m_seed); }

private:
    const std::uint64_t m_seed;
    const Catalogue::Tables m_tables;
    std::shared_mutex m_catalogueMutex;
    std::unique_ptr<Catalogue> m_catalogue; // guarded by m_catalogueMutex
    TokenStore m_tokens;
    Faults m_faults;
    Drips m_drips;
    HeldAnswers m_heldAnswers;
    RequestLog m_requestLog;
    std::string m_baseUrl;
    std::unique_ptr<MediaClips> m_clips { std::make_unique<MediaClips>() };
    bool m_realMediaForAll { false };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_picturesMutex;
    std::map<std::string, int> m_pictureVersions; // guarded by m_picturesMutex
};

} // namespace sim
