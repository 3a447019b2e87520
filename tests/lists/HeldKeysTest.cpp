// Keys held down on the still's commands: a menu short-cut acts once per press, however
// the window system marks its auto-repeat.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include "ListsTestSupport.h"
#include "stills/StillsController.h"
#include "tests/support/Wait.h"

// Qt's own entry for a key press from the window system: the short-cut override to the
// focus object, then the short-cut map (what QTest uses for its key clicks).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

using namespace lists_test;

namespace {

class HeldKeysTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(ravo::test::waitFor([this] { return form->isActiveWindow(); }));
    }
    // A press as the window system delivers it: short-cuts first, then the key itself.
    void press(int key, Qt::KeyboardModifiers mods, quint64 time, bool marked) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        if (qt_sendShortcutOverrideEvent(focus, time, key, mods, QString(), marked, 1)) return;
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), marked);
        e.setTimestamp(time);
        QApplication::sendEvent(form->windowHandle(), &e);
    }
    void release(int key, Qt::KeyboardModifiers mods, quint64 time, bool marked) {
        QKeyEvent e(QEvent::KeyRelease, key, mods, QString(), marked);
        e.setTimestamp(time);
        QApplication::sendEvent(form->windowHandle(), &e);
    }
    // The press, four repeats (a release and a press with one time stamp each; only the
    // first pair marked, as X sends them, or all marked), the release.
    void hold(int key, Qt::KeyboardModifiers mods, bool allMarked) {
        press(key, mods, clock += 1000, false);
        clock += 660;
        for (int i = 0; i < 4; ++i, clock += 40) {
            const bool marked = allMarked || i == 0;
            release(key, mods, clock, marked);
            press(key, mods, clock, marked);
        }
        release(key, mods, clock += 40, false);
    }
    quint64 clock = 1000;
};

TEST_F(HeldKeysTest, HeldSaveShortcutSavesOnePicturePerPress) {
    form->Stills().SetAutoSave(true);
    showStill();
    for (const bool allMarked : {false, true}) {
        SCOPED_TRACE(allMarked ? "all repeats marked" : "first repeat marked");
        const int before = files(1).size();
        hold(Qt::Key_S, Qt::ControlModifier, allMarked);
        EXPECT_EQ(files(1).size(), before + 1) << "one press of Ctrl+S, one picture";
    }
    // A second press of the key saves again.
    const int before = files(1).size();
    press(Qt::Key_S, Qt::ControlModifier, clock += 500, false);
    release(Qt::Key_S, Qt::ControlModifier, clock += 80, false);
    EXPECT_EQ(files(1).size(), before + 1);
}

// Return pressed on "Save File" of the File menu and held: the save dialog that opens
// gets the key's auto-repeat, which must not take the proposed name for the user.
TEST_F(HeldKeysTest, AHeldReturnDoesNotAcceptTheSaveDialog) {
    showStill();
    script().enable(false);  // a real dialog
    bool repeated = false, stayedOpen = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        if (!repeated) {
            repeated = true;
            auto send = [&](QEvent::Type type, quint64 time, bool marked) {
                QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), marked);
                e.setTimestamp(time);
                QApplication::sendEvent(dialog->windowHandle(), &e);
            };
            for (int i = 0; i < 4; ++i, clock += 40) {
                send(QEvent::KeyRelease, clock, i == 0);
                send(QEvent::KeyPress, clock, i == 0);
            }
            send(QEvent::KeyRelease, clock += 40, false);
            return;
        }
        stayedOpen = true;
        dialog->reject();  // the user changes their mind
    });
    user.start();
    EXPECT_FALSE(form->Stills().Save_ImageFile());
    user.stop();
    script().enable(true);
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(stayedOpen) << "the dialog waited for the user's choice";
    EXPECT_TRUE(files(1).isEmpty());
    EXPECT_EQ(Globals.UndoStepCount, 2);
}

// Return pressed on "Delete File" of the list's pop-up menu and held: the question that
// follows gets the key's auto-repeat, which must not answer it for the user.
TEST_F(HeldKeysTest, AHeldReturnDoesNotAnswerTheDeleteQuestion) {
    writeJpeg(folder(1) + "/a.jpg", 1);
    form->FileList(1);
    form->ListImageContextPopup(1, 1);
    script().enable(false);  // a real box
    bool repeated = false, answered = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || answered) return;
        if (!repeated) {
            repeated = true;
            auto send = [&](QEvent::Type type, quint64 time, bool marked) {
                QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), marked);
                e.setTimestamp(time);
                QApplication::sendEvent(box->windowHandle(), &e);
            };
            for (int i = 0; i < 4; ++i, clock += 40) {
                send(QEvent::KeyRelease, clock, i == 0);
                send(QEvent::KeyPress, clock, i == 0);
            }
            send(QEvent::KeyRelease, clock += 40, false);
            return;
        }
        answered = true;
        box->CancelBtn->click();  // the user reads the question and keeps the file
    });
    user.start();
    form->DeleteFile1Click();
    user.stop();
    script().enable(true);
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(answered) << "the question waited for the user's answer";
    EXPECT_TRUE(QFileInfo::exists(folder(1) + "/a.jpg"));
}

}  // namespace
