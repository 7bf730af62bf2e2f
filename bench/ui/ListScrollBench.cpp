// Scrolls a 1,000-row video list screen (thumbnails, titles, authors, views, ratings,
// durations) through its whole length with the toolkit and, in the same run, draws the
// same rows at the same offsets with bare Cairo and Pango; prints both frame rates and
// their ratio. Then measures resident memory while a list grows from 100 to 10,000
// entries, page by page, scrolled through each time.

#include "bench/RatioReporter.h"
#include "core/ServiceEndpoints.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gdata/Entry.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/browse/YCBaseTableViewController.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/browse/YCVideoTableViewCell.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// Rows in both the toolkit list and the bare drawing. The bare drawing also uses this count to
// stop its row loop and to compute its scroll end.
constexpr int kRows = 1000;
// Every frame of both scroll benchmarks advances the offset by this many points; the memory pass
// steps four times as far.
constexpr double kStep = 45; // points per frame

// Builds the i-th entry deterministically, so the toolkit list and the bare rows show identical
// texts. For example, i = 5 gives ID v100000005, Channel 5, 12,350 views and 65 seconds; i = 3600
// wraps the duration back to 60 seconds.
std::shared_ptr<const platform::gdata::Entry> makeEntry(int i)
{
    auto entry = std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::Video);
    entry->setVideoID("v" + std::to_string(100000000 + i));
    entry->setTitle("Video number " + std::to_string(i) + ": a title long enough to wrap onto a second line and be cut short");
    entry->setUploaderDisplayName("Channel " + std::to_string(i % 97));
    entry->setViewCount(12345 + i);
    entry->setDurationSeconds(60 + i % 3600);
    entry->setLikes(100 + i % 50);
    entry->setDislikes(i % 30);
    return entry;
}

// The thumbnail every row shows, decoded and scaled as the loader would leave it.
Image::Pointer thumbnail()
{
    // Made once on the first call and shared by every row and both benchmarks. The screen scale is
    // read at that moment, so Screen::configure must have run before the first call.
    static Image::Pointer image = Image::imageWithColor(Color::rgba(0.7, 0.3, 0.5), { 320, 180 })->imageByScalingAspectFill({ 142, 80 }, Screen::mainScreen().scale());
    return image;
}

// The video delegate, with the thumbnail already loaded (the bench measures drawing).
class LoadedThumbnails : public YCVideoListDelegate {
public:
    using YCVideoListDelegate::YCVideoListDelegate;
    void configureCell(YCBaseListViewController& list, View& cell, int index) override
    {
        // The base delegate fills the cell first. Only a YCVideoTableViewCell then gets the ready
        // thumbnail; other cells are left as the base set them.
        YCVideoListDelegate::configureCell(list, cell, index);
        if (auto* row = dynamic_cast<YCVideoTableViewCell*>(&cell))
            row->parts().imageView->setImage(thumbnail());
    }
};

// A phone window showing a table list screen of the entries given.
struct ListScreen {
    std::filesystem::path home;
    std::shared_ptr<platform::RunLoop> loop;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<Window> window;
    std::shared_ptr<YCBaseTableViewController> list;

    // The steps run in order: the temporary home and its directories before the defaults opened
    // from them, the phone screen before the window that takes its bounds, and the main run loop
    // with its manual clock before any view exists.
    explicit ListScreen(int entries)
    {
        // mkdtemp rewrites the X's of this array in place and creates the directory, so each
        // screen gets its own home, which the destructor removes.
        char pattern[] = "/tmp/kinora-bench-XXXXXX";
        home = ::mkdtemp(pattern);
        const auto directories = platform::Directories::underRoot(home);
        directories.createIfMissing();
        platform::Directories::setCurrent(directories);
        defaults = platform::UserDefaults::open(directories.preferencesFile);
        platform::UserDefaults::setStandardUserDefaults(defaults);
        // Nothing leaves the machine: the list's own request goes to a closed port.
        (void)ServiceEndpoints::configure(std::string("http://127.0.0.1:9"));
        Screen::configure(UserInterfaceIdiom::Phone);
        loop = std::make_shared<platform::RunLoop>(std::make_shared<platform::ManualClock>());
        platform::RunLoop::setMain(loop);
        window = std::make_shared<Window>(Screen::mainScreen().bounds());
        list = std::make_shared<YCBaseTableViewController>();
        // Cells are configured through LoadedThumbnails, so every video row shows the shared
        // thumbnail without loading one.
        list->setDelegate(std::make_shared<LoadedThumbnails>(list));
        list->setFeedsQuery(platform::gdata::Query("http://127.0.0.1:9/feeds/api/standardfeeds/top_rated"));
        list->setDisablePullToRefresh(true);
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        list->reload();
        // The entries arrive as one page, as if the service had answered, so the rows need no
        // network reply.
        append(0, entries);
    }
    // The window and list are released while the standard defaults and main run loop are still
    // set; only then are those cleared and the home deleted. remove_all reports failure through
    // the ignored error code instead of throwing.
    ~ListScreen()
    {
        window.reset();
        list.reset();
        platform::UserDefaults::setStandardUserDefaults(nullptr);
        platform::RunLoop::setMain(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    // A page of entries arrives from the list's service.
    void append(int first, int count)
    {
        // Makes entries first to first + count - 1. For example, append(100, 100) adds entries 100
        // to 199, continuing the numbering of the first page.
        FeedEntries page;
        for (int i = first; i < first + count; ++i)
            page.push_back(makeEntry(i));
        // The page reaches the list through the same callback its service uses. The layout that
        // follows lets the table take on the new rows before anything is drawn.
        list->serviceDidLoadFeeds(*list->service(), page, std::nullopt);
        window->layoutIfNeeded();
    }
    ScrollView& scroll() { return list->tableView()->scrollView(); }
};

// One full render per iteration at an offset 45 points further down, wrapping to the top once the
// next step would pass the end.
void BM_ToolkitListScroll(benchmark::State& state)
{
    ListScreen screen(kRows);
    Renderer renderer(Screen::mainScreen().scale());
    // A first full frame before timing, so one-time renderer work is not counted in the frame
    // rate.
    renderer.renderFull(*screen.window);
    const double end = screen.scroll().maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        // For example, with end 1,000 and y at 990, 990 + 45 > 1,000, so the next frame starts
        // again at 0 rather than clamping to the end.
        y = y + kStep > end ? 0 : y + kStep;
        screen.scroll().setContentOffset({ 0, y });
        // Layout after each offset change lets the table bring the newly visible rows in before
        // they are drawn.
        screen.window->layoutIfNeeded();
        renderer.renderFull(*screen.window);
        benchmark::DoNotOptimize(renderer.surface());
    }
    // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Frames that one pass from top to bottom takes; for example, an end of 90,000 points at 45
    // points a frame is 2,000 frames.
    state.counters["frames_per_pass"] = end / kStep;
}

// The same rows drawn by hand: a hand-written list keeps each row's texts laid out and
// draws the rows in sight at the offset.
struct BareRows {
    // The laid-out texts of one row, owned by BareRows and released in its destructor.
    struct Row {
        PangoLayout* title;
        PangoLayout* author;
        PangoLayout* views;
        PangoLayout* rating;
        PangoLayout* duration;
    };
    std::vector<Row> rows;
    cairo_surface_t* surface;
    PangoContext* context;
    double scale;
    Rect bounds;
    // Initialized after scale and bounds, from the same shared thumbnail the toolkit rows show.
    Image::Pointer image = thumbnail();

    // Returns a new layout that the caller owns. Size and width are points multiplied by
    // PANGO_SCALE. The negative height asks Pango for at most that many lines, with the end
    // ellipsized beyond them.
    PangoLayout* layout(const std::string& text, double size, bool bold, double width, int lines)
    {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* description = pango_font_description_from_string("Helvetica");
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        if (bold)
            pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_height(layout, -lines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        return layout;
    }

    BareRows()
        : scale(Screen::mainScreen().scale())
        , bounds(Screen::mainScreen().bounds())
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(bounds.width() * scale), int(bounds.height() * scale));
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        for (int i = 0; i < kRows; ++i) {
            auto entry = makeEntry(i);
            // The text column width is the row width less 155 points left of the text and 41 to
            // its right; for example, a 320-point-wide screen leaves 124 points.
            const double width = bounds.width() - 155 - 41;
            // The texts come from the same string generator the toolkit cells use, so both sides
            // shape the same strings; only the rating text is fixed.
            rows.push_back({ layout(YCFeedStringGenerator::titleOfVideo(*entry), 14, true, width, 2), layout(YCFeedStringGenerator::authorOfVideo(*entry), 12, false, width, 1),
                layout(YCFeedStringGenerator::viewCountOfVideo(*entry), 12, false, width, 1), layout("\u25B2 88%", 12, true, 56, 1),
                layout(YCFeedStringGenerator::durationOfVideo(*entry), 11, true, 60, 1) });
        }
    }
    ~BareRows()
    {
        for (auto& row : rows)
            for (auto* l : { row.title, row.author, row.views, row.rating, row.duration })
                g_object_unref(l);
        g_object_unref(context);
        cairo_surface_destroy(surface);
    }

    // Draws only the rows that overlap the screen at the given offset, from layouts made in the
    // constructor; each row is 90 points high.
    void draw(double offset)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0.96, 0.96, 0.95);
        cairo_paint(cr);
        // For example, offset 135 gives first row 1 with its top at -45, half above the screen.
        // The loop stops at the first row whose top reaches the screen's bottom, or after the last
        // row.
        const int first = int(offset / 90);
        for (int i = first; i < kRows && i * 90 - offset < bounds.height(); ++i) {
            const double top = i * 90 - offset;
            cairo_save(cr);
            cairo_translate(cr, 5, top + 5);
            // The context is already scaled to the screen, so dividing by the image's scale draws
            // its pixels at point size; for example, at scale 2 a 284-pixel-wide surface covers
            // 142 points.
            cairo_scale(cr, 1 / image->scale(), 1 / image->scale());
            cairo_set_source_surface(cr, image->surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            const Row& row = rows[std::size_t(i)];
            cairo_set_source_rgb(cr, 0.23, 0.23, 0.23);
            cairo_move_to(cr, 155, top + 4);
            pango_cairo_show_layout(cr, row.title);
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_move_to(cr, 155, top + 42);
            pango_cairo_show_layout(cr, row.author);
            cairo_move_to(cr, 155, top + 60);
            pango_cairo_show_layout(cr, row.views);
            cairo_set_source_rgb(cr, 0.43, 0.68, 0.2);
            cairo_move_to(cr, bounds.width() - 61, top + 60);
            pango_cairo_show_layout(cr, row.rating);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
            // Dark box behind the duration, ending at x 147, where the 142-point thumbnail drawn
            // from x 5 also ends.
            cairo_rectangle(cr, 113, top + 70, 34, 15);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, 116, top + 70);
            pango_cairo_show_layout(cr, row.duration);
            cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
            // Separator on the last point of the 90-point row.
            cairo_rectangle(cr, 0, top + 89, bounds.width(), 1);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        // Flushes the drawing to the surface so the frame is complete before the next iteration.
        cairo_surface_flush(surface);
    }
};

// Configures the phone screen itself, since this benchmark builds no ListScreen and BareRows reads
// the main screen's scale and bounds.
void BM_BareListScroll(benchmark::State& state)
{
    Screen::configure(UserInterfaceIdiom::Phone);
    BareRows bare;
    // Scroll end for 90-point rows; for example, a 480-point-high screen would give 90,000 - 480 =
    // 89,520.
    const double end = kRows * 90 - bare.bounds.height();
    double y = 0;
    bare.draw(0);
    for (auto _ : state) {
        y = y + kStep > end ? 0 : y + kStep;
        bare.draw(y);
        benchmark::DoNotOptimize(bare.surface);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ToolkitListScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListScroll)->Unit(benchmark::kMillisecond);

// The second field of /proc/self/statm counts resident pages; for example, 25,600 pages of 4,096
// bytes give 100 MiB. An unreadable file leaves both counts at 0.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Scrolls the whole list once, drawing every frame.
void scrollThrough(ListScreen& screen, Renderer& renderer)
{
    // Steps of 180 points, four benchmark steps at a time, while the offset does not pass the end.
    const double end = screen.scroll().maximumContentOffset().y;
    for (double y = 0; y <= end; y += 4 * kStep) {
        screen.scroll().setContentOffset({ 0, y });
        screen.window->layoutIfNeeded();
        renderer.renderFull(*screen.window);
    }
}

// Reads resident memory after scrolling through 100 entries and again after 10,000; the difference
// is what growing the list costs.
void measureMemory()
{
    ListScreen screen(100);
    Renderer renderer(Screen::mainScreen().scale());
    scrollThrough(screen, renderer);
    const double at100 = residentMiB();
    // Appends 99 pages of 100, entries 100 to 9,999. After each page the view jumps to the bottom
    // and draws one frame, as paging down would show it.
    for (int loaded = 100; loaded < 10000; loaded += 100) {
        screen.append(loaded, 100);
        screen.scroll().setContentOffset(screen.scroll().maximumContentOffset());
        screen.window->layoutIfNeeded();
        renderer.renderFull(*screen.window);
    }
    scrollThrough(screen, renderer);
    const double at10000 = residentMiB();
    std::printf("memory: resident %.1f MiB with 100 entries scrolled, %.1f MiB with 10,000 scrolled: growth %.1f MiB (target < 20); %d table cells made\n", at100, at10000,
        at10000 - at100, screen.list->tableView()->cellsCreatedForTesting());
}

} // namespace

// The benchmarks run first, then the comparison is printed, and then the memory pass runs outside
// any benchmark timing.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark that did not run, for example one filtered out, and the
    // check below then skips the line. 1e3 divided by each time is the frame rate when times are
    // milliseconds per frame, the unit both benchmarks are registered with.
    const double toolkit = reporter.times["BM_ToolkitListScroll"];
    const double bare = reporter.times["BM_BareListScroll"];
    if (toolkit > 0 && bare > 0)
        std::printf("1,000-row video list scrolled end to end, phone: toolkit %.0f fps, bare Cairo+Pango %.0f fps, toolkit time / bare time %.2f (target <= 1.5)\n",
            1e3 / toolkit, 1e3 / bare, toolkit / bare);
    measureMemory();
    benchmark::Shutdown();
    return 0;
}
