// Decodes thumbnails the way the thumbnail loader does (header limits, DCT scaling to the
// nearest size that covers the target, then a fill-scale to exactly 120 x 90 pixels)
// against a bare libjpeg-turbo full-size decode of the same JPEGs, in one run, and prints
// the ratio of their times.

#include "platform/ui/ImageDecoder.h"
#include "tools/kinora-sim/JpegImage.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The service's picture sizes: hqdefault and sddefault, and a large still.
const std::vector<std::pair<int, int>> kSizes { { 480, 360 }, { 640, 480 }, { 1280, 720 } };

const std::vector<std::string>& jpegs()
{
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            out.push_back(*sim::JpegImage::encode(kSizes[i].first, kSizes[i].second, 1000 + i));
        return out;
    }();
    return pictures;
}

std::span<const std::uint8_t> bytesOf(const std::string& s) { return { reinterpret_cast<const std::uint8_t*>(s.data()), s.size() }; }

void BM_ThumbnailDecodeAndScale(benchmark::State& state)
{
    const auto& picture = jpegs()[state.range(0)];
    for (auto _ : state) {
        auto image = ImageDecoder::decodeToFill(bytesOf(picture), { 120, 90 }, 1);
        if (!image || (*image)->pixelWidth() != 120)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
}

void BM_BareTurboJpegFullDecode(benchmark::State& state)
{
    const auto& picture = jpegs()[state.range(0)];
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    tjDecompressHeader3(handle, bytesOf(picture).data(), static_cast<unsigned long>(picture.size()), &width, &height, &subsampling, &colourspace);
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    for (auto _ : state) {
        if (tjDecompress2(handle, bytesOf(picture).data(), static_cast<unsigned long>(picture.size()), pixels.data(), width, 0, height, TJPF_BGRX, 0) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

BENCHMARK(BM_ThumbnailDecodeAndScale)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareTurboJpegFullDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Keeps each run's CPU time per iteration (the machine is shared: wall time is noisy) to print the comparison at the end.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        const double ours = reporter.seconds["BM_ThumbnailDecodeAndScale/" + std::to_string(i)];
        const double bare = reporter.seconds["BM_BareTurboJpegFullDecode/" + std::to_string(i)];
        if (ours > 0 && bare > 0)
            std::printf("%dx%d JPEG: decode and scale to 120x90 %.1f us, bare libjpeg-turbo full decode %.1f us, ratio %.2f (target <= 1.0)\n",
                kSizes[i].first, kSizes[i].second, ours * 1e6, bare * 1e6, ours / bare);
    }
    benchmark::Shutdown();
    return 0;
}
