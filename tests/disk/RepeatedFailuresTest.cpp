// Failures that come while a message is open: stills captured again and again on a full
// disk are each told in the one open box, never dropped; leaving the program on a full disk
// tells that the picture numbers were not saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/MainForm.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "platform/media/VirtualCamera.h"
#include "stills/StillsController.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::FileSizeLimit;
using ravo::test::waitFor;

class RepeatedFailuresTest : public ravo::test::WindowTest {
protected:
    RepeatedFailuresTest() : WindowTest({.bridgeProduct = "none"}) {}
};

// The camera's still button pressed twice more while the error box of the first failed
// still is open: the box names every still that could not be saved.
TEST_F(RepeatedFailuresTest, StillsFailingWhileTheErrorBoxIsOpenAreFoldedIntoIt) {
    connectCamera();
    MainForm->Stills().SetAutoSave(true);
    script().enable(false);
    const QString stills = home.filePath(QStringLiteral("Jpg"));
    int boxes = 0, pressed = 0;
    QString seen;  // the text of the picture box when the user answered it
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const QString text = box->TntMessage_Text->text();
        if (!text.contains(stills)) {  // the settings box that comes first
            box->OKBtn->click();
            return;
        }
        if (pressed < 2) {
            if (Globals.StillTriggerPending) return;  // the list timer has not taken it yet
            ++pressed;
            VirtualCamera::plugged().front().pressStillButton();
            return;
        }
        if (Globals.StillTriggerPending) return;
        ++boxes;
        seen = text;
        box->OKBtn->click();
    });
    user.start();
    {
        FileSizeLimit full(2000);
        MainForm->CaptureImage_BtnClick();
        // The two presses while the box was open reached the program before it was answered.
        ASSERT_TRUE(waitFor([&] { return boxes > 0 && !Globals.StillTriggerPending; }));
        waitFor([&] { return !QApplication::activeModalWidget(); }, 2000);
    }
    user.stop();
    EXPECT_EQ(boxes, 1) << "one box at a time";
    EXPECT_EQ(seen.count(stills), 1) << seen.toStdString();  // the latest failed still's path
    EXPECT_TRUE(seen.contains(QStringLiteral("3 times")))
        << "three failures counted: " << seen.toStdString();
}

// A still that fails while a question is open waits for the question's answer and is then
// shown in a box of its own: the question keeps its meaning and the failure is not lost.
TEST_F(RepeatedFailuresTest, AFailureDuringAQuestionIsShownAfterTheAnswer) {
    connectCamera();
    MainForm->Stills().SetAutoSave(true);
    script().enable(false);
    const QString stills = home.filePath(QStringLiteral("Jpg"));
    QStringList questions, after;
    bool pressed = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box->CancelBtn->isVisible()) {  // the question whether to leave
            if (!pressed) {
                pressed = true;
                VirtualCamera::plugged().front().pressStillButton();
                return;
            }
            if (Globals.StillTriggerPending) return;  // the list timer has not taken it yet
            questions << box->TntMessage_Text->text();
            box->CancelBtn->click();
            return;
        }
        after << box->TntMessage_Text->text();
        box->OKBtn->click();
    });
    user.start();
    {
        FileSizeLimit full(2000);
        MainForm->Exit_BtnClick();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_FALSE(questions[0].contains(stills)) << questions[0].toStdString();
        ASSERT_TRUE(waitFor([&] { return after.join('\n').contains(stills); }, 5000))
            << after.join("\n---\n").toStdString();
    }
    user.stop();
    EXPECT_FALSE(MainForm->MainFormClosed) << "Cancel keeps the program running";
    EXPECT_EQ(after.size(), 1) << "the waiting messages come in one box: "
                               << after.join("\n---\n").toStdString();
}

// Leaving the program on a full disk after the settings failure was already shown once:
// the settings and the picture numbers are lost, and the user is told so.
TEST_F(RepeatedFailuresTest, QuitOnAFullDiskTellsThatThePictureNumbersWereNotSaved) {
    openWindowsWithCamera();
    const int before = int(script().asked().size());
    FileSizeLimit full(100);
    MainForm->SysInfoUserSet();  // a capture's write: the failure is shown once
    MainForm->SysInfoUserSet();  // the next is only logged
    ASSERT_EQ(int(script().asked().size()), before + 1);
    MainForm->close();
    ASSERT_EQ(int(script().asked().size()), before + 2);
    EXPECT_TRUE(script().asked().back().text.contains(QStringLiteral("picture numbers")))
        << script().asked().back().text.toStdString();
}

}  // namespace
