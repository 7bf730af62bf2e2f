// The offline library with 10,000 cached videos in one folder, against bare SQLite
// returning the same rows from the same file:
// (a) opening the folder's screen (its live list, the first frame's cells) against one
//     SELECT of the folder's videos in their order;
// (b) filtering the open folder by a search text (a tenth of the titles hold it) against
//     one SELECT with the same condition;
// (c) a live progress update of one downloading row: the frame drawn for the damage it
//     leaves, against a full frame of the same window; the damage is checked to lie
//     inside that row.
// Prints the ratio of each pair after the run.

#include "bench/RatioReporter.h"
#include "cache/CoreDataStack.h"
#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/KNVideoState.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/library/YCCacheListViewController.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// Builds once, in a fresh temporary home, a store holding one folder of 10,000 videos, then times
// the app's folder screen against plain SQLite on that store's file. Library is a function-local
// singleton that main creates before any benchmark, so its setup never lands inside a timed loop;
// every benchmark reaches it through library(). FolderScreen puts the folder's list screen in a
// phone window; bareSelect is the plain query both SQLite benchmarks share. Each pair checks that
// both sides produce the same count. CpuRatioReporter keeps CPU time next to wall time so main can
// print both ratios.
constexpr int kVideos = 10'000;
constexpr const char* kFolder = "Big";
// Matched as a substring, so both filter benchmarks expect exactly kVideos / 10 hits.
constexpr const char* kSearch = "cat";

// A home with the store services and the folder of 10,000 videos, made once.
struct Library {
    std::filesystem::path home;
    std::shared_ptr<platform::RunLoop> loop;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<KNVideo> downloading;

    Library()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; each run
        // gets its own directory.
        char pattern[] = "/tmp/kinora-bench-XXXXXX";
        home = ::mkdtemp(pattern);
        const auto directories = platform::Directories::underRoot(home);
        directories.createIfMissing();
        platform::Directories::setCurrent(directories);
        defaults = platform::UserDefaults::open(directories.preferencesFile);
        platform::UserDefaults::setStandardUserDefaults(defaults);
        Screen::configure(UserInterfaceIdiom::Phone);
        loop = std::make_shared<platform::RunLoop>(std::make_shared<platform::ManualClock>());
        platform::RunLoop::setMain(loop);
        StoreServices::setShared(StoreServices::create());
        const auto& services = StoreServices::shared();
        auto folder = services.folder->creatFolderNamed(kFolder);
        auto context = services.stack->managedObjectContext();
        for (int i = 0; i < kVideos; ++i) {
            char id[12];
            // Eleven characters plus the terminator fill the 12 bytes, e.g. 42 becomes
            // "vid00000042".
            std::snprintf(id, sizeof id, "vid%08d", i);
            auto video = context->insertNewObject<KNVideo>("KNVideo");
            (void)video->setVideoID(id);
            // A tenth of the titles hold the search text inside a word.
            video->setTitle(i % 10 == 0 ? "Concatenated clips number " + std::string(id) : "A fairly ordinary video title number " + std::string(id));
            video->setAuthor("Some Channel");
            video->setDuration(245);
            // Only video 1 is downloading; with folderOrder 1 it is the row the progress benchmark
            // finds at index path {0, 1}.
            video->setState(i == 1 ? KNVideoState::Downloading : KNVideoState::Finished);
            video->setSize(24'000'000);
            video->setQuality("360p");
            // One second apart, so no two videos share a modification time.
            video->setLastModified(platform::Date(std::chrono::seconds(1'600'000'000 + i)));
            video->setFolderOrder(i);
            video->setFolder(folder);
            if (i == 1)
                downloading = video;
        }
        // One save for all 10,000 inserts; running the loop until idle lets queued work finish
        // before any benchmark starts.
        services.stack->saveContext();
        loop->runUntilIdle();
    }
    ~Library()
    {
        StoreServices::setShared({});
        platform::UserDefaults::setStandardUserDefaults(nullptr);
        platform::RunLoop::setMain(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    std::filesystem::path storeFile() const
    {
        // The store file is found by its extension, so the bare benchmarks read the very file the
        // screen uses.
        for (const auto& entry : std::filesystem::directory_iterator(home / "Documents"))
            if (entry.path().extension() == ".CDBStore")
                return entry.path();
        return {};
    }
};

// Built on first call and destroyed at exit, which removes the temporary home.
Library& library()
{
    static Library instance;
    return instance;
}

// The folder's screen in a phone window.
struct FolderScreen {
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::mainScreen().bounds());
    std::shared_ptr<YCCacheListViewController> screen = std::make_shared<YCCacheListViewController>();

    FolderScreen()
    {
        screen->setFolder(StoreServices::shared().folder->folderNamed(kFolder));
        window->setRootViewController(std::make_shared<YCNavigationController>(screen));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    ~FolderScreen() { window->setRootViewController(nullptr); }
};

// Every selected column is copied into a Row, so the bare side pays for reading each value and not
// just for stepping the statement.
struct Row {
    std::int64_t key, duration, state, size, folderOrder;
    std::string videoID, title, author, thumbnailUrl, quality;
    double lastModified;
};

std::string text(sqlite3_stmt* statement, int column)
{
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // Copies by the byte count SQLite reports for the column; a NULL column becomes an empty
    // string.
    return value ? std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// The folder's videos in their order, as a bare program reads them; with a search text,
// those whose title or author holds it (ASCII case folding: the data is ASCII).
std::size_t bareSelect(sqlite3* db, const char* search)
{
    std::string sql = "SELECT v.Z_PK, v.videoID, v.title, v.author, v.duration, v.thumbnailUrl, v.quality, v.state, v.size, v.lastModified, v.folderOrder "
                      "FROM KNVideo v JOIN KNFolder f ON v.folder = f.Z_PK WHERE f.name = ?1";
    if (search)
        sql += " AND (lower(v.title) LIKE '%' || ?2 || '%' OR lower(v.author) LIKE '%' || ?2 || '%')";
    // Z_PK breaks ties in folderOrder so the order is fully fixed.
    sql += " ORDER BY v.folderOrder, v.Z_PK";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    // SQLITE_STATIC is enough because the folder name and the search text are string literals that
    // outlive the statement.
    sqlite3_bind_text(statement, 1, kFolder, -1, SQLITE_STATIC);
    if (search)
        sqlite3_bind_text(statement, 2, search, -1, SQLITE_STATIC);
    std::vector<Row> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Row row;
        row.key = sqlite3_column_int64(statement, 0);
        row.videoID = text(statement, 1);
        row.title = text(statement, 2);
        row.author = text(statement, 3);
        row.duration = sqlite3_column_int64(statement, 4);
        row.thumbnailUrl = text(statement, 5);
        row.quality = text(statement, 6);
        row.state = sqlite3_column_int64(statement, 7);
        row.size = sqlite3_column_int64(statement, 8);
        row.lastModified = sqlite3_column_double(statement, 9);
        row.folderOrder = sqlite3_column_int64(statement, 10);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    // Only the count leaves the function; it is what each bare benchmark checks.
    return rows.size();
}

void BM_OpenFolder_Screen(benchmark::State& state)
{
    library();
    for (auto _ : state) {
        FolderScreen folder;
        if (folder.screen->resultsController()->count() != static_cast<std::size_t>(kVideos))
            state.SkipWithError("the folder does not list every video");
        // Keeps the first frame's cells as a used result, so building them counts in the time.
        benchmark::DoNotOptimize(folder.screen->tableView()->visibleCells().size());
    }
}

// The application has its store open from launch on: the bare program's connection is
// open before the clock starts too.
void BM_OpenFolder_SQLite(benchmark::State& state)
{
    const auto file = library().storeFile();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        if (bareSelect(db, nullptr) != static_cast<std::size_t>(kVideos))
            state.SkipWithError("the query does not return every video");
    }
    sqlite3_close(db);
}

void BM_Filter_Screen(benchmark::State& state)
{
    library();
    FolderScreen folder;
    auto& bar = *folder.screen->searchBar();
    // Search mode is entered once, before timing; each iteration times only the text change and
    // the layout it causes.
    folder.screen->searchBarTextDidBeginEditing(bar);
    for (auto _ : state) {
        folder.screen->textDidChange(bar, kSearch);
        folder.window->layoutIfNeeded();
        if (folder.screen->filterResultsController()->count() != static_cast<std::size_t>(kVideos / 10))
            state.SkipWithError("the search does not find the tenth");
        // Clearing the search is untimed, so each iteration starts again from the full list.
        state.PauseTiming();
        folder.screen->textDidChange(bar, "");
        state.ResumeTiming();
    }
}

void BM_Filter_SQLite(benchmark::State& state)
{
    const auto file = library().storeFile();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        if (bareSelect(db, kSearch) != static_cast<std::size_t>(kVideos / 10))
            state.SkipWithError("the query does not find the tenth");
    }
    sqlite3_close(db);
}

void BM_ProgressUpdate_Damage(benchmark::State& state)
{
    auto& lib = library();
    FolderScreen folder;
    Renderer renderer(Screen::mainScreen().scale());
    folder.window->layoutIfNeeded();
    // A full frame is drawn before timing so the loop measures only the damage frames that follow
    // it.
    renderer.renderFull(*folder.window);
    const auto cell = folder.screen->tableView()->cellForRowAtIndexPath({ 0, 1 });
    // With no cell for row 1 the rectangle is empty and any damage counts as outside it.
    const Rect row = cell ? cell->convertRectToView(cell->bounds(), nullptr) : Rect {};
    std::int64_t bytes = 0;
    bool inside = true;
    double damaged = 0;
    for (auto _ : state) {
        // Each pass adds 1% of the 24,000,000-byte size; after 100 passes it wraps back to 0.
        bytes = (bytes + 240'000) % 24'000'000;
        lib.downloading->setBytesWrtten(bytes);
        folder.screen->onTimerFired();
        folder.window->layoutIfNeeded();
        const auto damage = renderer.renderDamage(*folder.window);
        // Reset each pass, so the counter reports the area of the last frame's damage only.
        damaged = 0;
        for (const auto& rect : damage) {
            damaged += rect.width() * rect.height();
            // Right and bottom edges may overshoot the row by half a point; left and top must not.
            if (rect.x() < row.x() || rect.y() < row.y() || rect.maxX() > row.maxX() + 0.5 || rect.maxY() > row.maxY() + 0.5)
                inside = false;
        }
    }
    if (!inside)
        state.SkipWithError("the progress update redrew outside its row");
    state.counters["damaged_pt2"] = damaged;
    state.counters["row_pt2"] = row.width() * row.height();
}

void BM_ProgressUpdate_FullFrame(benchmark::State& state)
{
    library();
    FolderScreen folder;
    Renderer renderer(Screen::mainScreen().scale());
    folder.window->layoutIfNeeded();
    for (auto _ : state) {
        renderer.renderFull(*folder.window);
        // Keeps the drawn surface as a used result of each full frame.
        benchmark::DoNotOptimize(renderer.surface());
    }
}

// Wall time suffers from a busy machine; CPU time too is kept, for both ratios.
class CpuRatioReporter : public kinora::bench::RatioReporter {
public:
    // Adjusted CPU time is recorded only for plain iteration runs without an error, so aggregates
    // and failed runs never enter a ratio.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    // Keyed by benchmark name, like the times the base reporter keeps.
    std::map<std::string, double> cpuTimes;
};

BENCHMARK(BM_OpenFolder_Screen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFolder_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Screen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressUpdate_Damage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressUpdate_FullFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the 10,000-video store before any benchmark, outside every timing.
    library();
    CpuRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* label, const std::string& ours, const std::string& bare, const char* target) {
        // A pair with a run that never reported, e.g. one excluded by a filter, prints nothing.
        if (!reporter.times.contains(ours) || !reporter.times.contains(bare))
            return;
        // E.g. 6 ms on screen against 2 ms bare prints 3.00x, just within the 3x target.
        std::printf("%s: wall %.2fx, CPU %.2fx (%s)\n", label, reporter.times[ours] / reporter.times[bare],
            reporter.cpuTimes[ours] / reporter.cpuTimes[bare], target);
    };
    ratio("(a) open a folder of 10,000 videos, screen / bare SQLite", "BM_OpenFolder_Screen", "BM_OpenFolder_SQLite", "target at most 3x");
    ratio("(b) filter it by a search text, screen / bare SQLite", "BM_Filter_Screen", "BM_Filter_SQLite", "target at most 3x");
    ratio("(c) progress of one row, damage frame / full frame", "BM_ProgressUpdate_Damage", "BM_ProgressUpdate_FullFrame", "only the row is drawn again");
    benchmark::Shutdown();
    return 0;
}
