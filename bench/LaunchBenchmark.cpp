// Launch to the first drawn frame of the main tab bar, with a store of 10,000 downloaded
// videos, against what any program showing that store must do at the least: open the
// SQLite file, read the videos, and draw one Cairo frame of the window's size. Prints
// the ratio after the run (target within 2x).

#include "app/KNAppDelegate.h"
#include "app/KNWindowLaunch.h"
#include "bench/RatioReporter.h"
#include "cache/CacheModel.h"
#include "cache/CoreDataStack.h"
#include "cache/KNVideo.h"
#include "core/ServiceEndpoints.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "tools/kinora-sim/Server.h"
#include "ui/chrome/KNTabBarController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

using namespace platform;

namespace {

// The number of rows the fixture inserts; the bare benchmark checks that its read returns exactly
// this many.
constexpr int kVideos = 10'000;

// A home whose store holds the videos, as a user's after a long while of downloading,
// and the stand-in service on loopback: what the launch asks of the service (the session,
// the feeds) goes there, never to a name server or the real hosts.
struct Home {
    // A fresh mkdtemp directory that the destructor removes along with everything under it.
    std::filesystem::path root;
    // The SQLite file the bare benchmark opens directly, bypassing the application's store layer.
    std::filesystem::path store;
    std::unique_ptr<sim::Server> service;

    // The service is started first so that its base URL becomes the endpoint override before
    // anything reads the endpoints. If the service, the override or the save fails, the process
    // aborts, because no benchmark can run without them.
    Home()
    {
        service = std::make_unique<sim::Server>(sim::ServerOptions { .threads = 4 });
        if (!service->start().ok())
            std::abort();
        auto endpoints = kinora::ServiceEndpoints::withOverride(service->baseUrl());
        if (!endpoints)
            std::abort();
        kinora::ServiceEndpoints::setCurrent(std::move(*endpoints));
        char pattern[] = "/tmp/kinora-launch-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern must be a writable array rather than a
        // string literal.
        root = mkdtemp(pattern);
        const auto directories = Directories::underRoot(root);
        directories.createIfMissing();
        Directories::setCurrent(directories);
        // The file is named the way the cache stack names its store, so the launch under test
        // opens this same file.
        store = directories.documents / (kinora::CoreDataStack::coreDateName() + ".CDBStore");
        auto opened = PersistentStore::open(kinora::cacheModel(), store);
        auto context = ManagedObjectContext::create(*opened);
        auto folder = context->insertNewObject("KNFolder");
        (void)folder->setValueForKey("name", Value("Cache"));
        for (int i = 0; i < kVideos; ++i) {
            using kinora::KNVideo;
            // Twelve bytes hold "vid", eight digits and the terminator; for example, i = 42 gives
            // "vid00000042".
            char id[12];
            std::snprintf(id, sizeof id, "vid%08d", i);
            auto video = context->insertNewObject("KNVideo");
            (void)video->setValue(KNVideo::VideoID, Value(std::string(id)));
            (void)video->setValue(KNVideo::Title, Value("A fairly ordinary video title number " + std::string(id)));
            (void)video->setValue(KNVideo::Author, Value("Some Channel"));
            (void)video->setValue(KNVideo::Duration, Value(std::int64_t { 245 }));
            (void)video->setValue(KNVideo::Quality, Value("360p"));
            (void)video->setValue(KNVideo::State, Value(std::int32_t { kinora::KNVideoState::Finished }));
            (void)video->setValue(KNVideo::Size, Value(std::int64_t { 24'000'000 }));
            (void)video->setValue(KNVideo::Extension, Value("mp4"));
            (void)video->setValue(KNVideo::LastModified, Value(Date(std::chrono::seconds(1'600'000'000 + i))));
            (void)video->setToOne("folder", folder);
        }
        // All 10,000 inserts are committed in a single save.
        if (!context->save())
            std::abort();
    }
    ~Home()
    {
        service->stop();
        std::filesystem::remove_all(root);
    }
};

Home& home()
{
    // Built once on the first call. main calls home() before the benchmarks run, so filling the
    // store is never timed.
    static Home instance;
    return instance;
}

void BM_LaunchToFirstFrame_Kinora(benchmark::State& state)
{
    home();
    // Both benchmarks configure the same idiom, so they work with the same screen bounds and
    // scale.
    ui::Screen::configure(ui::UserInterfaceIdiom::Pad);
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    for (auto _ : state) {
        // A new process's state: run loop, preferences, delegate; then the window's launch.
        auto clock = std::make_shared<ManualClock>();
        // Each iteration gets a new run loop on a manual clock, and the driver shares that clock;
        // finishAnimations can then complete animations without waiting in real time.
        RunLoop::setMain(std::make_shared<RunLoop>(clock));
        UserDefaults::setStandardUserDefaults(UserDefaults::open(Directories::current().preferencesFile));
        auto driver = std::make_unique<ui::TestDriver>(clock.get());
        auto launch = kinora::KNWindowLaunch::start(driver->windowPointer(), kinora::DownloadManagerRole::KeepsRules);
        driver->finishAnimations();
        // The launch counts only if the main tab bar came up.
        if (!launch || !launch->mainTabBarController())
            state.SkipWithError("the main tab bar did not come up");
        ui::Renderer renderer(ui::Screen::mainScreen().scale());
        // The full render is part of the timed span; DoNotOptimize keeps the surface from being
        // discarded.
        renderer.renderFull(driver->window());
        benchmark::DoNotOptimize(renderer.surface());
        // Shutting down is not part of the launch.
        state.PauseTiming();
        launch.reset();
        driver.reset();
        RunLoop::main().runUntilIdle();
        UserDefaults::setStandardUserDefaults(nullptr);
        RunLoop::setMain(nullptr);
        state.ResumeTiming();
    }
    state.counters["width"] = bounds.width();
}

// The least any program must do to show this store: open the file, read every video in list order,
// touch each title, and paint one frame at the window's pixel size.
void BM_LaunchToFirstFrame_Bare(benchmark::State& state)
{
    const auto& path = home().store;
    ui::Screen::configure(ui::UserInterfaceIdiom::Pad);
    const double scale = ui::Screen::mainScreen().scale();
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT videoID, title, author, duration, state, size, lastModified FROM KNVideo ORDER BY lastModified DESC", -1,
            &statement, nullptr);
        std::int64_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++rows;
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        // Any failure of the unchecked open or prepare calls above shows up here as a wrong row
        // count.
        if (rows != kVideos)
            state.SkipWithError("the bare read did not find the videos");
        // The surface is sized in pixels, points times scale: a 1024-point width at scale 2 gives
        // a 2048-pixel-wide surface.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(bounds.width() * scale), int(bounds.height() * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.957, 0.949, 0.926);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}

// MinTime(2.0) adds "/min_time:2.000" to each reported name, and main looks the names up with that
// suffix.
BENCHMARK(BM_LaunchToFirstFrame_Kinora)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LaunchToFirstFrame_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The language is fixed before the home is built or any launch runs, so every iteration uses
    // the same one.
    LanguageSwitcher::shared().setLanguage("en");
    home();
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_LaunchToFirstFrame_Kinora/min_time:2.000");
    const auto bare = reporter.times.find("BM_LaunchToFirstFrame_Bare/min_time:2.000");
    // A ratio is printed only when both names were reported; a run that ended in error is not
    // recorded by the reporter.
    if (ours != reporter.times.end() && bare != reporter.times.end())
        std::printf("launch to the first frame of the main tab bar, 10,000 videos: kinora / bare SQLite + one Cairo frame = %.2fx (target within 2x)\n",
            ours->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
