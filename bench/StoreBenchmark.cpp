// The object store against bare SQLite doing the same work on the same file:
// (a) opening the store and building a live list of 10,000 cached videos, newest first;
// (b) inserting one video and saving it while that live list follows and reports;
// (c) taking in one change another connection committed, with that live list reporting
//     it, against reading the list again as a bare program must to see such a change.
// Prints the ratio of each pair after the run. The store uses the application's own model
// (cacheModel), so the benchmark measures the tables the application writes.

#include "bench/RatioReporter.h"
#include "cache/CacheModel.h"
#include "cache/KNVideo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/ManagedObjectContext.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace platform;

namespace {

// Number of videos the fixture seeds. It is also the modulus that keeps the key picked in
// changeOneVideoElsewhere within 1 to kRows.
constexpr int kRows = 10'000;

// One temporary store file shared by every benchmark, seeded once with one folder and kRows
// videos. nextVideo counts every video made by either side, so ids and lastModified values never
// repeat across benchmarks.
struct Fixture {
    std::filesystem::path directory;
    std::filesystem::path path;
    std::shared_ptr<const ManagedObjectModel> model = kinora::cacheModel();
    int nextVideo = 0;

    Fixture()
    {
        // mkdtemp replaces the six X characters in this writable array and creates the directory.
        // The result is copied into the path member.
        char pattern[] = "/tmp/kinora-bench-XXXXXX";
        directory = mkdtemp(pattern);
        path = directory / "Kinoraview.CDBStore";
        // The store and context here are locals that go out of scope when the constructor returns.
        // Only the model and the file path are kept for the benchmarks.
        auto store = PersistentStore::open(model, path);
        auto context = ManagedObjectContext::create(*store);
        auto folder = context->insertNewObject("KNFolder");
        (void)folder->setValueForKey("name", Value("Cache"));
        for (int i = 0; i < kRows; ++i)
            fill(*context, folder);
        // One save commits all kRows + 1 inserted objects. If seeding fails, the whole run stops,
        // because every benchmark reads this file.
        if (!context->save())
            std::abort();
    }
    // remove_all deletes the directory with everything in it, including any side files SQLite
    // keeps next to the store file in WAL mode.
    ~Fixture() { std::filesystem::remove_all(directory); }

    std::string nextID()
    {
        // Room for "vid", eight digits and the terminating NUL, which is 12 bytes. For example,
        // nextVideo 42 gives "vid00000042".
        char id[12];
        std::snprintf(id, sizeof id, "vid%08d", nextVideo++);
        return id;
    }

    // Sets every attribute the bare queries read. nextID has already advanced nextVideo, so
    // lastModified grows with each call and each new video sorts to the top of the newest-first
    // list. The first seeded video gets 1,600,000,001.
    void fill(ManagedObjectContext& context, const std::shared_ptr<ManagedObject>& folder)
    {
        using kinora::KNVideo;
        auto video = context.insertNewObject("KNVideo");
        const std::string id = nextID();
        (void)video->setValue(KNVideo::VideoID, Value(id));
        (void)video->setValue(KNVideo::Title, Value("A fairly ordinary video title number " + id));
        (void)video->setValue(KNVideo::Author, Value("Some Channel"));
        (void)video->setValue(KNVideo::Duration, Value(std::int64_t { 245 }));
        (void)video->setValue(KNVideo::ThumbnailUrl, Value("https://i.ytimg.com/vi/" + id + "/hqdefault.jpg"));
        (void)video->setValue(KNVideo::ThumbnailCached, Value(true));
        (void)video->setValue(KNVideo::Quality, Value("360p"));
        (void)video->setValue(KNVideo::State, Value(std::int32_t { kinora::KNVideoState::Finished }));
        (void)video->setValue(KNVideo::Size, Value(std::int64_t { 24'000'000 }));
        (void)video->setValue(KNVideo::Extension, Value("mp4"));
        (void)video->setValue(KNVideo::Temp, Value("123456"));
        (void)video->setValue(KNVideo::LastModified, Value(Date(std::chrono::seconds(1'600'000'000 + nextVideo))));
        // A null folder leaves the video without its to-one folder relationship.
        if (folder)
            (void)video->setToOne("folder", folder);
    }
};

Fixture& fixture()
{
    // Built on first call and destroyed at program exit, which removes the directory. main calls
    // fixture() before any benchmark, so seeding is never timed.
    static Fixture instance;
    return instance;
}

// Every column of one KNVideo row, so the bare reading copies each value out rather than just
// stepping over rows.
struct Row {
    std::int64_t key;
    std::string videoID, title, author, thumbnailUrl, quality, extension, temp, downloadError;
    std::int64_t duration, state, size, folder, folderOrder;
    bool thumbnailCached;
    double lastModified;
};

std::string text(sqlite3_stmt* statement, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count refers to the
    // text form just produced. A NULL column gives a null pointer, which becomes an empty string.
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value ? std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

sqlite3* openBare()
{
    sqlite3* db = nullptr;
    // Opens the existing file read-write without creating it. WAL mode lets this connection and
    // the store's connection read and write the same file side by side.
    sqlite3_open_v2(fixture().path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

void BM_OpenAndList_Store(benchmark::State& state)
{
    auto& f = fixture();
    // Each iteration opens the store from scratch, so the timing covers opening, creating the
    // context and the full sorted fetch of all kRows videos.
    for (auto _ : state) {
        auto store = PersistentStore::open(f.model, f.path);
        auto context = ManagedObjectContext::create(*store);
        auto list = FetchedResultsController::create(context, { "KNVideo", std::nullopt, { { "lastModified", SortOrder::Descending } } });
        if (!list->performFetch())
            state.SkipWithError("fetch failed");
        // Using the count keeps the fetch from being treated as dead work.
        benchmark::DoNotOptimize(list->count());
    }
}

void BM_OpenAndList_SQLite(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3* db = openBare();
        sqlite3_stmt* statement = nullptr;
        // Same newest-first order as the store's list. Z_PK is a second sort key, so rows with
        // equal lastModified still come out in a fixed order.
        sqlite3_prepare_v2(db,
            "SELECT Z_PK, videoID, title, author, duration, thumbnailUrl, thumbnailCached, quality, state, size, extension, temp, lastModified, "
            "folderOrder, downloadError, folder FROM KNVideo ORDER BY lastModified DESC, Z_PK",
            -1, &statement, nullptr);
        std::vector<Row> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            row.key = sqlite3_column_int64(statement, 0);
            row.videoID = text(statement, 1);
            row.title = text(statement, 2);
            row.author = text(statement, 3);
            row.duration = sqlite3_column_int64(statement, 4);
            row.thumbnailUrl = text(statement, 5);
            row.thumbnailCached = sqlite3_column_int(statement, 6);
            row.quality = text(statement, 7);
            row.state = sqlite3_column_int64(statement, 8);
            row.size = sqlite3_column_int64(statement, 9);
            row.extension = text(statement, 10);
            row.temp = text(statement, 11);
            row.lastModified = sqlite3_column_double(statement, 12);
            row.folderOrder = sqlite3_column_int64(statement, 13);
            row.downloadError = text(statement, 14);
            row.folder = sqlite3_column_int64(statement, 15);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows.size());
    }
}

// Counts every object change the live list reports. lastRow keeps the new row of the latest
// change, or 0 when the change carries no new index path.
class CountingDelegate : public FetchedResultsControllerDelegate {
public:
    void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>&, std::optional<IndexPath>, FetchedResultsChangeType,
        std::optional<IndexPath> newIndexPath) override
    {
        lastRow = newIndexPath ? newIndexPath->row : 0;
        ++changes;
    }
    std::size_t lastRow { 0 };
    std::size_t changes { 0 };
};

// The store, context, live list and delegate are built once outside the timing. Each iteration
// then inserts one video into the seeded folder, saves and runs the main loop until idle.
void BM_InsertAndSave_Store(benchmark::State& state)
{
    auto& f = fixture();
    auto store = PersistentStore::open(f.model, f.path);
    auto context = ManagedObjectContext::create(*store);
    auto list = FetchedResultsController::create(context, { "KNVideo", std::nullopt, { { "lastModified", SortOrder::Descending } } });
    (void)list->performFetch();
    auto delegate = std::make_shared<CountingDelegate>();
    list->setDelegate(delegate);
    auto folders = context->executeFetchRequest({ "KNFolder" });
    // Indexes the first result without a check. The fixture always creates exactly one KNFolder
    // before any benchmark runs.
    const auto folder = (*folders)[0];
    for (auto _ : state) {
        f.fill(*context, folder);
        if (!context->save())
            state.SkipWithError("save failed");
        // Runs whatever the save left queued on the main run loop inside the iteration's timing,
        // so the live list's reporting is counted with the save.
        RunLoop::main().runUntilIdle();
    }
    // Each iteration adds one video, so fewer reported changes than iterations means some insert
    // went unreported.
    if (delegate->changes < static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the live list missed changes");
}

void BM_InsertAndSave_SQLite(benchmark::State& state)
{
    auto& f = fixture();
    sqlite3* db = openBare();
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused by every iteration. Z_FOK_folder becomes the current maximum plus
    // one among videos with folder key 1, so the new video goes after the others in that folder.
    sqlite3_prepare_v2(db,
        "INSERT INTO KNVideo (videoID, title, author, duration, thumbnailUrl, thumbnailCached, quality, state, size, extension, temp, "
        "lastModified, folderOrder, folder, Z_FOK_folder) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT max(Z_FOK_folder) + 1 FROM KNVideo WHERE folder = 1))",
        -1, &insert, nullptr);
    for (auto _ : state) {
        const std::string id = f.nextID();
        const std::string title = "A fairly ordinary video title number " + id;
        const std::string thumbnail = "https://i.ytimg.com/vi/" + id + "/hqdefault.jpg";
        // BEGIN IMMEDIATE takes the write lock at the start, so each iteration is one write
        // transaction, like one save on the store side.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // SQLITE_TRANSIENT makes SQLite copy these strings, because id, title and thumbnail are
        // destroyed at the end of the iteration. The literals below live for the whole program, so
        // SQLITE_STATIC is enough for them.
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "Some Channel", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, 245);
        sqlite3_bind_text(insert, 5, thumbnail.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, 1);
        sqlite3_bind_text(insert, 7, "360p", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 8, 2);
        sqlite3_bind_int64(insert, 9, 24'000'000);
        sqlite3_bind_text(insert, 10, "mp4", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 11, "123456", -1, SQLITE_STATIC);
        // nextID has already advanced nextVideo, so this uses the same formula as fill and
        // continues the same timestamp sequence.
        sqlite3_bind_double(insert, 12, 1'600'000'000.0 + f.nextVideo);
        sqlite3_bind_int(insert, 13, 0);
        sqlite3_bind_int(insert, 14, 1);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        // Resetting lets the statement run again. The bindings stay until the next iteration
        // overwrites them.
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Another connection changes one video per iteration (outside the timing); the turns go
// on across runs, so every change is a real one.
void changeOneVideoElsewhere(sqlite3* other, benchmark::State& state)
{
    // turn is static, so it keeps counting across repetitions and across both TakeInOtherChange
    // benchmarks. Turn 0 sets state 3 on key 1, turn 1 sets state 4 on key 7,920, and turn 2 hits
    // key 5,839. Because 7,919 shares no factor with 10,000, the first 10,000 turns each hit a
    // different key.
    static int turn = 0;
    // Preparing, running and finalizing the update all happen with timing paused. The update runs
    // in autocommit mode, so it is committed when the step returns.
    state.PauseTiming();
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(other, "UPDATE KNVideo SET state = ? WHERE Z_PK = ?", -1, &update, nullptr);
    sqlite3_bind_int(update, 1, 3 + turn % 2);
    sqlite3_bind_int(update, 2, 1 + (turn * 7919) % kRows);
    if (sqlite3_step(update) != SQLITE_DONE)
        state.SkipWithError("update failed");
    sqlite3_finalize(update);
    ++turn;
    state.ResumeTiming();
}

// Measures only taking in the other connection's commit: merging it from the store, then
// processing pending changes so the live list reports it within the iteration.
void BM_TakeInOtherChange_Store(benchmark::State& state)
{
    auto& f = fixture();
    auto store = PersistentStore::open(f.model, f.path);
    auto context = ManagedObjectContext::create(*store);
    auto list = FetchedResultsController::create(context, { "KNVideo", std::nullopt, { { "lastModified", SortOrder::Descending } } });
    (void)list->performFetch();
    auto delegate = std::make_shared<CountingDelegate>();
    list->setDelegate(delegate);
    sqlite3* other = openBare();
    for (auto _ : state) {
        changeOneVideoElsewhere(other, state);
        // Pulls in what the other connection committed since the last merge.
        if (!context->mergeChangesFromStore())
            state.SkipWithError("merge failed");
        context->processPendingChanges();
    }
    sqlite3_close(other);
    // Each iteration changes one video, so every iteration should produce at least one reported
    // change.
    if (delegate->changes < static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the live list missed changes");
}

// A bare program cannot be told about the other connection's commit, so each iteration reads all
// kRows rows again in the list's order.
void BM_TakeInOtherChange_SQLite(benchmark::State& state)
{
    sqlite3* db = openBare();
    sqlite3* other = openBare();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT Z_PK, videoID, title, author, duration, thumbnailUrl, thumbnailCached, quality, state, size, extension, temp, lastModified, "
        "folderOrder, folder FROM KNVideo ORDER BY lastModified DESC, Z_PK",
        -1, &statement, nullptr);
    for (auto _ : state) {
        changeOneVideoElsewhere(other, state);
        std::vector<Row> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            Row row;
            row.key = sqlite3_column_int64(statement, 0);
            row.videoID = text(statement, 1);
            row.title = text(statement, 2);
            row.author = text(statement, 3);
            row.duration = sqlite3_column_int64(statement, 4);
            row.thumbnailUrl = text(statement, 5);
            row.thumbnailCached = sqlite3_column_int(statement, 6);
            row.quality = text(statement, 7);
            row.state = sqlite3_column_int64(statement, 8);
            row.size = sqlite3_column_int64(statement, 9);
            row.extension = text(statement, 10);
            row.temp = text(statement, 11);
            row.lastModified = sqlite3_column_double(statement, 12);
            row.folderOrder = sqlite3_column_int64(statement, 13);
            row.folder = sqlite3_column_int64(statement, 14);
            rows.push_back(std::move(row));
        }
        // Resetting rewinds the statement for the next full pass. It also ends its read, so the
        // next pass sees the commit made before it.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows.size());
    }
    sqlite3_finalize(statement);
    sqlite3_close(other);
    sqlite3_close(db);
}

// Opening and listing, and taking in a change, are reported in milliseconds. Inserting and saving
// is reported in microseconds.
BENCHMARK(BM_OpenAndList_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndList_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAndSave_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertAndSave_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakeInOtherChange_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakeInOtherChange_SQLite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Seeds the store before any benchmark runs, so no timing includes it.
    fixture();
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* label, const std::string& ours, const std::string& bare, double target) {
        // A pair is skipped when either side did not run, for example because a benchmark filter
        // left it out.
        if (!reporter.times.contains(ours) || !reporter.times.contains(bare))
            return;
        // A store time of 6 ms against 2 ms for bare SQLite prints 3.00x. The target is only
        // printed and is not checked.
        const double value = reporter.times[ours] / reporter.times[bare];
        std::printf("%s: store / bare SQLite = %.2fx (target within %.0fx)\n", label, value, target);
    };
    ratio("(a) open and build the live list of 10,000 videos", "BM_OpenAndList_Store", "BM_OpenAndList_SQLite", 3);
    ratio("(b) insert one video and save, with live-list callbacks", "BM_InsertAndSave_Store", "BM_InsertAndSave_SQLite", 5);
    ratio("(c) take in another connection's change to one of 10,000 videos", "BM_TakeInOtherChange_Store", "BM_TakeInOtherChange_SQLite", 3);
    benchmark::Shutdown();
    return 0;
}
