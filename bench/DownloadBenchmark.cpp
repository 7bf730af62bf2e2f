// A 256 MiB stream from the stand-in service on loopback, downloaded (a) through the
// download manager (resolution, operation, file, fsync, rename) and (b) by the curl program
// with "curl -o", from the same address in the same run. The manager flushes the file to
// the disk before it gives it its finished name and curl does not, so curl is also timed
// with an fsync of its file after it ends: that is the like-for-like figure. Prints the
// throughputs, the ratios (of the medians; the two take turns) and how much the process's
// resident memory grew during the manager's transfer, which stays flat because the body
// goes to the file block by block.

#include "core/ServiceEndpoints.h"
#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCContentURLFetchService.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/kinora-sim/Server.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::uint64_t kStreamBytes = 256ull * 1024 * 1024;

struct Fixture {
    std::filesystem::path root;
    std::unique_ptr<sim::Server> server;
    std::string videoID;

    Fixture()
    {
        // The store belongs to the thread of the main run loop: this one.
        (void)platform::RunLoop::main();
        char pattern[] = "/tmp/kinora-download-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        server = std::make_unique<sim::Server>(1);
        if (!server->start().ok())
            std::abort();
        server->withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                if (video.playability == sim::Playability::Normal && videoID.empty())
                    videoID = video.id;
            }
        });
        server->setStreamSize(videoID, 18, kStreamBytes);
        kinora::ServiceEndpoints::setCurrent(*kinora::ServiceEndpoints::withOverride(server->baseUrl()));
    }
    ~Fixture()
    {
        server->stop();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// One download through the manager, in a fresh home: its seconds, or none when it did
// not finish. Notes the growth of resident memory during the transfer.
std::optional<double> downloadWithManager(long& rssGrowthKiB)
{
    auto& f = fixture();
    const auto home = f.root / "manager";
    std::filesystem::remove_all(home);
    platform::Directories::setCurrent(platform::Directories::underRoot(home));
    platform::Directories::current().createIfMissing();
    platform::UserDefaults::setStandardUserDefaults(platform::UserDefaults::open(platform::Directories::current().preferencesFile));
    auto services = kinora::StoreServices::create();
    kinora::YCVideoDownloadService::Configuration configuration;
    configuration.cache = services.cache;
    configuration.folders = services.folder;
    auto manager = kinora::YCVideoDownloadService::create(std::move(configuration));
    auto& loop = platform::RunLoop::main();
    const long rssBefore = residentKiB();
    long rssPeak = rssBefore;

    const auto start = std::chrono::steady_clock::now();
    auto video = manager->downloadVideo(kinora::FeedVideoFields { f.videoID, "Bench", "", "", 0 }, std::string("360p"));
    loop.runUntil([&] {
        rssPeak = std::max(rssPeak, residentKiB());
        return video->state() == kinora::KNVideoState::Finished || video->state() == kinora::KNVideoState::Failed;
    }, std::chrono::minutes(10));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const bool finished = video->state() == kinora::KNVideoState::Finished;
    rssGrowthKiB = std::max(rssGrowthKiB, rssPeak - rssBefore);
    manager.reset();
    loop.runUntil([] { return kinora::YCContentURLFetchService::resolutionsInFlightForTesting() == 0; }, std::chrono::seconds(30));
    loop.runUntilIdle();
    services = {};
    return finished ? std::optional<double>(seconds) : std::nullopt;
}

struct CurlTimes {
    double plain;  // curl -o until it exits
    double synced; // and then an fsync of its file
};

// One download by the curl program, from the same address.
std::optional<CurlTimes> downloadWithCurl()
{
    auto& f = fixture();
    const std::string url = f.server->streamUrl(f.videoID, 18);
    const std::string output = (f.root / "curl.mp4").string();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> arguments { "curl", "-s", "-f", "-o", output, url };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return std::nullopt;
    CurlTimes times {};
    times.plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The same durability as the manager's: every byte on the disk.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        return std::nullopt;
    times.synced = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove(output);
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<double> g_manager, g_curl, g_curlSynced;
long g_rssGrowthKiB = 0;

// The manager and curl take turns (which goes first alternates), so a machine whose load
// changes during the run weighs on both alike; the ratios compare the medians.
void BM_ManagerAndCurlInTurn(benchmark::State& state)
{
    bool managerFirst = true;
    for (auto _ : state) {
        std::optional<double> manager;
        std::optional<CurlTimes> curl;
        if (managerFirst) {
            manager = downloadWithManager(g_rssGrowthKiB);
            curl = downloadWithCurl();
        } else {
            curl = downloadWithCurl();
            manager = downloadWithManager(g_rssGrowthKiB);
        }
        managerFirst = !managerFirst;
        if (!manager || !curl) {
            state.SkipWithError(manager ? "curl failed" : "the download did not finish");
            break;
        }
        g_manager.push_back(*manager);
        g_curl.push_back(curl->plain);
        g_curlSynced.push_back(curl->synced);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kStreamBytes));
}

BENCHMARK(BM_ManagerAndCurlInTurn)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_manager.empty()) {
        constexpr double mib = 1024.0 * 1024.0;
        const double bytes = static_cast<double>(kStreamBytes);
        const double manager = bytes / median(g_manager) / mib;
        const double curl = bytes / median(g_curl) / mib;
        const double synced = bytes / median(g_curlSynced) / mib;
        std::printf("medians of %zu turns: download manager %.1f MiB/s; curl -o then fsync %.1f MiB/s; curl -o alone %.1f MiB/s\n", g_manager.size(),
            manager, synced, curl);
        std::printf("ratio manager / (curl + fsync): %.2f (target >= 1.0); manager / curl alone: %.2f\n", manager / synced, manager / curl);
        std::printf("resident memory growth during a 256 MiB transfer: %.1f MiB\n", static_cast<double>(g_rssGrowthKiB) / 1024.0);
    }
    return 0;
}
