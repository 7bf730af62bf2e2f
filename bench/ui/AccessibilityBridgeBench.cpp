// The accessibility bridge's cost: the first frame of a 1,000-row list screen and a scroll
// through all of it, with the bridge on (its objects made for the whole shown tree, as
// atk-bridge's cache walks it, and kept current every frame) against off, in the same run.
// Prints both and their ratio, and how many objects the bridge holds. The bridge runs without
// a bus here: what is measured is the view side (descriptions, objects, ATK signals), not
// D-Bus traffic to a screen reader.

#include "bench/RatioReporter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AccessibilityBridge.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <atk/atk.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

constexpr int kRows = 1000;
constexpr double kRowHeight = 66;

struct Rows : TableViewDataSource, TableViewDelegate {
    int numberOfRowsInSection(TableView&, int) override { return kRows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Video");
        cell->textLabel()->setText("Video number " + std::to_string(path.row) + ": a title long enough to be cut short");
        cell->detailTextLabel()->setText("by Channel " + std::to_string(path.row) + " \u00b7 12,345 views");
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return kRowHeight; }
};

// What an assistive technology does on arrival: every object's children, all the way down.
void walkTree(AtkObject* object)
{
    const int count = atk_object_get_n_accessible_children(object);
    for (int i = 0; i < count; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(object, i);
        atk_object_get_name(child);
        walkTree(child);
        g_object_unref(child);
    }
}

struct ListScreen {
    std::shared_ptr<platform::RunLoop> loop;
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows;
    Renderer renderer { 1 };
    std::unique_ptr<AccessibilityBridge> bridge;

    explicit ListScreen(bool accessible)
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        loop = std::make_shared<platform::RunLoop>(std::make_shared<platform::ManualClock>());
        platform::RunLoop::setMain(loop);
        window = std::make_shared<Window>(Screen::mainScreen().bounds());
        window->setBackgroundColor(Color::whiteColor());
        if (accessible)
            bridge = AccessibilityBridge::createDetached(window, "kinora");
        rows = std::make_shared<Rows>();
        table = std::make_shared<TableView>(window->bounds());
        table->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, id); }, "Video");
        window->addSubview(table);
        window->makeKeyAndVisible();
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        window->layoutIfNeeded();
        renderer.renderFull(*window);
        if (bridge)
            walkTree(bridge->root());
        loop->runUntilIdle();
    }
    ~ListScreen()
    {
        bridge.reset();
        platform::RunLoop::setMain(nullptr);
    }
    // One frame of a scroll: move, lay out, draw what changed, let the bridge catch up.
    void step(double y)
    {
        table->setContentOffset({ 0, y });
        window->layoutIfNeeded();
        renderer.renderDamage(*window);
        loop->runUntilIdle();
    }
};

void firstFrame(benchmark::State& state, bool accessible)
{
    for (auto _ : state) {
        ListScreen screen(accessible);
        benchmark::DoNotOptimize(screen.window.get());
    }
}

void scrollThrough(benchmark::State& state, bool accessible)
{
    ListScreen screen(accessible);
    const double end = kRows * kRowHeight - screen.table->bounds().height();
    for (auto _ : state) {
        for (double y = 0; y <= end; y += kRowHeight / 2)
            screen.step(y);
        screen.step(0);
    }
    if (screen.bridge)
        state.counters["objects"] = static_cast<double>(screen.bridge->objectCount());
}

BENCHMARK_CAPTURE(firstFrame, off, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstFrame, on, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollThrough, off, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollThrough, on, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions the means are compared.
    auto find = [&](const std::string& name) {
        auto it = reporter.times.find(name + "_mean");
        return it != reporter.times.end() ? it : reporter.times.find(name);
    };
    auto ratio = [&](const char* on, const char* off) {
        const auto a = find(on);
        const auto b = find(off);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("%s / %s: %.3fx\n", on, off, a->second / b->second);
    };
    ratio("firstFrame/on", "firstFrame/off");
    ratio("scrollThrough/on", "scrollThrough/off");
    benchmark::Shutdown();
    return 0;
}
