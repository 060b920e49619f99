// The largest configuration the compiler takes: 1400 translate rows and 247
// routing rows, broadcast enabled. Measures the compile alone and the compile
// plus writing the six bank files.

#include "configurator/compiler/Compiler.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The paths point into dir, which is removed with the object, so they hold only while it lives.
struct LargestConfiguration {
    QTemporaryDir dir;
    QString parGen, var, routing, bin;

    LargestConfiguration() {
        const QDir d(dir.path());
        parGen = d.filePath("ParGen.xml");
        var = d.filePath("var.xml");
        routing = d.filePath("Routing.xml");
        bin = d.filePath("bin");
        QDir().mkpath(bin);

        project::ParGen p;
        // Gives every element a value first, so the two specific values set afterwards are the
        // ones that stay.
        for (const QString& name : project::parGenElementNames())
            p.set(name, QStringLiteral("1"));
        p.set(QLatin1String(project::pargen::kTimeOut), "1000");
        p.set(QLatin1String(project::pargen::kPort), "502");
        project::writeParGen(parGen, p);

        std::vector<project::TableRow> varRows;
        // Starts lie 10 apart, and i / 256 and i % 256 spread the row number over two address
        // bytes: row 1399 gets 10.0.5.119.
        for (int i = 0; i < 1400; ++i) {
            varRows.push_back({QString::number(1 + i % 4), QString::number(i * 10), "10", "0",
                               QString::number(i / 256), QString::number(i % 256), QString::number(i), "10",
                               QStringLiteral("row %1").arg(i)});
        }
        project::writeTable(var, project::varFormat(), varRows);

        std::vector<project::TableRow> routingRows;
        // Rows 0, 10, ... 240 get address 0, 25 in all; the others get 1 + i, so the last row ends
        // at 247.
        for (int i = 0; i < 247; ++i) {
            // Every tenth row is a broadcast row.
            routingRows.push_back({QString::number(i % 10 == 0 ? 0 : 1 + i), "10", "1", "0",
                                   QString::number(i), QString::number(i), i % 7 == 0 ? "Y" : "N", "100",
                                   i % 2 ? "Y" : "N", "N", QStringLiteral("slave %1").arg(i)});
        }
        project::writeTable(routing, project::routingFormat(), routingRows);
    }
};

// Built on the first call and shared by both benchmarks, which call this before their timed loops
// so that writing the project is not measured.
LargestConfiguration& configuration() {
    static LargestConfiguration config;
    return config;
}

void BM_CompileLargest(benchmark::State& state) {
    LargestConfiguration& c = configuration();
    for (auto _ : state) {
        // A new compiler for each iteration, so no state carries over; creating and destroying it
        // is part of the measured time.
        auto compiler = std::make_unique<compiler::ConfigurationCompiler>(
            compiler::ProjectPaths{c.parGen, c.var, c.routing});
        compiler->compileConfiguration();
        benchmark::DoNotOptimize(compiler->image(compiler::BankImage::K).size());
    }
}
BENCHMARK(BM_CompileLargest)->Unit(benchmark::kMillisecond);

void BM_CompileAndSaveLargest(benchmark::State& state) {
    LargestConfiguration& c = configuration();
    for (auto _ : state)
        compiler::compileAndSave(c.parGen, c.var, c.routing, c.bin);
    // Read once after the loop, outside the timing. A missing file has size 0 here, so a zero
    // counter means that no K image was written.
    state.counters["bank_k_bytes"] =
        static_cast<double>(QFileInfo(QDir(c.bin).filePath("bank_k.bin")).size());
}
BENCHMARK(BM_CompileAndSaveLargest)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
