// Draws the player's cover-flow carousel (pictures cut into upright strips, each scaled by
// its depth) and, in the same run, the same pictures flat in the same horizontal spans
// (what one image draw per item costs), at phone and tablet size. Prints frames per second
// of both and their ratio: the price of the perspective.

#include "bench/RatioReporter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace platform::ui;

namespace {

// Draws a cover-flow view of twelve solid-colour pictures and, in a second benchmark, the same
// pictures flat in the horizontal span each item takes, both onto one ARGB32 surface kept from
// setup to the end. Carousel builds the run loop, the view scrolled to its middle item and the
// surface at device scale. Each iteration makes a fresh cairo context scaled to points and drops
// it. main reads both times per device from the reporter and prints frames per second and their
// ratio.
constexpr int kItems = 12;

struct Carousel {
    std::shared_ptr<platform::RunLoop> loop;
    std::shared_ptr<CoverFlowView> flow;
    cairo_surface_t* surface { nullptr };
    double scale { 2 };

    explicit Carousel(bool tablet)
    {
        loop = std::make_shared<platform::RunLoop>(std::make_shared<platform::ManualClock>());
        platform::RunLoop::setMain(loop);
        // Phone: 160x120 items in a 320x138 view at scale 2, giving a 640x276 surface; tablet:
        // 240x180 items in a 768x218 view at scale 1, giving 768x218.
        const Size item = tablet ? Size { 240, 180 } : Size { 160, 120 };
        const Rect frame { 0, 0, tablet ? 768.0 : 320.0, tablet ? 218.0 : 138.0 };
        scale = tablet ? 1 : 2;
        flow = std::make_shared<CoverFlowView>(frame);
        flow->setItemSize(item);
        flow->setNumberOfItems(kItems);
        for (int i = 0; i < kItems; ++i)
            flow->itemView(i)->setImage(Image::imageWithColor(Color::rgba(0.1 * (i % 10), 0.5, 0.7), { 120, 90 }, 2));
        // Centring item 6 of 12 puts items on both sides of the middle, so both benchmarks draw
        // the depth-scaled neighbours.
        flow->scrollToItemAtIndex(kItems / 2);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(frame.width() * scale), int(frame.height() * scale));
    }
    ~Carousel()
    {
        cairo_surface_destroy(surface);
        platform::RunLoop::setMain(nullptr);
    }
};

void BM_Perspective(benchmark::State& state)
{
    Carousel carousel(state.range(0) == 1);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(carousel.surface);
        // User space is in points from here on, so frames and spans below are given in points and
        // cairo maps them to surface pixels.
        cairo_scale(cr, carousel.scale, carousel.scale);
        GraphicsContext g(cr, carousel.scale);
        carousel.flow->draw(g, carousel.flow->bounds());
        cairo_destroy(cr);
        // Finishes any pending drawing on the surface before the next iteration starts.
        cairo_surface_flush(carousel.surface);
    }
}

void BM_FlatSameSpans(benchmark::State& state)
{
    Carousel carousel(state.range(0) == 1);
    const auto& flow = *carousel.flow;
    // Every flat item gets the carousel's full item height, whatever its span's width.
    const double h = flow.itemSize().height;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(carousel.surface);
        cairo_scale(cr, carousel.scale, carousel.scale);
        GraphicsContext g(cr, carousel.scale);
        g.fillRect(flow.bounds(), Color::black());
        for (int i = 0; i < kItems; ++i) {
            const auto [left, right] = flow.horizontalExtentOfItem(i);
            // A span wholly left of 0 or right of the view's width is not drawn, as an off-screen
            // strip would not be.
            if (right < 0 || left > flow.bounds().width())
                continue;
            // ScaleToFill stretches each picture into its span, vertically centred on the view's
            // middle.
            g.drawImage(*flow.itemView(i)->image(), { left, flow.bounds().midY() - h / 2, right - left, h }, ContentMode::ScaleToFill);
        }
        cairo_destroy(cr);
        cairo_surface_flush(carousel.surface);
    }
}

BENCHMARK(BM_Perspective)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatSameSpans)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [arg, device] : { std::pair { "0", "phone" }, std::pair { "1", "tablet" } }) {
        const double perspective = reporter.times["BM_Perspective/" + std::string(arg)];
        const double flat = reporter.times["BM_FlatSameSpans/" + std::string(arg)];
        // A missing entry reads as 0 here, so a device whose runs did not both happen prints
        // nothing; 1e6 over a time in microseconds gives fps, e.g. 2,500 gives 400.
        if (perspective > 0 && flat > 0)
            std::printf("%s carousel: perspective %.0f fps, flat %.0f fps, perspective time / flat time %.2f\n", device, 1e6 / perspective,
                1e6 / flat, perspective / flat);
    }
    benchmark::Shutdown();
    return 0;
}
