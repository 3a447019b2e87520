// A folder where the scale file belongs: the whole run is driven as the program runs it, its
// messages answered, and `quit` sent through the virtual camera's control pipe once the main
// window is up. The file can neither be read nor replaced by the built-in scales; the user
// hears of it in one message that says both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/media/VirtualCamera.h"
#include "platform/vcl/ScriptedAnswers.h"

namespace {

TEST(StartupScaleFolderTest, AFolderInPlaceOfTheScaleFileIsToldOnce) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("USERPROFILE", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    const QString scale = home.filePath("Microscope/RAVO/DATA/ScaleData_Temp.txt");
    ASSERT_TRUE(QDir().mkpath(scale));
    auto& answers = ravo::vcl::ScriptedAnswers::instance();
    answers.reset();
    answers.enable(true);  // every message answered with OK, and noted
    const QString pipe = home.filePath("control");

    bool quitSent = false, timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(9);
    });
    watchdog.start(120000);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (quitSent || !MainForm || !MainForm->isVisible()) return;
        QFile f(pipe);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        f.write("quit\n");
        quitSent = true;
    });
    poll.start();

    const int status = ravo::app::runProgram(
        {QStringLiteral("ravo-viewer"), QStringLiteral("--virtual-camera-control=") + pipe});

    poll.stop();
    watchdog.stop();
    const QStringList told = answers.askedTexts();
    answers.reset();
    answers.enable(false);
    ravo::media::VirtualCamera::unplugAll();
    ravo::bridge::setBridgeLibrary(nullptr);
    qunsetenv("RAVO_VIRTUAL_CAMERA");
    ravo::app::applyCommandLine({QStringLiteral("ravo-viewer")});

    EXPECT_TRUE(quitSent);
    EXPECT_FALSE(timedOut) << "the program did not end after the close";
    EXPECT_EQ(status, 0);
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    // The one message names the file, says it cannot be read and that it is left as it is.
    const QString where = QDir::toNativeSeparators(scale);
    EXPECT_TRUE(told[0].contains("cannot be read")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("left as it is")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(where)) << told[0].toStdString();
    EXPECT_TRUE(QFileInfo(scale).isDir()) << "the folder was left as it was";
}

}  // namespace
