// A 720p H.264 clip decoded and presented through our player and VideoView (the frame
// drawn into the window's image each time, as a shell redraws after its pending work)
// against a bare libmpv software render loop into a buffer; and the time from play to
// the first frame on screen against bare libmpv's. Both run untimed (every frame, as fast
// as possible, no sound), so the rates measure throughput.

#include "bench/RatioReporter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MpvMediaPlayer.h"
#include "platform/ui/MoviePlayerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VideoView.h"
#include "platform/ui/Window.h"
#include "tools/kinora-sim/MediaClips.h"

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/resource.h>

using namespace platform;

namespace {

// 4 seconds at 30 frames per second is about 120 frames per clip.
constexpr int kSeconds = 4;
constexpr int kFramesPerSecond = 30;
constexpr auto kLimit = std::chrono::seconds(60);

const std::string& clipPath()
{
    // Made on the first call only. An empty path means generating the clip failed, and every
    // benchmark then skips.
    static const std::string path = [] {
        const auto file = sim::MediaClips::defaultCacheDirectory() / "bench-720p-30fps-4s.mp4";
        if (!sim::MediaClips::generate(22, kSeconds, kFramesPerSecond, file))
            return std::string();
        return file.string();
    }();
    return path;
}

double threadCpuSeconds()
{
    timespec now {};
    // CPU time of the calling thread only. mainCpu therefore leaves out mpv's own threads.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// CPU time of the whole process (every thread: mpv's decoders, our main thread).
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time. For example, 1 s 600,000 µs of user time and 0 s 500,000 µs of system
    // time give 2.1 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Sums over every repetition, so the ratios printed at the end cover them all.
struct Results {
    double oursFrames { 0 }, oursSeconds { 0 }, oursMainCpu { 0 };
    double bareFrames { 0 }, bareSeconds { 0 };
    double oursFirst { 0 }, oursFirstCount { 0 }, bareFirst { 0 }, bareFirstCount { 0 };
    double oursTimedCpu { 0 }, oursTimedSeconds { 0 }, bareTimedCpu { 0 }, bareTimedSeconds { 0 };
};
Results results;

// Our path: MpvMediaPlayer, a 1280×720 window with a VideoView (or the player view with
// its controls, hidden), the renderer drawing the damage after each turn of the main loop.
struct OurPlayback {
    // Installs its own run loop as the main one and builds a 1280 by 720 window holding exactly
    // one of the two views, then renders it in full. The player is made later in makePlayer, so
    // the first-frame benchmark can time its creation.
    explicit OurPlayback(bool withControls = false)
    {
        loop = std::make_shared<RunLoop>();
        RunLoop::setMain(loop);
        window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 1280, 720 });
        if (withControls) {
            movieView = std::make_shared<ui::MoviePlayerView>(window->bounds());
            window->addSubview(movieView);
        } else {
            view = std::make_shared<ui::VideoView>(window->bounds());
            window->addSubview(view);
        }
        renderer.renderFull(*window);
    }

    void makePlayer(bool untimed = true)
    {
        // When untimed is true, mpv presents frames as fast as it decodes them. The end observer
        // is registered before any item is loaded.
        player = media::MpvMediaPlayer::create({ .audioOutput = false, .video = true, .untimed = untimed });
        player->addObserver(ended);
        if (movieView) {
            movieView->setPlayer(player);
            movieView->layoutSubviews();
        } else {
            view->setPlayer(player);
            view->layoutSubviews();
        }
    }
    ~OurPlayback()
    {
        if (movieView)
            movieView->setPlayer(nullptr);
        else
            view->setPlayer(nullptr);
        player.reset();
        RunLoop::setMain(nullptr);
    }

    // Runs the loop, drawing after each turn, until `done`; counts the pictures drawn.
    bool runUntil(const std::function<bool()>& done)
    {
        return loop->runUntil([&] {
            if (!renderer.renderDamage(*window).empty()) {
                const auto frame = player->currentFrame();
                // lastSerial is updated, so redrawing the same frame is never counted twice.
                // presented ends up as the number of distinct frames drawn.
                if (frame && frame->serial != lastSerial) {
                    lastSerial = frame->serial;
                    ++presented;
                }
            }
            return done();
        }, kLimit);
    }

    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::VideoView> view;
    std::shared_ptr<ui::MoviePlayerView> movieView;
    std::shared_ptr<media::MpvMediaPlayer> player;
    // Whether the clip played to its end.
    struct EndObserver final : media::MediaPlayerObserver {
        bool finished { false };
        void playerItemDidFinish(media::MediaPlayer&, const std::optional<Error>&) override { finished = true; }
    };
    std::shared_ptr<EndObserver> ended = std::make_shared<EndObserver>();
    ui::Renderer renderer { 1 };
    std::uint64_t lastSerial { 0 };
    int presented { 0 };
};

// The bare loop: an mpv core with a software render context, rendering each frame into
// one buffer on the calling thread.
struct BarePlayback {
    // Disabling framedrop makes mpv decode and present every frame, as our player is asked to.
    explicit BarePlayback(bool untimed = true)
    {
        handle = mpv_create();
        for (auto [name, value] : { std::pair { "config", "no" }, { "terminal", "no" }, { "vo", "libmpv" }, { "ao", "null" }, { "aid", "no" },
                 { "untimed", untimed ? "yes" : "no" }, { "framedrop", "no" }, { "keep-open", "yes" }, { "hwdec", "no" } })
            mpv_set_option_string(handle, name, value);
        mpv_initialize(handle);
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, api }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        mpv_render_context_create(&context, handle, params);
        // The callback keeps the this pointer, so the BarePlayback must stay in place while the
        // render context exists.
        mpv_render_context_set_update_callback(context, [](void* self) {
            auto* bare = static_cast<BarePlayback*>(self);
            {
                const std::lock_guard lock(bare->mutex);
                bare->update = true;
            }
            bare->wake.notify_one();
        }, this);
        // keep-open=yes keeps the file open at its end, so the end of the clip also shows up as
        // eof-reached turning true.
        mpv_observe_property(handle, 0, "eof-reached", MPV_FORMAT_FLAG);
        buffer.resize(1280 * 720 * 4);
    }
    ~BarePlayback()
    {
        mpv_render_context_free(context);
        mpv_terminate_destroy(handle);
    }

    void load(const std::string& path)
    {
        const char* command[] = { "loadfile", path.c_str(), nullptr };
        mpv_command(handle, command);
    }

    bool ended()
    {
        // Drains the queued events without waiting. It returns true at the first end-of-file event
        // or eof-reached flag set, leaving any later events queued.
        while (mpv_event* event = mpv_wait_event(handle, 0)) {
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == MPV_EVENT_END_FILE)
                return true;
            if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
                const auto* property = static_cast<mpv_event_property*>(event->data);
                if (property->format == MPV_FORMAT_FLAG && *static_cast<int*>(property->data))
                    return true;
            }
        }
        return false;
    }

    // Waits for mpv's next update and renders if it brought a frame; true if it did.
    bool renderNext()
    {
        {
            // Returns false if no update comes within 100 ms, or if an update brings no new frame.
            std::unique_lock lock(mutex);
            if (!wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return update; }))
                return false;
            update = false;
        }
        if (!(mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME))
            return false;
        int size[2] = { 1280, 720 };
        char format[] = "bgr0";
        std::size_t stride = 1280 * 4;
        mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, size }, { MPV_RENDER_PARAM_SW_FORMAT, format },
            { MPV_RENDER_PARAM_SW_STRIDE, &stride }, { MPV_RENDER_PARAM_SW_POINTER, buffer.data() }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        return mpv_render_context_render(context, params) >= 0;
    }

    mpv_handle* handle { nullptr };
    mpv_render_context* context { nullptr };
    std::mutex mutex;
    std::condition_variable wake;
    bool update { false };
    std::vector<unsigned char> buffer;
};

void BM_OurPlayerFramesPerSecond(benchmark::State& state)
{
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    double frames = 0, seconds = 0, mainCpu = 0;
    for (auto _ : state) {
        media::MpvMediaPlayer::waitForDestroyedPlayers();
        OurPlayback playback;
        playback.makePlayer();
        const auto start = std::chrono::steady_clock::now();
        // Measures the main thread's CPU from loading the clip to its end. This is the figure
        // divided per frame below.
        const double cpuStart = threadCpuSeconds();
        playback.player->replaceCurrentItem("file://" + clipPath());
        playback.player->play();
        if (!playback.runUntil([&] { return playback.ended->finished; }))
            return state.SkipWithError("the clip did not finish");
        mainCpu += threadCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += playback.presented;
    }
    results.oursFrames += frames;
    results.oursSeconds += seconds;
    results.oursMainCpu += mainCpu;
    // For example, 360 frames in 6 s gives 60 fps. Over 3 iterations that is 120 frames per clip.
    state.counters["fps"] = frames / seconds;
    state.counters["mainCpuPerFrame_ms"] = mainCpu / frames * 1e3;
    state.counters["framesPerClip"] = frames / static_cast<double>(state.iterations());
}

void BM_BareLibmpvFramesPerSecond(benchmark::State& state)
{
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    double frames = 0, seconds = 0;
    for (auto _ : state) {
        BarePlayback bare;
        const auto start = std::chrono::steady_clock::now();
        bare.load(clipPath());
        int rendered = 0;
        // Checks for the end before each render. The kLimit check ends a clip that never finishes.
        while (!bare.ended()) {
            if (bare.renderNext())
                ++rendered;
            if (std::chrono::steady_clock::now() - start > kLimit)
                return state.SkipWithError("the clip did not finish");
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += rendered;
    }
    results.bareFrames += frames;
    results.bareSeconds += seconds;
    state.counters["fps"] = frames / seconds;
    state.counters["framesPerClip"] = frames / static_cast<double>(state.iterations());
}

void BM_OurPlayToFirstFrame(benchmark::State& state)
{
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        media::MpvMediaPlayer::waitForDestroyedPlayers();
        OurPlayback playback;
        // The clock starts before makePlayer, so creating and starting mpv is counted. The bare
        // side below starts its clock before constructing BarePlayback to match.
        const auto start = std::chrono::steady_clock::now();
        playback.makePlayer();
        playback.player->replaceCurrentItem("file://" + clipPath());
        playback.player->play();
        if (!playback.runUntil([&] { return playback.presented > 0; }))
            return state.SkipWithError("no frame came");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        results.oursFirst += seconds;
        ++results.oursFirstCount;
    }
}

void BM_BareLibmpvPlayToFirstFrame(benchmark::State& state)
{
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BarePlayback bare;
        bare.load(clipPath());
        while (!bare.renderNext()) {
            if (std::chrono::steady_clock::now() - start > kLimit)
                return state.SkipWithError("no frame came");
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        results.bareFirst += seconds;
        ++results.bareFirstCount;
    }
}

// Playback at the clip's own pace, as a person watches: CPU seconds of the whole process
// per second of playback, our player view with its controls hidden against bare libmpv
// rendering each frame into a buffer.
void BM_OurControlsCpuPerSecond(benchmark::State& state)
{
    // Playback is paced here: the player is made with untimed false. Process CPU is measured from
    // the first picture to the clip's end.
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    double cpu = 0, seconds = 0;
    for (auto _ : state) {
        media::MpvMediaPlayer::waitForDestroyedPlayers();
        OurPlayback playback(true);
        playback.makePlayer(false);
        playback.player->replaceCurrentItem("file://" + clipPath());
        playback.player->play();
        // Timed from the first picture, so starting mpv is not counted.
        if (!playback.runUntil([&] { return playback.presented > 0; }))
            return state.SkipWithError("no frame came");
        // The controls are hidden once the first picture is up. The measured stretch then matches
        // bare playback, which has no controls.
        if (playback.movieView)
            playback.movieView->hideControls();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        if (!playback.runUntil([&] { return playback.ended->finished; }))
            return state.SkipWithError("the clip did not finish");
        cpu += processCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    results.oursTimedCpu += cpu;
    results.oursTimedSeconds += seconds;
    state.counters["cpuPerSecond"] = cpu / seconds;
}

void BM_BareLibmpvCpuPerSecond(benchmark::State& state)
{
    if (clipPath().empty())
        return state.SkipWithError("ffmpeg could not make the clip");
    double cpu = 0, seconds = 0;
    for (auto _ : state) {
        BarePlayback bare(false);
        const auto begun = std::chrono::steady_clock::now();
        bare.load(clipPath());
        // Waits for the first frame before starting the clock, as our side does, so mpv's start-up
        // is left out on both sides.
        while (!bare.renderNext()) {
            if (std::chrono::steady_clock::now() - begun > kLimit)
                return state.SkipWithError("no frame came");
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        while (!bare.ended()) {
            // The result is not used, because only CPU and elapsed time count here.
            bare.renderNext();
            if (std::chrono::steady_clock::now() - start > kLimit)
                return state.SkipWithError("the clip did not finish");
        }
        cpu += processCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    results.bareTimedCpu += cpu;
    results.bareTimedSeconds += seconds;
    state.counters["cpuPerSecond"] = cpu / seconds;
}

// The rates time the whole clip from loading it (our player's mpv may still be starting);
// the first-frame pair times from making the player, mpv starting included, to the first
// picture drawn.
BENCHMARK(BM_OurPlayerFramesPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// UseRealTime reports wall-clock time, because most of the work runs on mpv's threads.
BENCHMARK(BM_BareLibmpvFramesPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurControlsCpuPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLibmpvCpuPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The first-frame pair reports the times set with SetIterationTime.
BENCHMARK(BM_OurPlayToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareLibmpvPlayToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Configured before any window or view is made.
    ui::Screen::configure(ui::UserInterfaceIdiom::Pad);
    // The machine's load drifts: by default each pair runs several times, interleaved.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=4";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, { repetitions, interleave });
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (results.oursSeconds > 0 && results.bareSeconds > 0 && results.oursFrames > 0 && results.bareFrames > 0) {
        // Frames over seconds summed across every repetition. Main-thread CPU is given as
        // milliseconds per frame our side presented.
        const double ours = results.oursFrames / results.oursSeconds, bare = results.bareFrames / results.bareSeconds;
        std::printf("720p H.264 decoded and presented: ours %.1f fps, bare libmpv %.1f fps, ratio %.2f (target >= 0.9); main thread %.2f ms CPU per frame\n",
            ours, bare, ours / bare, results.oursMainCpu / results.oursFrames * 1e3);
    }
    // Each side's CPU seconds per second of playback. The test on bareTimedCpu keeps the ratio
    // from dividing by zero.
    if (results.oursTimedSeconds > 0 && results.bareTimedSeconds > 0 && results.bareTimedCpu > 0) {
        const double ours = results.oursTimedCpu / results.oursTimedSeconds, bare = results.bareTimedCpu / results.bareTimedSeconds;
        std::printf("720p playback at its pace, CPU per second: ours with the controls hidden %.3f s, bare libmpv %.3f s, ratio %.2f (target <= 1.1)\n",
            ours, bare, ours / bare);
    }
    if (results.oursFirstCount > 0 && results.bareFirstCount > 0) {
        // Average milliseconds per first frame on each side, then our time over the bare time.
        const double ours = results.oursFirst / results.oursFirstCount * 1e3, bare = results.bareFirst / results.bareFirstCount * 1e3;
        std::printf("Play to first frame: ours %.1f ms, bare libmpv %.1f ms, ratio %.2f (target <= 1.2)\n", ours, bare, ours / bare);
    }
    benchmark::Shutdown();
    return 0;
}
