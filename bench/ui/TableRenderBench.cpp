// Draws a table screen of 50 rows with the toolkit and, in the same run, the same
// rectangles, images and texts with bare Cairo and Pango (the limit), at phone and
// tablet size. Prints frames per second of both and their ratio, and what a change of
// one row redraws.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Rows in each table, drawn by both the toolkit and the bare benchmarks.
constexpr int kRows = 50;

// Serves as both data source and delegate. The row count is the number of titles, so titles must
// be filled before reloadData.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> titles;
    Image::Pointer thumbnail;
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(titles.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Relies on the "Video" identifier being registered with the table, which TableScreen does
        // before reloading.
        auto cell = table.dequeueReusableCellWithIdentifier("Video");
        cell->textLabel()->setText(titles[static_cast<std::size_t>(path.row)]);
        cell->detailTextLabel()->setText("by Channel " + std::to_string(path.row) + " \u00b7 12,345 views \u00b7 3 days ago");
        cell->imageView()->setImage(thumbnail);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // Every row is 66 points high.
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 66; }
};

// A table screen on a window of the device's size.
struct TableScreen {
    std::shared_ptr<platform::RunLoop> loop;
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows;

    // The idiom is configured first because the window bounds and the thumbnail's scale are read
    // from the main screen.
    explicit TableScreen(UserInterfaceIdiom idiom)
    {
        Screen::configure(idiom);
        loop = std::make_shared<platform::RunLoop>(std::make_shared<platform::ManualClock>());
        platform::RunLoop::setMain(loop);
        window = std::make_shared<Window>(Screen::mainScreen().bounds());
        window->setBackgroundColor(Color::whiteColor());
        rows = std::make_shared<Rows>();
        for (int i = 0; i < kRows; ++i)
            rows->titles.push_back("Video number " + std::to_string(i) + ": a title long enough to be cut short at the end");
        // A thumbnail with some structure, scaled as the loader would.
        auto source = Image::imageWithColor(Color::rgba(0.8, 0.3, 0.2), { 120, 90 });
        // A 120 x 90 source is fill-scaled to 80 x 60 points at the screen's scale, so the bare
        // drawing and the toolkit paint the same prepared pixels.
        rows->thumbnail = source->imageByScalingAspectFill({ 80, 60 }, Screen::mainScreen().scale());
        table = std::make_shared<TableView>(window->bounds());
        table->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, id); }, "Video");
        window->addSubview(table);
        window->makeKeyAndVisible();
        // Data source and delegate are set before reloadData. The layout afterwards puts the
        // visible cells in place before the first render.
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        window->layoutIfNeeded();
    }
    // Clears the main run loop that this screen set.
    ~TableScreen() { platform::RunLoop::setMain(nullptr); }
};

// What the toolkit draws, flattened: the same fills, images and texts in window points.
struct Op {
    // BareDrawing makes and releases the layout, for Text ops only; every other kind keeps it
    // null.
    enum class Kind { Fill, Image, Text, Line } kind;
    Rect rect;
    Color color;
    Image::Pointer image;
    std::string text;
    Font font;
    PangoLayout* layout { nullptr };
};

// Walks the view tree depth first, skipping hidden views along with their subtrees. For each view
// it records its background, label text, image and, for table cells, a separator, then its
// children. Later ops therefore paint over earlier ones, in tree order.
void collect(const View& view, Point origin, std::vector<Op>& ops)
{
    if (view.isHidden())
        return;
    const Rect frame = view.frame();
    // Children are placed relative to the view's bounds origin, so a scrolled view's content
    // shifts up; for example, frame y 0 with bounds y 132 puts children at window y -132.
    const Point at { origin.x + frame.x() - view.bounds().x(), origin.y + frame.y() - view.bounds().y() };
    const Rect inWindow { origin.x + frame.x(), origin.y + frame.y(), frame.width(), frame.height() };
    if (!view.backgroundColor().isClear())
        ops.push_back({ Op::Kind::Fill, inWindow, view.backgroundColor(), nullptr, {}, {} });
    if (auto label = dynamic_cast<const Label*>(&view); label && !label->text().empty())
        ops.push_back({ Op::Kind::Text, inWindow, label->textColor(), nullptr, label->text(), label->font() });
    if (auto image = dynamic_cast<const ImageView*>(&view); image && image->image())
        ops.push_back({ Op::Kind::Image, inWindow, {}, image->image(), {}, {} });
    if (dynamic_cast<const TableViewCell*>(&view))
        ops.push_back({ Op::Kind::Line, { inWindow.x(), inWindow.maxY() - 1, inWindow.width(), 1 }, Color::white(0.88), nullptr, {}, {} });
    for (const auto& child : view.subviews())
        collect(*child, at, ops);
}

// The bare drawing: layouts made once, as a hand-written screen would keep them.
struct BareDrawing {
    std::vector<Op> ops;
    cairo_surface_t* surface;
    double scale;
    PangoContext* context;

    BareDrawing(const TableScreen& screen)
        : scale(Screen::mainScreen().scale())
    {
        // The ops are collected once, at construction; later changes to the screen do not reach
        // the bare drawing.
        collect(*screen.window, { 0, 0 }, ops);
        const Rect b = screen.window->bounds();
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(b.width() * scale), int(b.height() * scale));
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        for (auto& op : ops) {
            if (op.kind != Op::Kind::Text)
                continue;
            op.layout = pango_layout_new(context);
            PangoFontDescription* description = pango_font_description_from_string(op.font.family().c_str());
            pango_font_description_set_absolute_size(description, op.font.pointSize() * PANGO_SCALE);
            if (op.font.isBold())
                pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
            pango_layout_set_font_description(op.layout, description);
            pango_font_description_free(description);
            pango_layout_set_text(op.layout, op.text.c_str(), -1);
            // The width is the label's width in Pango units. With no height set, ellipsizing keeps
            // each paragraph to one line.
            pango_layout_set_width(op.layout, int(op.rect.width() * PANGO_SCALE));
            pango_layout_set_ellipsize(op.layout, PANGO_ELLIPSIZE_END);
        }
    }
    ~BareDrawing()
    {
        for (auto& op : ops)
            if (op.layout)
                g_object_unref(op.layout);
        g_object_unref(context);
        cairo_surface_destroy(surface);
    }

    // Paints the background white, then replays the ops in the order they were collected.
    void draw()
    {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const auto& op : ops) {
            switch (op.kind) {
            case Op::Kind::Fill:
            case Op::Kind::Line:
                cairo_set_source_rgba(cr, op.color.red, op.color.green, op.color.blue, op.color.alpha);
                cairo_rectangle(cr, op.rect.x(), op.rect.y(), op.rect.width(), op.rect.height());
                cairo_fill(cr);
                break;
            case Op::Kind::Image: {
                cairo_save(cr);
                const Size s = op.image->size();
                // Centres the image in its view; for example, an 80 x 60 image in an 80 x 60 rect
                // lands at the rect's origin.
                cairo_translate(cr, op.rect.midX() - s.width / 2, op.rect.midY() - s.height / 2);
                cairo_scale(cr, 1 / op.image->scale(), 1 / op.image->scale());
                cairo_set_source_surface(cr, op.image->surface(), 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                break;
            }
            case Op::Kind::Text: {
                int w = 0, h = 0;
                pango_layout_get_size(op.layout, &w, &h);
                cairo_set_source_rgba(cr, op.color.red, op.color.green, op.color.blue, op.color.alpha);
                // Centres the text vertically in the label; for example, a 20-point-high label
                // with a 17-point-high layout starts 1.5 points down.
                cairo_move_to(cr, op.rect.x(), op.rect.y() + (op.rect.height() - double(h) / PANGO_SCALE) / 2);
                pango_cairo_show_layout(cr, op.layout);
                break;
            }
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

// Argument 0 is the phone and any other value the tablet; the registrations below pass 0 and 1.
UserInterfaceIdiom idiomOf(const benchmark::State& state) { return state.range(0) == 0 ? UserInterfaceIdiom::Phone : UserInterfaceIdiom::Pad; }

void BM_ToolkitFullRedraw(benchmark::State& state)
{
    TableScreen screen(idiomOf(state));
    Renderer renderer(Screen::mainScreen().scale());
    renderer.renderFull(*screen.window); // warm the text cache
    for (auto _ : state) {
        renderer.renderFull(*screen.window);
        benchmark::DoNotOptimize(renderer.surface());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Views the renderer drew, for comparison with the single-row case.
    state.counters["views"] = renderer.viewsDrawn();
}

void BM_BareCairoPango(benchmark::State& state)
{
    // The toolkit screen is built only to collect the same ops; it is not drawn while timing.
    TableScreen screen(idiomOf(state));
    BareDrawing bare(screen);
    bare.draw();
    for (auto _ : state) {
        bare.draw();
        benchmark::DoNotOptimize(bare.surface);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Number of recorded drawing ops the bare side replays each frame.
    state.counters["ops"] = double(bare.ops.size());
}

void BM_ToolkitSingleRowChange(benchmark::State& state)
{
    TableScreen screen(idiomOf(state));
    Renderer renderer(Screen::mainScreen().scale());
    renderer.renderFull(*screen.window);
    // Views drawn in a full frame, the baseline for the damage-only frames.
    const int full = renderer.viewsDrawn();
    int flip = 0;
    double area = 0;
    for (auto _ : state) {
        // One row's title changes; the others stay as drawn.
        auto cell = screen.table->cellForRowAtIndexPath({ 0, 3 });
        // The title alternates between two texts, so every iteration is a real change with damage
        // to draw.
        cell->textLabel()->setText(flip++ % 2 ? "Video number 3: renamed" : "Video number 3: renamed again");
        auto damage = renderer.renderDamage(*screen.window);
        area = 0;
        // Area of the last iteration's damage rectangles, in square points.
        for (const auto& r : damage)
            area += r.width() * r.height();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["views"] = renderer.viewsDrawn();
    state.counters["views_full"] = full;
    // Damage as a share of the window; for example, one 320 x 66 row on a 320 x 480 window is
    // 13.75%.
    state.counters["area_pct"] = 100 * area / (screen.window->bounds().width() * screen.window->bounds().height());
}

// Each benchmark runs with Arg 0 and with Arg 1, and the runs are named with the /0 and /1
// suffixes that main looks up.
BENCHMARK(BM_ToolkitFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCairoPango)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolkitSingleRowChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each run's frames per second to print the comparison at the end.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    // Frames per second keyed by run name, for example BM_ToolkitFullRedraw/1.
    std::map<std::string, double> fps;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console output is kept; runs without an fps counter are not recorded.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            auto it = run.counters.find("fps");
            if (it != run.counters.end())
                fps[run.benchmark_name()] = it->second.value;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Phone and tablet results are compared separately.
    for (const auto& [arg, device] : { std::pair { "0", "phone" }, std::pair { "1", "tablet" } }) {
        const double toolkit = reporter.fps["BM_ToolkitFullRedraw/" + std::string(arg)];
        const double bare = reporter.fps["BM_BareCairoPango/" + std::string(arg)];
        const double single = reporter.fps["BM_ToolkitSingleRowChange/" + std::string(arg)];
        // Missing runs read as 0 and skip the line. Bare fps divided by toolkit fps equals toolkit
        // time over bare time; for example, 40 fps against 60 fps (25 ms against about 16.7 ms)
        // gives 1.5.
        if (toolkit > 0 && bare > 0)
            std::printf("%s, 50-row table: toolkit %.1f fps, bare Cairo+Pango %.1f fps, toolkit time / bare time %.2f (target <= 1.5); one-row change %.1f fps\n", device,
                toolkit, bare, bare / toolkit, single);
    }
    benchmark::Shutdown();
    return 0;
}
