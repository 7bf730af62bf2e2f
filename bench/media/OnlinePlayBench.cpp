// Tap on play to the first frame of a 360p stream from the stand-in: the detail screen's
// play path (the resolver over HTTP, the quality rule, our movie player on libmpv and a
// VideoView drawn by the renderer) against bare libmpv opening the same stream address and
// rendering its first frame. Both without sound; the ratio is printed at the end.

#include "bench/RatioReporter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/media/MpvMediaPlayer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VideoView.h"
#include "platform/ui/Window.h"
#include "core/ServiceEndpoints.h"
#include "cache/YCContentURLFetchService.h"
#include "playback/YCVideoDetailPlayback.h"
#include "tools/kinora-sim/Server.h"

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace platform;
using namespace kinora;

namespace {

// Upper bound on each wait for a first frame.
constexpr auto kLimit = std::chrono::seconds(60);

// Created in main and deleted at its end. chooseVideo reads its catalogue.
sim::Server* server = nullptr;
// Set by chooseVideo. If they stay empty, no video resolved and both benchmarks skip.
std::string videoID;
std::string streamAddress;

struct Results {
    // Sums of the timed seconds and counts of successful iterations. main clears them after the
    // untimed warm-up run.
    double ours { 0 }, oursCount { 0 }, bare { 0 }, bareCount { 0 };
};
Results results;

// The screen's part that matters here: the picture goes into a view of the window.
class PictureView final : public YCVideoDetailPlaybackView {
public:
    explicit PictureView(std::shared_ptr<ui::VideoView> view) : m_view(std::move(view)) {}
    // Hands the controller's media player to the window's VideoView and lays it out, so the
    // renderer can draw its frames.
    void placePlayer(const std::shared_ptr<YCMoviePlayerController>& player) override
    {
        m_view->setPlayer(player->mediaPlayer());
        m_view->layoutSubviews();
    }
    void removePlayer(const std::shared_ptr<YCMoviePlayerController>&) override { m_view->setPlayer(nullptr); }

private:
    std::shared_ptr<ui::VideoView> m_view;
};

void BM_OurTapToFirstFrame(benchmark::State& state)
{
    if (videoID.empty())
        return state.SkipWithError("no video of the stand-in resolves");
    for (auto _ : state) {
        // Waits until players from the previous iteration are fully gone, so their teardown does
        // not overlap this iteration's timing.
        media::MpvMediaPlayer::waitForDestroyedPlayers();
        auto loop = std::make_shared<RunLoop>();
        RunLoop::setMain(loop);
        auto window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 640, 360 });
        auto view = std::make_shared<ui::VideoView>(window->bounds());
        window->addSubview(view);
        ui::Renderer renderer { 1 };
        // A full render first, so renderDamage in the loop below only reports what changes after
        // the tap.
        renderer.renderFull(*window);
        auto picture = std::make_shared<PictureView>(view);
        auto playback = YCVideoDetailPlayback::make(nullptr, nullptr, picture);
        playback->setQualityCodeOverride(1);
        playback->setVideo(FeedVideoFields { videoID, "Bench", "", "", 0 });

        // The clock starts just before the tap. The resolver's HTTP request, the quality choice
        // and the player's start-up all fall inside the measured time.
        const auto start = std::chrono::steady_clock::now();
        playback->didTapOnPlay();
        std::uint64_t lastSerial = 0;
        bool presented = false;
        // Runs on each turn of the loop. It succeeds once a render drew some damage while the
        // player has a frame whose serial differs from 0, the starting lastSerial value.
        const bool ok = loop->runUntil([&] {
            if (!renderer.renderDamage(*window).empty()) {
                const auto& player = playback->moviePlayerController();
                const auto frame = player ? player->mediaPlayer()->currentFrame() : nullptr;
                if (frame && frame->serial != lastSerial)
                    presented = true;
            }
            return presented;
        }, kLimit);
        // Taken before teardown, so destroying the playback is not counted.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        playback.reset();
        view->setPlayer(nullptr);
        // Clears the main loop this iteration installed before the next iteration installs its
        // own.
        RunLoop::setMain(nullptr);
        if (!ok)
            return state.SkipWithError("no frame came");
        // Needed because these benchmarks use manual time. Only this value is reported as the
        // iteration's time.
        state.SetIterationTime(seconds);
        results.ours += seconds;
        ++results.oursCount;
    }
}

// Bare libmpv: the stream address opened directly, the first frame rendered into a buffer.
void BM_BareLibmpvOpenToFirstFrame(benchmark::State& state)
{
    if (streamAddress.empty())
        return state.SkipWithError("no video of the stand-in resolves");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The clock already runs here, so creating and initializing mpv is counted. The options
        // turn off config files, terminal output and audio, and use software decoding with
        // libmpv's own video output.
        mpv_handle* handle = mpv_create();
        for (auto [name, value] : { std::pair { "config", "no" }, { "terminal", "no" }, { "vo", "libmpv" }, { "ao", "null" }, { "aid", "no" },
                 { "keep-open", "yes" }, { "hwdec", "no" } })
            mpv_set_option_string(handle, name, value);
        mpv_initialize(handle);
        // A software render context. The API name is copied into a writable array because the
        // parameter's data is a non-const pointer.
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, api }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        mpv_render_context* context = nullptr;
        mpv_render_context_create(&context, handle, params);
        struct Wake {
            std::mutex mutex;
            std::condition_variable cv;
            bool update { false };
        } wake;
        // mpv calls this from its own thread. It sets the flag under the mutex and wakes the loop
        // below.
        mpv_render_context_set_update_callback(context, [](void* data) {
            auto* w = static_cast<Wake*>(data);
            {
                const std::lock_guard lock(w->mutex);
                w->update = true;
            }
            w->cv.notify_one();
        }, &wake);
        const char* command[] = { "loadfile", streamAddress.c_str(), nullptr };
        mpv_command(handle, command);
        std::vector<unsigned char> buffer(640 * 360 * 4);
        bool rendered = false;
        while (!rendered && std::chrono::steady_clock::now() - start < kLimit) {
            {
                std::unique_lock lock(wake.mutex);
                // Waits at most 100 ms at a time, so the loop condition can check kLimit even if
                // no update ever comes.
                if (!wake.cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return wake.update; }))
                    continue;
                wake.update = false;
            }
            // Updates that bring no new frame are skipped without rendering.
            if (!(mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME))
                continue;
            int size[2] = { 640, 360 };
            char format[] = "bgr0";
            std::size_t stride = 640 * 4;
            // Renders 640 by 360 pixels in bgr0 format, 4 bytes each, so the stride is 2,560 bytes
            // and the buffer is 921,600 bytes.
            mpv_render_param render[] = { { MPV_RENDER_PARAM_SW_SIZE, size }, { MPV_RENDER_PARAM_SW_FORMAT, format },
                { MPV_RENDER_PARAM_SW_STRIDE, &stride }, { MPV_RENDER_PARAM_SW_POINTER, buffer.data() }, { MPV_RENDER_PARAM_INVALID, nullptr } };
            rendered = mpv_render_context_render(context, render) >= 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        mpv_render_context_free(context);
        mpv_terminate_destroy(handle);
        if (!rendered)
            return state.SkipWithError("no frame came");
        state.SetIterationTime(seconds);
        results.bare += seconds;
        ++results.bareCount;
    }
}

// Each repetition runs 8 iterations and reports the times set with SetIterationTime.
BENCHMARK(BM_OurTapToFirstFrame)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareLibmpvOpenToFirstFrame)->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first video whose streams resolve, found with the resolver itself; its clips are
// made before anything is timed.
class Probe final : public YCContentURLFetchServiceDelegate {
public:
    // Keeps the url of a record titled "360p". Either callback sets done, which ends the wait in
    // chooseVideo.
    void didFetchVideoInfo(const std::vector<Dictionary>& records) override
    {
        for (const auto& record : records)
            if (record.count("title") && record.at("title").asString() && *record.at("title").asString() == "360p" && record.at("url").asString())
                url = *record.at("url").asString();
        done = true;
    }
    void failedFetchVideoInfo() override { done = true; }
    std::string url;
    bool done { false };
};

void chooseVideo()
{
    auto loop = std::make_shared<RunLoop>();
    RunLoop::setMain(loop);
    std::vector<std::string> ids;
    // The ids are copied out first, and the probes run after withCatalogue has returned.
    server->withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& video : catalogue.videos())
            ids.push_back(video.id);
    });
    for (const auto& id : ids) {
        auto probe = std::make_shared<Probe>();
        auto service = YCContentURLFetchService::create(probe);
        service->fetchContentURLOfVideoID(id);
        // Waits up to 20 seconds per video. The first video whose 360p url comes back is chosen,
        // and the rest are not probed.
        loop->runUntil([&] { return probe->done; }, std::chrono::seconds(20));
        if (!probe->url.empty()) {
            videoID = id;
            streamAddress = probe->url;
            break;
        }
    }
    RunLoop::setMain(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    ui::Screen::configure(ui::UserInterfaceIdiom::Phone);
    sim::ServerOptions options;
    options.realMedia = true;
    server = new sim::Server(options);
    if (!server->start().ok()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    (void)ServiceEndpoints::configure(server->baseUrl());
    // Every player the playback creates is an mpv player with video and without audio output.
    media::setMediaPlayerFactory([] { return media::MpvMediaPlayer::create({ .audioOutput = false, .video = true }); });
    chooseVideo();

    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The two flags go right after the program name, so every pair runs three times with the
    // benchmarks in random order.
    args.insert(args.begin() + 1, { repetitions, interleave });
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // One untimed opening first, so the stand-in's clip is made before either side is timed.
    if (!streamAddress.empty()) {
        // The untimed warm-up runs every benchmark once through the default reporter. Its sums are
        // then cleared, so only the next run counts.
        benchmark::RunSpecifiedBenchmarks();
        results = {};
    }
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (results.oursCount > 0 && results.bareCount > 0) {
        // Average milliseconds per successful iteration. For example, 1.2 s summed over 8
        // iterations × 3 repetitions = 24 gives 50.0 ms.
        const double ours = results.ours / results.oursCount * 1e3, bare = results.bare / results.bareCount * 1e3;
        std::printf("Tap on play to the first frame of a 360p stream: ours %.1f ms (resolver included), bare libmpv %.1f ms, ratio %.2f (target <= 1.3)\n",
            ours, bare, ours / bare);
    }
    benchmark::Shutdown();
    delete server;
    return 0;
}
