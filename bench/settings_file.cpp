// The settings file at its worst size: a "UserSysInfo.ini" grown to 100 MB (set
// RAVO_BENCH_SETTINGS_MB for another size) read at start-up and written at each capture,
// through the program's own sequences (every key read, every key written and committed
// once), against the least any rewrite costs: one read of the file and one durable
// replace of the same bytes. The per-key rewrite the program did before (every key a read
// and a replace of the whole file) is measured too, for the ratio it saved.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/core/DefaultData.h"
#include "core/AtomicFile.h"
#include "platform/profile/ProfileFile.h"

namespace {

using ravo::profile::ProfileFile;
using Store = ravo::settings::SettingsStoreOver<ProfileFile>;

QString path;
double writeMs = 0, readMs = 0, perKeyMs = 0, referenceMs = 0;

void makeFile(int megabytes) {
    QString text = QStringLiteral("[Initial]\r\nDefData.Init=1\r\n[Notes]\r\n");
    const QString line = QStringLiteral("Note%1=Lorem ipsum dolor sit amet, consectetur\r\n");
    QStringEncoder enc(QStringEncoder::Utf16LE);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(QByteArray(enc(text)));
    for (int i = 0; bytes.size() < qsizetype(megabytes) * 1024 * 1024; ++i)
        bytes.append(QByteArray(enc(line.arg(i))));
    ravo::files::replaceFile(path, bytes);
}

DefaultData sample() {
    DefaultData d;
    ravo::settings::setFirstRunValues(d, QStringLiteral("/home/user"));
    d.TodayDate = "2026-12-12";
    return d;
}

void BM_CaptureWritesSettings(benchmark::State& state) {
    DefaultData d = sample();
    for (auto _ : state) {
        ++d.JpgNumber;
        ProfileFile file(path, ProfileFile::Mode::Batch);
        Store ini(file);
        if (!ravo::settings::writeAllSettings(ini, d, ListPath))
            state.SkipWithError("write failed");
    }
}

void BM_StartupReadsSettings(benchmark::State& state) {
    for (auto _ : state) {
        DefaultData d;
        ProfileFile file(path, ProfileFile::Mode::Batch);
        Store ini(file);
        ravo::settings::readSettingsKeys(ini, d);
        ravo::settings::readPhotoNumbers(ini, d);
        benchmark::DoNotOptimize(d.JpgNumber);
    }
}

void BM_PerKeyRewrite(benchmark::State& state) {
    DefaultData d = sample();
    for (auto _ : state) {
        ++d.JpgNumber;
        ProfileFile file(path);  // every key a read and a replace of the whole file
        Store ini(file);
        ravo::settings::writeAllSettings(ini, d, ListPath);
    }
}

void BM_ReadAndReplaceOnce(benchmark::State& state) {
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        f.close();
        ravo::files::replaceFile(path, bytes);
    }
}

BENCHMARK(BM_ReadAndReplaceOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CaptureWritesSettings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartupReadsSettings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerKeyRewrite)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ms = r.GetAdjustedRealTime();
            const std::string name = r.benchmark_name();
            if (name.rfind("BM_CaptureWritesSettings", 0) == 0)
                writeMs = ms;
            else if (name.rfind("BM_StartupReadsSettings", 0) == 0)
                readMs = ms;
            else if (name.rfind("BM_PerKeyRewrite", 0) == 0)
                perKeyMs = ms;
            else if (name.rfind("BM_ReadAndReplaceOnce", 0) == 0)
                referenceMs = ms;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* mb = std::getenv("RAVO_BENCH_SETTINGS_MB");
    const int megabytes = mb ? std::atoi(mb) : 100;
    QTemporaryDir dir;
    path = dir.filePath(QStringLiteral("UserSysInfo.ini"));
    ravo::settings::setUserDataPaths(dir.path());
    makeFile(megabytes);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (referenceMs > 0) {
        std::printf(
            "\nsettings file of %d MB, against one read and one durable replace (%.0f ms):\n",
            megabytes, referenceMs);
        std::printf("  capture write %.0f ms, ratio %.2f\n", writeMs, writeMs / referenceMs);
        std::printf("  start-up read %.0f ms, ratio %.2f\n", readMs, readMs / referenceMs);
        std::printf("  the per-key rewrite %.0f ms, ratio %.2f (%.1f times the capture write)\n",
                    perKeyMs, perKeyMs / referenceMs, writeMs > 0 ? perKeyMs / writeMs : 0.0);
    }
    return 0;
}
