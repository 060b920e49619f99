// Decode and compare of the largest configuration (1400 translate rows, 247 routing
// rows): decoding its A and K images, and what `lumaro-config compare` does against
// a device's image (the project compiled in memory and decoded, the image decoded,
// the two compared).

#include "configurator/compiler/ConfigurationComparison.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "tests/compiler/RandomConfiguration.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Largest {
    QTemporaryDir dir;
    QByteArray a, k;

    Largest() {
        compiler_test::RandomConfiguration::make(1, 1400, 247, true).write(dir.path());
        compiler::ConfigurationCompiler c(compiler::ProjectPaths{
            dir.filePath("ParGen.xml"), dir.filePath("var.xml"), dir.filePath("Routing.xml")});
        c.compileConfiguration();
        a = c.image(compiler::BankImage::A);
        k = c.image(compiler::BankImage::K);
    }
};

Largest& largest() {
    static Largest l;
    return l;
}

std::span<const std::uint8_t> bytes(const QByteArray& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

void BM_DecodeA(benchmark::State& state) {
    const QByteArray& image = largest().a;
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler::decodeImage(bytes(image)));
    state.SetLabel(std::to_string(image.size()) + " bytes");
}

void BM_DecodeK(benchmark::State& state) {
    const QByteArray& image = largest().k;
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler::decodeImage(bytes(image)));
    state.SetLabel(std::to_string(image.size()) + " bytes");
}

// The comparison alone, of two decoded configurations that differ in one row.
void BM_CompareDecoded(benchmark::State& state) {
    const compiler::DecodedConfiguration left = compiler::decodeImage(bytes(largest().k));
    compiler::DecodedConfiguration right = left;
    right.var[700][1] = QStringLiteral("1");
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler::compareConfigurations(left, right));
}

// What compare does against an image file: compile the project in memory, decode both, compare.
void BM_CompareProjectWithImage(benchmark::State& state) {
    const QString dir = largest().dir.path();
    for (auto _ : state) {
        const compiler::DecodedConfiguration device = compiler::decodeImage(bytes(largest().k));
        const compiler::DecodedConfiguration project = compiler::compileAndDecode(dir, device.kind);
        benchmark::DoNotOptimize(compiler::compareConfigurations(project, device));
    }
}

} // namespace

BENCHMARK(BM_DecodeA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareProjectWithImage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
