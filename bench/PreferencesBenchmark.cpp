// What noticing other processes' writes costs a preferences getter. Side by side in one
// run: (a) objectForKey on a store whose file did not change (one stat per call) against
// (b) the same lookup in a plain dictionary (what a getter cost when the file was read
// once per process); and (c) objectForKey right after another store wrote the file (a
// stat and a read of the file). Prints the ratios after the run.

#include "bench/RatioReporter.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace platform;

namespace {

// A preferences file of the usual size: the application's keys and a language entry.
struct Fixture {
    std::filesystem::path directory;
    std::filesystem::path file;

    Fixture()
    {
        char pattern[] = "/tmp/kinora-prefs-bench-XXXXXX";
        directory = mkdtemp(pattern);
        file = directory / "Preferences.plist";
        auto defaults = UserDefaults::open(file);
        for (int i = 0; i < 24; ++i)
            defaults->setObject(std::int64_t { i }, "SomePreferenceKeyNumber" + std::to_string(i));
        defaults->setObject(Dictionary { { "name", "Language_Auto" }, { "value", "" } }, "YCAppDelegateLocaleCurrentLanguage");
        defaults->setObject("Cache", "UserDefaultCacheDestination");
        if (!defaults->synchronize())
            std::abort();
    }
    ~Fixture() { std::filesystem::remove_all(directory); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_GetUnchangedFile(benchmark::State& state)
{
    auto defaults = UserDefaults::open(fixture().file);
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults->objectForKey("UserDefaultCacheDestination"));
}

void BM_GetFromDictionary(benchmark::State& state)
{
    const Dictionary values = UserDefaults::open(fixture().file)->dictionaryRepresentation();
    for (auto _ : state) {
        auto it = values.find("UserDefaultCacheDestination");
        benchmark::DoNotOptimize(it != values.end() ? it->second : Value());
    }
}

void BM_GetAfterAnotherWrite(benchmark::State& state)
{
    auto defaults = UserDefaults::open(fixture().file);
    auto other = UserDefaults::open(fixture().file);
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other->setObject(++n, "KN_OpenCount");
        if (!other->synchronize())
            state.SkipWithError("write failed");
        state.ResumeTiming();
        benchmark::DoNotOptimize(defaults->objectForKey("KN_OpenCount"));
    }
}

BENCHMARK(BM_GetUnchangedFile)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetFromDictionary)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetAfterAnotherWrite)->Unit(benchmark::kNanosecond); // one unit for all, so the ratios hold

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    kinora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* label, const std::string& measured, const std::string& baseline) {
        if (!reporter.times.contains(measured) || !reporter.times.contains(baseline))
            return;
        std::printf("%s: %.1fx\n", label, reporter.times[measured] / reporter.times[baseline]);
    };
    ratio("(a) get, file unchanged / (b) dictionary lookup", "BM_GetUnchangedFile", "BM_GetFromDictionary");
    ratio("(c) get after another write / (a) get, file unchanged", "BM_GetAfterAnotherWrite", "BM_GetUnchangedFile");
    benchmark::Shutdown();
    return 0;
}
