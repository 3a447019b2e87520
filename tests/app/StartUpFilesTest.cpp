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

#include "measure/core/RulerScaleFile.h"
#include "platform/profile/ProfileFile.h"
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
    QString log;           // standard error: the background log
    bool crashed = false;  // ended by a signal it did not handle (SIGBUS, SIGSEGV...)
    // The most memory the program held up to the point the test waited for, in KiB.
    qint64 peakKb = -1;
};

// The peak resident memory of a running process, in KiB (-1 when unknown).
qint64 peakMemoryKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the program with `profile` as the user's profile folder and waits until `ready`
// holds for its log (with no `ready`: until its control pipe is there). Then the program is
// asked to end as a desktop session asks it (SIGTERM, handled as closing the main window,
// also while a start-up message is open) and the end is waited for. `wrapper` (a program and
// its arguments) runs the program when given.
ProgramRun runProgram(const QString& profile, const QString& pipe,
                      const std::function<bool(const QString&)>& ready = {},
                      QStringList wrapper = {},
                      const std::function<void(QProcessEnvironment&)>& adjustEnv = {}) {
    ProgramRun r;
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USERPROFILE"), profile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("RAVO_LOG_STDERR"), QStringLiteral("1"));
    if (adjustEnv) adjustEnv(env);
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
        r.peakKb = peakMemoryKb(viewer.processId());
        // The wrapper hands its process over to the program (exec), so the signal reaches it.
        ::kill(pid_t(viewer.processId()), SIGTERM);
        r.ended = viewer.waitForFinished(kProgramStepMs);
    }
    if (!r.ended) {
        viewer.kill();
        viewer.waitForFinished();
    }
    r.exitCode = viewer.exitCode();
    r.crashed = r.ended && viewer.exitStatus() == QProcess::CrashExit;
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
// goes on as for a scale file that cannot be read. Neither is a file of the program's: the
// pipe stays a pipe, a link to a device stays a link, and the device stays a device.
TEST_P(ScaleFileInPlaceTest, TheProgramComesUpAndLeavesItAsItIs) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("Microscope/RAVO/DATA"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString scale = data + QStringLiteral("/ScaleData_Temp.txt");
    ASSERT_TRUE(makeInPlace(scale, GetParam().kind));

    const ProgramRun r = runProgram(home.path(), home.filePath(QStringLiteral("control")),
                                    logHas("ScaleFile cannot read"));
    ASSERT_TRUE(r.ready) << "the start did not go on past the scale file\n" << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.log.contains(QStringLiteral("not a regular file"))) << logOf(r);
    struct stat zero {};
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    EXPECT_TRUE(S_ISCHR(zero.st_mode)) << "the device was replaced";
    if (GetParam().kind == Kind::LinkToZero)
        EXPECT_EQ(QFileInfo(scale).symLinkTarget(), QStringLiteral("/dev/zero"));
    else
        EXPECT_TRUE(isNamedPipe(scale)) << "the pipe was replaced";
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("ScaleData_Temp.txt")})
        << "something was left beside it";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaleFileInPlaceTest,
                         ::testing::Values(Case{"NamedPipe", Kind::Fifo},
                                           Case{"LinkToDevZero", Kind::LinkToZero}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Start-up files by kind ----

// The files the program reads and writes at start, each put there in a form that is not
// the program's to replace: closed to the user (left by a run as another user), a link to
// a file elsewhere, a link to nothing, a sparse file of gigabytes.
enum class StartFile { Settings, Scale };
enum class Form { UnreadableToTheUser, LinkToAFileElsewhere, LinkToNothing, HugeSparse };

struct StartFileCase {
    const char* name;
    StartFile file;
    Form form;
};
void PrintTo(const StartFileCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr qint64 kHugeFileBytes = qint64(2) << 30;
// Far below the huge file: what the program holds when it has not read it whole.
constexpr qint64 kMemoryBoundKb = 512 * 1024;

bool sameFileInfo(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
           a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class StartFileKindTest : public ::testing::TestWithParam<StartFileCase> {};

TEST_P(StartFileKindTest, IsLeftOrWrittenThroughAndTheStartGoesOn) {
    const StartFileCase& c = GetParam();
    QTemporaryDir home, elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    const QString folder = home.filePath(QStringLiteral("Microscope/RAVO"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/DATA")));
    const bool settings = c.file == StartFile::Settings;
    const QString path = folder + (settings ? QStringLiteral("/UserSysInfo.ini")
                                            : QStringLiteral("/DATA/ScaleData_Temp.txt"));
    const QByteArray p = QFile::encodeName(path);
    const QByteArray own = settings ? QByteArray("[Initial]\r\nDefData.Init=1\r\n")
                                    : QByteArray("the user's own scales\r\n");
    const QString target = elsewhere.filePath(QStringLiteral("kept-elsewhere.txt"));
    QStringList wrapper;
    std::function<bool(const QString&)> ready;
    auto writeFile = [](const QString& at, const QByteArray& bytes) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };

    switch (c.form) {
        case Form::UnreadableToTheUser:
            ASSERT_TRUE(writeFile(path, own));
            if (geteuid() == 0) {
                // Root reads any file: the program runs as "nobody" in a home of its own,
                // and the file is root's with mode 0600, as a start under sudo leaves it.
                const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
                if (setpriv.isEmpty()) GTEST_SKIP() << "no setpriv to run as another user";
                QProcess chown;
                chown.start(QStringLiteral("chown"),
                            {QStringLiteral("-R"), QStringLiteral("65534:65534"), home.path()});
                ASSERT_TRUE(chown.waitForFinished() && chown.exitCode() == 0);
                ASSERT_EQ(::chown(p.constData(), 0, 0), 0);
                ASSERT_EQ(::chmod(p.constData(), 0600), 0);
                wrapper = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
            } else {
                ASSERT_EQ(::chmod(p.constData(), 0), 0);
            }
            ready = logHas(settings ? "SysInfoUserSet cannot read" : "ScaleFile cannot read");
            break;
        case Form::LinkToAFileElsewhere:
            // The settings there are written whole; the empty scale file is rebuilt.
            ASSERT_TRUE(writeFile(target, settings ? own : QByteArray()));
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), p.constData()), 0);
            if (!settings) ready = logHas("Lines Count error");
            break;
        case Form::LinkToNothing:
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), p.constData()), 0);
            ready = logHas(settings ? "SysInfoUserSet failed" : "Exception Error at SaveScaleFile");
            break;
        case Form::HugeSparse: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(kHugeFileBytes));
            ready = logHas(settings ? "SysInfoUserSet oversized file" : "Lines Count error");
            break;
        }
    }
    struct stat before {};
    ASSERT_EQ(::lstat(p.constData(), &before), 0);

    const ProgramRun r = runProgram(
        home.path(), elsewhere.filePath(QStringLiteral("control")), ready, wrapper,
        [&](QProcessEnvironment& env) { env.insert(QStringLiteral("HOME"), home.path()); });
    ASSERT_TRUE(r.ready) << "the start did not go on\n" << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_EQ(r.exitCode, 0) << logOf(r);

    struct stat after {};
    ASSERT_EQ(::lstat(p.constData(), &after), 0);
    const QStringList beside =
        QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    switch (c.form) {
        case Form::UnreadableToTheUser: {
            // Untouched, and no copy of it either.
            EXPECT_TRUE(sameFileInfo(before, after));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), own);
            for (const QString& name : beside)
                EXPECT_FALSE(name.contains(QFileInfo(path).fileName() + QLatin1Char('.')))
                    << name.toStdString();
            break;
        }
        case Form::LinkToAFileElsewhere: {
            EXPECT_TRUE(S_ISLNK(after.st_mode)) << "the link became a copy";
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
            if (settings) {
                const ravo::profile::ProfileFile written(target);
                EXPECT_EQ(written.state(), ravo::profile::ProfileFile::State::Whole);
                EXPECT_EQ(written.readString(QStringLiteral("User"), QStringLiteral("DefData.User"),
                                             QString()),
                          home.path());
            } else {
                QStringList lines;
                EXPECT_TRUE(ravo::ruler::readScaleFile(target, lines));
                EXPECT_EQ(lines.size(), ravo::ruler::kMinimumLines)
                    << "the built-in scales went elsewhere";
            }
            // Nothing was left beside the target or the link.
            EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QFileInfo(target).fileName()});
            break;
        }
        case Form::LinkToNothing:
            EXPECT_TRUE(S_ISLNK(after.st_mode)) << "the link was replaced";
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_TRUE(r.log.contains(QStringLiteral("leads nowhere"))) << logOf(r);
            break;
        case Form::HugeSparse:
            EXPECT_GT(r.peakKb, 0);
            EXPECT_LT(r.peakKb, kMemoryBoundKb) << "the huge file was read whole";
            // The huge file is kept beside, whole, and a sound file took its place.
            EXPECT_TRUE(QFileInfo(path).isFile());
            EXPECT_LT(QFileInfo(path).size(), qint64(1) << 20);
            EXPECT_EQ(QFileInfo(path + QStringLiteral(".damaged")).size(), kHugeFileBytes);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StartFileKindTest,
    ::testing::Values(
        StartFileCase{"SettingsUnreadable", StartFile::Settings, Form::UnreadableToTheUser},
        StartFileCase{"SettingsLinked", StartFile::Settings, Form::LinkToAFileElsewhere},
        StartFileCase{"SettingsLinkToNothing", StartFile::Settings, Form::LinkToNothing},
        StartFileCase{"SettingsHugeSparse", StartFile::Settings, Form::HugeSparse},
        StartFileCase{"ScaleUnreadable", StartFile::Scale, Form::UnreadableToTheUser},
        StartFileCase{"ScaleLinked", StartFile::Scale, Form::LinkToAFileElsewhere},
        StartFileCase{"ScaleLinkToNothing", StartFile::Scale, Form::LinkToNothing},
        StartFileCase{"ScaleHugeSparse", StartFile::Scale, Form::HugeSparse}),
    [](const auto& info) { return std::string(info.param.name); });

// A home on a full disk and no run-time folder named by the session (su, ssh, cron): the
// media libraries' run-time code must not be mapped from a file under the home, where the
// first write into it ends the program. The program runs in a mount namespace of its own
// where the home is a small file system filled to the last byte; its profile folder lies
// elsewhere, so that the start goes on to a recording, whose pictures pass the converters.
TEST(FullHomeTest, TheProgramRecordsWithoutARunTimeFolder) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "no unshare";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString profile = root.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(profile));
    const char* fill =
        "mount -t tmpfs -o size=2m none \"$0\" && "
        "(dd if=/dev/zero of=\"$0/fill\" bs=64k 2>/dev/null; true) && exec \"$@\"";
    QProcess probe;
    probe.start(unshare, {"-rm", "sh", "-c", fill, home, "true"});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        GTEST_SKIP() << "no small file system can be mounted here: "
                     << probe.readAllStandardError().toStdString();

    {
        // Recordings saved without a dialog.
        const QString data = profile + QStringLiteral("/Microscope/RAVO");
        ASSERT_TRUE(QDir().mkpath(data));
        QFile f(data + QStringLiteral("/UserSysInfo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[Initial]\r\nDefData.Init=1\r\n[Language]\r\nDefData.Language=English\r\n"
            "[Setting]\r\nDefData.AutoSave=1\r\n");
    }
    const QString pipe = root.filePath(QStringLiteral("control"));
    const QDir video(profile + QStringLiteral("/Microscope/RAVO/DATA/Video"));
    bool asked = false;
    auto recording = [&](const QString&) {
        if (!isNamedPipe(pipe)) return false;
        if (!asked) {
            QFile control(pipe);
            asked = control.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                    control.write("connect\nrecord\n") > 0;
        }
        const QFileInfoList avi = video.entryInfoList({QStringLiteral("*.avi")}, QDir::Files);
        return !avi.isEmpty() && avi.front().size() > 1000000;
    };
    const ProgramRun r =
        runProgram(profile, pipe, recording, {unshare, "-rm", "sh", "-c", fill, home},
                   [&](QProcessEnvironment& env) {
                       env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
                       env.insert(QStringLiteral("HOME"), home);
                   });
    ASSERT_TRUE(r.ready) << "the program did not come up and record\n" << logOf(r);
    EXPECT_TRUE(r.ended) << logOf(r);
    EXPECT_FALSE(r.crashed) << logOf(r);
    EXPECT_EQ(r.exitCode, 0) << logOf(r);
}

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
