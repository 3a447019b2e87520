// Keys of the main window held down: the keyboard's auto-repeat never makes a menu
// short-cut or a key that opened a message box act a second time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "devices/HeadController.h"
#include "platform/bridge/SimHeadModel.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/HeldKeys.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::test::holdKey;
using ravo::test::key;
using ravo::test::keyClock;
using ravo::test::Repeats;
using ravo::test::waitFor;

class HeldKeyTest : public ravo::test::WindowTest {};

// Ctrl+S held with Auto Save on saves the still once, not once per repeat, however the
// window system marks the repeats; the head, in remote mode, takes no snapshot from the S.
TEST_F(HeldKeyTest, HeldSaveShortCutSavesThePictureOnce) {
    connectCamera();
    MainForm->show();
    MainForm->AutoSaveClick();
    ASSERT_TRUE(Globals.AutoSaveEnabled);
    const QDir jpg(ravo::stills::ui::listFolder(CaptureJpg));
    ASSERT_TRUE(jpg.mkpath(QStringLiteral(".")));
    auto stills = [&] { return jpg.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(); };
    holdKey(Qt::Key_Space);
    ASSERT_EQ(stills(), 1);
    ASSERT_TRUE(MainForm->SaveFile->isEnabled());

    std::vector<TMainForm::QZ32HotKey> sent;
    MainForm->Head().HotKeyHook = [&](TMainForm::QZ32HotKey k, bool) { sent.push_back(k); };
    setGlobal(Globals.QZ32RemoteMode, true);
    qsizetype saved = stills();
    for (const Repeats repeats : {Repeats::FirstMarked, Repeats::AllMarked, Repeats::NoneMarked}) {
        SCOPED_TRACE(ravo::test::repeatsName(repeats));
        holdKey(Qt::Key_S, Qt::ControlModifier, repeats);
        EXPECT_EQ(stills(), ++saved);
        EXPECT_TRUE(sent.empty());
    }
    // Two presses are two saves.
    key(QEvent::KeyPress, Qt::Key_S, false, Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_S, false, Qt::ControlModifier);
    key(QEvent::KeyPress, Qt::Key_S, false, Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_S, false, Qt::ControlModifier);
    EXPECT_EQ(stills(), saved + 2);
}

// F12 held: the device information is shown once. Its message box took the press's
// release; the repeats that reach the window after the box was closed show nothing more.
TEST_F(HeldKeyTest, HeldF12ShowsTheDeviceInformationOnce) {
    auto head = std::make_shared<ravo::bridge::RegisterFileModel>();
    bridge->attach(0x1C, head);
    ravo::app::createWindows();
    MainForm->show();
    MainForm->Head().SetHeadKind(true, false);
    std::size_t shown = script().asked().size();
    for (const Repeats repeats : {Repeats::FirstMarked, Repeats::AllMarked, Repeats::NoneMarked}) {
        SCOPED_TRACE(ravo::test::repeatsName(repeats));
        holdKey(Qt::Key_F12, Qt::NoModifier, repeats);
        EXPECT_EQ(script().asked().size(), ++shown);
    }
    // A new press shows it again.
    key(QEvent::KeyPress, Qt::Key_F12);
    key(QEvent::KeyRelease, Qt::Key_F12);
    EXPECT_EQ(script().asked().size(), ++shown);
}

// Space held while the edited still is modified: the save question comes up with the key
// still down. The keyboard's auto-repeat then reaches the question's focused OK button;
// it must not answer the question, which stays for the user. The question took the key's
// release, so the next press of Space acts again.
TEST_F(HeldKeyTest, SpaceHeldIntoTheSaveQuestionLeavesTheAnswerToTheUser) {
    connectCamera();
    MainForm->show();
    auto editedStill = [] {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        MainForm->ViewImage_RW->setPixmap(QPixmap::fromImage(picture));
        setGlobal(Globals.ImageEditMode, true);
        MainForm->Stills().Still.filterResultShown();
    };
    script().enable(false);

    auto boxKey = [](QWidget* box, QEvent::Type type, quint64 time) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), false);
        e.setTimestamp(time);
        e.setAccepted(false);
        QApplication::sendEvent(box->windowHandle(), &e);
    };
    int questions = 0, answeredByKey = 0;
    QStringList otherWindows;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        auto* box = qobject_cast<TMessageBoxDlg*>(modal);
        if (!box) {
            otherWindows << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return;
        }
        ++questions;
        box->OKBtn->setFocus();
        box->winId();
        // Auto-repeats of the held Space, as X sends them (release and press, one time
        // stamp, not marked), then the key's release.
        for (int i = 0; i < 3; ++i) {
            boxKey(box, QEvent::KeyRelease, keyClock() += 40);
            boxKey(box, QEvent::KeyPress, keyClock());
        }
        boxKey(box, QEvent::KeyRelease, keyClock() += 40);
        if (!box->isVisible()) {
            ++answeredByKey;
            return;
        }
        box->CancelBtn->click();
    });
    answer.start();
    for (int press = 1; press <= 2; ++press) {
        editedStill();
        key(QEvent::KeyPress, Qt::Key_Space, false, Qt::NoModifier, keyClock() += 1000);
        EXPECT_EQ(questions, press);
        EXPECT_FALSE(Globals.HotKeyLatch);
        keyClock() += 1000;
    }
    answer.stop();
    EXPECT_EQ(answeredByKey, 0);
    EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.join(QLatin1Char(' ')).toStdString();
}

// V held with Auto Save off: the record dialog opens while the key is still down. The
// key's auto-repeats that reach it (as X sends them: a release and a press with one time
// stamp, the first pair marked or none) type nothing into the file name; a new press of
// the key in the dialog is the user's own and types its letter.
TEST_F(HeldKeyTest, RepeatsOfTheKeyThatOpenedADialogDoNotReachIt) {
    connectCamera();
    MainForm->show();
    ASSERT_FALSE(Globals.AutoSaveEnabled);
    script().enable(false);  // the real dialog
    for (const Repeats repeats : {Repeats::FirstMarked, Repeats::NoneMarked}) {
        SCOPED_TRACE(ravo::test::repeatsName(repeats));
        QString before, afterRepeats, afterNewPress;
        bool seen = false;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || seen) return;
            seen = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            before = name->text();
            auto send = [&](QEvent::Type type, quint64 time, bool marked) {
                QKeyEvent e(type, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"), marked);
                e.setTimestamp(time);
                QApplication::sendEvent(dialog->windowHandle(), &e);
            };
            for (int i = 0; i < 4; ++i, ravo::test::keyClock() += 40) {
                const bool marked = repeats == Repeats::FirstMarked && i == 0;
                send(QEvent::KeyRelease, ravo::test::keyClock(), marked);
                send(QEvent::KeyPress, ravo::test::keyClock(), marked);
            }
            send(QEvent::KeyRelease, ravo::test::keyClock() += 40, false);
            afterRepeats = name->text();
            send(QEvent::KeyPress, ravo::test::keyClock() += 500, false);
            send(QEvent::KeyRelease, ravo::test::keyClock() += 80, false);
            afterNewPress = name->text();
            dialog->reject();  // the user records nothing after all
        });
        user.start();
        key(QEvent::KeyPress, Qt::Key_V, false, Qt::NoModifier, ravo::test::keyClock() += 1000);
        user.stop();
        ASSERT_TRUE(seen) << "the record dialog opened";
        EXPECT_EQ(afterRepeats, before) << "no repeat typed into the name";
        EXPECT_TRUE(afterNewPress != before && afterNewPress.endsWith(u'v'))
            << "a new press types its letter";
        EXPECT_FALSE(Globals.VideoRecording);
        ASSERT_TRUE(waitFor([] { return !Globals.HotKeyLatch; }));
    }
    script().enable(true);
}

// In remote mode the Up arrow held zooms the head in until it is released. A message box
// that comes up meanwhile takes the keyboard and with it the key's release: the zoom stops
// then, and the next press of Up zooms again.
TEST_F(HeldKeyTest, ZoomHeldWhenAMessageComesUpStopsWithTheRelease) {
    ravo::app::createWindows();
    MainForm->show();
    std::vector<std::pair<TMainForm::QZ32HotKey, bool>> sent;
    MainForm->Head().HotKeyHook = [&](TMainForm::QZ32HotKey k, bool pressed) {
        sent.emplace_back(k, pressed);
    };
    setGlobal(Globals.QZ32RemoteMode, true);
    script().enable(false);

    key(QEvent::KeyPress, Qt::Key_Up);
    ASSERT_EQ(sent.size(), 1u);
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box) return;
        box->winId();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        release.setTimestamp(keyClock() += 100);
        QApplication::sendEvent(box->windowHandle(), &release);
        box->OKBtn->click();
    });
    answer.start();
    TMessageBoxDlg::ShowMessageDlg(QStringLiteral("A message"), QStringLiteral("Attention"),
                                   MsgBoxOK, MsgIconAttention);
    answer.stop();
    const std::vector<std::pair<TMainForm::QZ32HotKey, bool>> zoom{
        {TMainForm::QZ32HotKey::ZoomIn, true}, {TMainForm::QZ32HotKey::ZoomIn, false}};
    EXPECT_EQ(sent, zoom);
    EXPECT_FALSE(Globals.HotKeyLatch);

    sent.clear();
    holdKey(Qt::Key_Up);
    EXPECT_EQ(sent, zoom);
}

}  // namespace
