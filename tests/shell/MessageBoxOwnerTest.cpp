// The window a message box is shown over: a box that a dialog's handler shows is that
// dialog's child while it is open (so the window system keeps it above the dialog), centred
// on the screen as always, and goes back to the main window when it closes; a box survives
// the window it was shown over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "common/MessageBox.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "tests/support/WindowTest.h"
#include "tools/Img2VidDlg.h"
#include "tools/ToolsController.h"

namespace {

class MessageBoxOwnerTest : public ravo::test::WindowTest {};

struct SeenBox {
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    QPoint place;  // where the box sits, frame included
    QString text;
};

SeenBox seen(TMessageBoxDlg* box) {
    return {box->parentWidget(),
            box->windowHandle() ? box->windowHandle()->transientParent() : nullptr, box->pos(),
            box->TntMessage_Text->text()};
}

// Pictures to Video opened from the menu, Execute with a typed video name that is no plain
// name: the box that refuses it is shown over the dialog, not behind it under the main
// window, and the dialog stays open.
TEST_F(MessageBoxOwnerTest, ABoxFromADialogsHandlerIsShownOverThatDialog) {
    ravo::app::createWindows();
    MainForm->show();
    script().enable(false);
    const QString pictures = home.filePath(QStringLiteral("pics"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    ravo::Image24 picture(48, 32);
    picture.fill(ravo::makeColour(10, 100, 200));
    ASSERT_TRUE(ravo::writeJpegFile((pictures + "/p1.jpg").toStdString(), picture, 95));
    TImg2VidDlg* dialog = MainForm->Tools().PicturesToVideoDialog();
    std::vector<SeenBox> boxes;
    int executes = 0;
    // The user: presses Execute once in the dialog, answers the box, then closes the dialog.
    QTimer inDialog, inBox;
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != dialog) return;
        if (executes++ == 0) {
            dialog->I2V_SetSourceFolder(pictures);
            dialog->I2V_SelectAll_BitBtnClick();
            dialog->I2V_FileGenerateMode_RG.setItemIndex(1);
            dialog->I2V_FileGenerateMode_RGClick();
            dialog->I2V_FileName_LE->setText(QStringLiteral("a/b"));
            dialog->I2V_Execute_Btn->click();  // returns once the box is answered
        } else {
            dialog->I2V_Cancel_Btn->click();
        }
    });
    QObject::connect(&inBox, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes.push_back(seen(box));
        box->OKBtn->click();
    });
    inDialog.start(20);
    inBox.start(20);
    MainForm->Img2Vid_Tool->trigger();
    inDialog.stop();
    inBox.stop();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(executes, 2) << "the dialog stayed open after the box";
    EXPECT_EQ(boxes[0].parent, dialog);
    ASSERT_NE(boxes[0].transientParent, nullptr);
    EXPECT_EQ(boxes[0].transientParent, dialog->windowHandle());
    const QRect screen = MessageBoxDlg->screen()->geometry();
    EXPECT_EQ(boxes[0].place, QPoint(screen.x() + (screen.width() - MessageBoxDlg->width()) / 2,
                                     screen.y() + (screen.height() - MessageBoxDlg->height()) / 2))
        << "the box is centred on the screen";
    EXPECT_TRUE(boxes[0].text.contains("a/b"));
    // Closed, the program's box is the main window's again.
    EXPECT_EQ(MessageBoxDlg->parentWidget(), MainForm);
}

// A question asked while a box is open gets a box of its own over the open one; a window
// destroyed while a box is shown over it does not take the box with it: the box is shown
// again, centred over the main window's screen, and still gives the user's answer.
TEST_F(MessageBoxOwnerTest, ABoxIsShownOverTheOpenBoxAndOutlivesItsWindow) {
    ravo::app::createWindows();
    MainForm->show();
    script().enable(false);
    QPointer<QDialog> passing = new QDialog(MainForm);
    passing->show();
    QWidget* const passingWindow = passing;
    TMessageBoxDlg* const programBox = MessageBoxDlg;
    std::vector<SeenBox> boxes;
    int questionAnswer = 0;
    bool asked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes.push_back(seen(box));
        if (asked) {
            box->OKBtn->click();
            return;
        }
        asked = true;
        user.stop();
        QTimer::singleShot(20, [&] {
            auto* question = qobject_cast<TMessageBoxDlg*>(QApplication::activeModalWidget());
            if (!question) return;
            boxes.push_back(seen(question));
            question->CancelBtn->click();
        });
        questionAnswer = TMessageBoxDlg::ShowMessageDlg(
            QStringLiteral("Go on?"), QStringLiteral("Question"), MsgBoxOKCancel, MsgIconQuestion);
        delete passing.data();
        user.start(20);
    });
    user.start(20);
    const int answer =
        TMessageBoxDlg::ShowMessageDlg(QStringLiteral("A message"), QStringLiteral("Attention"),
                                       MsgBoxOK, MsgIconAttention, passing);
    user.stop();

    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].parent, passingWindow);
    EXPECT_EQ(boxes[1].parent, programBox) << "the question is shown over the open box";
    EXPECT_EQ(boxes[1].text, "Go on?");
    EXPECT_EQ(questionAnswer, 2);
    EXPECT_TRUE(passing.isNull());
    EXPECT_EQ(boxes[2].parent, MainForm) << "the box came back after its window went";
    EXPECT_EQ(boxes[2].text, "A message");
    EXPECT_EQ(boxes[2].place, boxes[0].place);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(MessageBoxDlg, programBox);
    EXPECT_EQ(programBox->parentWidget(), MainForm);
}

}  // namespace
