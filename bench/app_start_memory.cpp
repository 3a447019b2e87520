// Resident memory of the program after its start: build/ravo-viewer --virtual-camera, as a
// user starts it on the display the benchmark is given (offscreen without one), each run
// with a fresh profile folder of its own. The figure is the resident set 15 s and 30 s
// after the start; the reference is the same start with the check of which compressors
// make playable clips left out (RAVO_BENCH_NO_COMPRESSOR_CHECK), so the ratio is what
// that check leaves behind. Ours and the reference start side by side, pair by pair, so a
// busy machine slows both alike. The goal is 70 MB at both times; against the reference's
// 50 MB that is the ratio's target of 1.4.
//
//   bench_app_start_memory [pairs]
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// VmRSS of a process in MB; 0 when it is gone.
double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Run {
    std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
};

Run start(const QString& program, bool withCheck) {
    Run r;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), r.home->path());
    env.insert(QStringLiteral("USERPROFILE"), r.home->path());
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!withCheck)
        env.insert(QStringLiteral("RAVO_BENCH_NO_COMPRESSOR_CHECK"), QStringLiteral("1"));
    env.remove(QStringLiteral("RAVO_VIRTUAL_CAMERA"));
    r.process->setProcessEnvironment(env);
    r.process->setStandardOutputFile(QProcess::nullDevice());
    r.process->setStandardErrorFile(QProcess::nullDevice());
    r.process->start(program, {QStringLiteral("--virtual-camera")});
    return r;
}

void stop(Run& r) {
    if (r.process->state() == QProcess::NotRunning) return;
    ::kill(pid_t(r.process->processId()), SIGTERM);
    if (!r.process->waitForFinished(15000)) {
        r.process->kill();
        r.process->waitForFinished(5000);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void print(const char* name, const std::vector<double>& ours, const std::vector<double>& ref,
           double target) {
    std::vector<double> ratio;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratio.push_back(ref[i] > 0 ? ours[i] / ref[i] : 0);
    std::vector<double> r = ratio;
    std::sort(r.begin(), r.end());
    if (r.empty()) return;
    std::printf(
        "%s  ours %.1f MB  vs the start without the compressor check  %.1f MB  ratio %.2f "
        "(target <= %.3g)   [ratio min/median/max %.2f/%.2f/%.2f over %zu pairs]\n",
        name, median(ours), median(ref), median(r), target, r.front(), median(r), r.back(),
        r.size());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ravo-viewer"));
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "%s not found\n", qPrintable(program));
        return 1;
    }
    const int at[] = {15, 30};
    std::vector<double> ours[2], ref[2];
    for (int i = 0; i < pairs; ++i) {
        Run a = start(program, true);
        Run b = start(program, false);
        if (!a.process->waitForStarted(10000) || !b.process->waitForStarted(10000)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 2; ++k) {
            std::this_thread::sleep_until(t0 + std::chrono::seconds(at[k]));
            const double o = residentMb(a.process->processId());
            const double r = residentMb(b.process->processId());
            if (o <= 0 || r <= 0) {
                std::fprintf(stderr, "the program ended before %d s\n", at[k]);
                return 1;
            }
            ours[k].push_back(o);
            ref[k].push_back(r);
            std::printf("(pair %d, %2d s: %.1f MB, without the check %.1f MB)\n", i + 1, at[k], o,
                        r);
            std::fflush(stdout);
        }
        stop(a);
        stop(b);
    }
    std::printf("\n%d pairs; the goal for ours alone is 70 MB at both times\n", pairs);
    print("start-resident-memory-15s", ours[0], ref[0], 1.4);
    print("start-resident-memory-30s", ours[1], ref[1], 1.4);
    return 0;
}
