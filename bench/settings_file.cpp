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

#include "bench/support/GbSummary.h"
#include "common/core/DefaultData.h"
#include "core/AtomicFile.h"
#include "platform/profile/ProfileFile.h"

namespace {

using ravo::profile::ProfileFile;
using Store = ravo::settings::SettingsStoreOver<ProfileFile>;

QString path;
// The file is far over a profile file's usual limit on purpose: the limit is raised to it.
qint64 fileLimit = 0;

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
        ProfileFile file(path, ProfileFile::Mode::Batch, fileLimit);
        Store ini(file);
        if (!ravo::settings::writeAllSettings(ini, d, ListPath))
            state.SkipWithError("write failed");
    }
}

void BM_StartupReadsSettings(benchmark::State& state) {
    for (auto _ : state) {
        DefaultData d;
        ProfileFile file(path, ProfileFile::Mode::Batch, fileLimit);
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
        ProfileFile file(path, ProfileFile::Mode::Direct,
                         fileLimit);  // every key a read and a replace of the whole file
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

BENCHMARK(BM_ReadAndReplaceOnce)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_CaptureWritesSettings)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_StartupReadsSettings)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_PerKeyRewrite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* mb = std::getenv("RAVO_BENCH_SETTINGS_MB");
    const int megabytes = mb ? std::atoi(mb) : 100;
    QTemporaryDir dir;
    path = dir.filePath(QStringLiteral("UserSysInfo.ini"));
    ravo::settings::setUserDataPaths(dir.path());
    makeFile(megabytes);
    fileLimit = (qint64(megabytes) + 1) << 20;
    ravo::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto* reference = reporter.find("BM_ReadAndReplaceOnce");
    const auto* write = reporter.find("BM_CaptureWritesSettings");
    const auto* perKey = reporter.find("BM_PerKeyRewrite");
    if (reference && write && perKey) {
        std::printf("\nsettings file of %d MB:\n", megabytes);
        const char* once = "one read and one durable replace";
        reporter.print("SettingsCaptureWrite", "BM_CaptureWritesSettings", once,
                       "BM_ReadAndReplaceOnce", 0);
        reporter.print("SettingsStartupRead", "BM_StartupReadsSettings", once,
                       "BM_ReadAndReplaceOnce", 0);
        reporter.print("SettingsPerKeyRewrite", "BM_PerKeyRewrite", once, "BM_ReadAndReplaceOnce",
                       0);
        std::printf("  (the per-key rewrite took %.1f times the capture write)\n",
                    write->realMs > 0 ? perKey->realMs / write->realMs : 0.0);
    }
    return 0;
}
