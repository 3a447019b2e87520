// The program itself started on the files and folders a user's profile can hold in place
// of its own: a scale file that is no regular file, a profile folder that does not exist
// yet, a read-only one. Each start goes on, says what it has to say, and writes what it
// can. The background log (on standard error) shows what the program met.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>

#include "tests/support/Wait.h"

namespace {

using ravo::test::isNamedPipe;
using ravo::test::waitFor;

// Bounds a start that does not come up or a quit that does not end the program; a sound
// program is far quicker. A sanitized build on a busy machine takes a while.
constexpr int kProgramStepMs = 60000;

struct ProgramRun {
    bool ready = false;  // the program reached the point the test waits for
    bool ended = false;  // the program ended after it was asked to
    int exitCode = -1;
    QString log;  // standard error: the background log
};

// Starts the program with `profile` as the user's profile folder and waits until `ready`
// holds for its log (with no `ready`: until its control pipe is there). Then the program is
// asked to end as a desktop session asks it (SIGTERM, handled as closing the main window,
// also while a start-up message is open) and the end is waited for. `wrapper` (a program and
// its arguments) runs the program when given.
ProgramRun runProgram(const QString& profile, const QString& pipe,
                      const std::function<bool(const QString&)>& ready = {},
                      QStringList wrapper = {}) {
    ProgramRun r;
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USERPROFILE"), profile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("RAVO_LOG_STDERR"), QStringLiteral("1"));
    viewer.setProcessEnvironment(env);
    const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer");
    QStringList args{QStringLiteral("--virtual-camera-control=") + pipe};
    if (wrapper.isEmpty()) {
        viewer.start(binary, args);
    } else {
        const QString first = wrapper.takeFirst();
        viewer.start(first, wrapper + QStringList{binary} + args);
    }
    if (!viewer.waitForStarted()) return r;
    r.ready = waitFor(
        [&] {
            r.log += QString::fromLocal8Bit(viewer.readAllStandardError());
            if (ready) return ready(r.log);
            return isNamedPipe(pipe);
        },
        kProgramStepMs);
    if (r.ready) {
        // The wrapper hands its process over to the program (exec), so the signal reaches it.
        ::kill(pid_t(viewer.processId()), SIGTERM);
        r.ended = viewer.waitForFinished(kProgramStepMs);
    }
    if (!r.ended) {
        viewer.kill();
        viewer.waitForFinished();
    }
    r.exitCode = viewer.exitCode();
    r.log += QString::fromLocal8Bit(viewer.readAllStandardError());
    return r;
}

std::function<bool(const QString&)> logHas(const char* text) {
    return [text](const QString& log) { return log.contains(QLatin1String(text)); };
}

enum class Kind { Fifo, LinkToZero };

struct Case {
    const char* name;
    Kind kind;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Puts something that is no regular file at `path`.
bool makeInPlace(const QString& path, Kind kind) {
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
        case Kind::Fifo:
            return ::mkfifo(p.constData(), 0600) == 0;
        case Kind::LinkToZero:
            return ::symlink("/dev/zero", p.constData()) == 0;
    }
    return false;
}

std::string logOf(const ProgramRun& r) {
    return r.log.toStdString();
}

// ---- The scale file ----

class ScaleFileInPlaceTest : public ::testing::TestWithParam<Case> {};

// A pipe would be waited on for ever and /dev/zero read until memory runs out: the start
// goes on as for a damaged scale file, whose built-in scales take the file's place.
TEST_P(ScaleFileInPlaceTest, TheProgramComesUpAndTellsItAsADamagedFile) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("Microscope/RAVO/DATA"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString scale = data + QStringLiteral("/ScaleData_Temp.txt");
    ASSERT_TRUE(makeInPlace(scale, GetParam().kind));

    const ProgramRun r = runProgram(home.path(), home.filePath(QStringLiteral("control")),
                                    logHas("Lines Count error"));
    ASSERT_TRUE(r.ready) << "the start did not go on past the scale file\n" << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_EQ(r.exitCode, 0);
    // The built-in scales were saved in its place.
    const QFileInfo written(scale);
    EXPECT_TRUE(written.isFile() && !written.isSymLink());
    EXPECT_GT(written.size(), 0);
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaleFileInPlaceTest,
                         ::testing::Values(Case{"NamedPipe", Kind::Fifo},
                                           Case{"LinkToDevZero", Kind::LinkToZero}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The profile folder ----

// A profile folder named before it exists: the whole tree is made with it, nothing is told,
// and the settings are written.
TEST(ProfileFolderTest, AProfileFolderThatDoesNotExistYetIsMadeWithTheTree) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString profile = root.filePath(QStringLiteral("new/profile"));
    const ProgramRun r = runProgram(profile, root.filePath(QStringLiteral("control")));
    ASSERT_TRUE(r.ready) << "a start-up message held the start\n" << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.log.contains(QStringLiteral("CreateUserFolder"))) << logOf(r);
    for (const char* folder :
         {"DATA/Image/Bmp", "DATA/Image/Jpg", "DATA/Video", "DATA/Image/Cover"})
        EXPECT_TRUE(QFileInfo(profile + "/Microscope/RAVO/" + folder).isDir()) << folder;
    EXPECT_TRUE(QFileInfo(profile + "/Microscope/RAVO/UserSysInfo.ini").isFile());
}

// A profile folder on a read-only file system: the reason given is that one, the error of
// the folder that could not be made. The program runs in a mount namespace of its own where
// the profile folder is a read-only mount.
TEST(ProfileFolderTest, AReadOnlyProfileFolderIsToldWithItsOwnReason) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "no unshare";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(profile));
    QProcess probe;
    probe.start(unshare, {"-rm", "sh", "-c", "mount -t tmpfs -o ro none \"$0\"", profile});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        GTEST_SKIP() << "no read-only mount can be made here: "
                     << probe.readAllStandardError().toStdString();

    const ProgramRun r = runProgram(
        profile, root.filePath(QStringLiteral("control")), logHas("CreateUserFolder"),
        {unshare, "-rm", "sh", "-c", "mount -t tmpfs -o ro none \"$0\" && exec \"$@\"", profile});
    ASSERT_TRUE(r.ready) << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_EQ(r.exitCode, 0);
    const QString line = QStringLiteral("CreateUserFolder failed: ") + profile +
                         QStringLiteral("/Microscope/: ") +
                         QString::fromLocal8Bit(std::strerror(EROFS));
    EXPECT_TRUE(r.log.contains(line)) << logOf(r);
}

}  // namespace
