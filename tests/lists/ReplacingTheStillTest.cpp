// The still's unsaved changes are never dropped without a question, and a file written
// holds what the screen shows: every path that replaces the still or ends the program
// asks first (Save, Don't Save, or Esc to stop), a save the user chose that wrote nothing
// keeps the still, a kept filter result and an open text box count as changes, whatever
// hides a text box burns its text in first, and a selection saved on its own leaves the
// still its own file. Driven through the handlers a user triggers, with real files, the
// virtual camera and scripted answers.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <functional>

#include "camera/VideoCameraDS.h"
#include "measure/MeasInfoForm.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/Media.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/core/PictureLoader.h"
#include "tests/lists/ListsTestSupport.h"
#include "tests/support/UiTurns.h"
#include "tests/support/Wait.h"

namespace {

using lists_test::ListsTest;
namespace ui = ravo::stills::ui;

// Answers: OK (or Save), Cancel (or Esc and the close box), Don't Save.
constexpr int kOk = 1, kCancel = 2, kDontSave = 3;
constexpr int kSave = kOk, kStop = kCancel;
const QRgb kWhite = 0xFFFFFF, kBlack = 0x000000;

class ReplacingTheStillTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        form->PageControl1->setCurrentIndex(0);
        pathA = folder(0) + "/a.bmp";
        pathB = folder(0) + "/b.bmp";
        writeBmp(pathA, 1);
        writeBmp(pathB, 2);
        form->FileList(0);
        ASSERT_EQ(form->ListImage[0][0]->toolTip(), pathA);
        ASSERT_EQ(form->ListImage[0][1]->toolTip(), pathB);
    }

    void TearDown() override {
        ravo::media::VirtualCamera::unplugAll();
        ListsTest::TearDown();
    }

    // Opens a.bmp by a double-click on its thumbnail; a still left from before is let go.
    void openA() {
        script().push(kDontSave);
        form->ListImageDblClick(0, 1);
        ASSERT_EQ(stillFile(), pathA);
        ASSERT_FALSE(form->StillImageModified());
        script().reset();
    }
    QString stillFile() const { return QString::fromStdString(form->Stills().Still.file()); }
    QImage still() const { return form->StillPicture().convertToFormat(QImage::Format_RGB32); }
    static QImage rgb(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }
    static QImage fileImage(const QString& path) {
        ravo::Image24 picture;
        if (!ravo::stills::loadPicture(path.toStdString(), ravo::stills::PictureFormat::Bmp,
                                       picture))
            return {};
        return rgb(ui::toQImage(picture));
    }
    int saveQuestions() const {
        int n = 0;
        for (const auto& q : script().asked())
            if (q.text == ui::messageText("WhetherSaveImage_MsgBox")) ++n;
        return n;
    }
    bool saveButtonShown() {
        form->UpdateActions();
        return !form->SaveImage_Btn->isHidden();
    }

    void enterEditor() {
        if (!Globals.ImageEditMode) form->EditorImage_BtnClick();
        ASSERT_TRUE(Globals.ImageEditMode);
    }
    void mouse(QEvent::Type type, QPoint p) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, QPointF(p), form->ViewImage_RW->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(form->ViewImage_RW, &e);
    }
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    void drawLine() {
        enterEditor();
        form->EDS_Click(3);
        drag({4, 24}, {60, 24});
        ASSERT_TRUE(form->StillImageModified());
    }
    // Text tool, a frame drawn from (6, 6) to (58, 40), "WW" typed into the box.
    void typeText() {
        enterEditor();
        form->ImgBar_Text->setDown(true);
        form->ImgBar_TextClick();
        drag({6, 6}, {58, 40});
        ASSERT_FALSE(form->RichEdit_TextOut->isHidden());
        for (const QChar c : QStringLiteral("WW")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, QString(c));
            QApplication::sendEvent(form->RichEdit_TextOut, &press);
        }
        ASSERT_EQ(form->RichEdit_TextOut->toPlainText(), QStringLiteral("WW"));
    }
    // The burnt-in text: the box's white background and black letters over the pattern
    // (which has neither colour).
    static bool carriesText(const QImage& picture) {
        bool white = false, black = false;
        for (int y = 6; y < 40; ++y)
            for (int x = 6; x < 58; ++x) {
                if (!picture.valid(x, y)) continue;
                const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
                white = white || c == kWhite;
                black = black || c == kBlack;
            }
        return white && black;
    }

    // The window shown with the virtual camera connected and its frames flowing.
    void connectCamera() {
        form->show();
        if (ravo::media::VirtualCamera::plugged().empty()) ravo::media::VirtualCamera::plug();
        form->WMDeviceChange();  // the system tells of the camera plugged in
        form->Connect_BtnClick();
        ASSERT_TRUE(Globals.CameraConnected);
        const auto first = form->MainCameraView->FilterGraph->frameNumber();
        ASSERT_TRUE(ravo::test::waitFor(
            [&] { return form->MainCameraView->FilterGraph->frameNumber() > first + 1; }));
    }
    // The program started again after a way out the user took.
    void startAgain() {
        form.reset();
        resetGlobals();
        form = std::make_unique<TMainForm>();
        form->ListImage_Timer->stop();
        form->PageControl1->setCurrentIndex(0);
        form->FileList(0);
        connectCamera();
    }
    // The camera's still button pressed, and the list timer's tick that takes its still.
    void pressStillButton() {
        ravo::media::VirtualCamera::plugged().front().pressStillButton();
        ASSERT_TRUE(ravo::test::waitFor([] { return Globals.StillTriggerPending.load(); }));
        form->UpdateListStatus();
    }
    void pressSpace() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(form.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(form.get(), &release);
    }
    // The window system's close request, as the close box sends it to the window.
    void closeBox() {
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        // The question comes once the window system's close has returned.
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    }
    bool saveDialogAsked() const {
        for (const auto& q : script().asked())
            if (q.kind != QLatin1String("message")) return true;
        return false;
    }

    QString pathA, pathB;

public:
    void drawLineEdit() { drawLine(); }
    void typeTextEdit() { typeText(); }
};

// Every way the still is replaced or let go (another picture, a capture, the program's
// end, and the actions that hide an open text box on the way), over a still edited either
// way (a line drawn, text typed into a box still open): the one question first; Save with
// the save dialog cancelled, or Esc, keeps the still and its changes (and the program);
// Don't Save lets them go and the action goes on.
TEST_F(ReplacingTheStillTest, EveryReplacePathAsksAndKeepsAStillWhoseSaveWroteNothing) {
    connectCamera();
    struct Path {
        const char* name;
        std::function<void()> replace;
        std::function<void()> answersToReplace;  // what the user answers after the question
        QString fileAfter;                       // the still's file once replaced
        bool modifiedAfter;
        int questions = 1;         // save questions on the way
        bool endsProgram = false;  // the action closes the main window
        bool capture = false;      // a camera frame takes the still's place
        bool overTyping = true;    // false: typing takes the key (Space types into the box)
    };
    const QImage pasted = ui::toQImage(lists_test::pattern(30, 20, 9));
    const auto thenB = [&] { form->ListImageDblClick(0, 2); };
    const std::vector<Path> paths = {
        {"thumbnail double-click", thenB, [] {}, pathB, false},
        {"list pop-up Open File",
         [&] {
             form->ListImageContextPopup(0, 2);
             form->OpenFile1Click();
         },
         [] {}, pathB, false},
        {"File menu Open File", [&] { form->OpenFileClick(); }, [&] { script().pushText(pathB); },
         pathB, false},
        {"editor New", [&] { form->ImgBar_NewFileClick(); }, [] {}, QString(), false},
        {"still pop-up Paste",
         [&] {
             QGuiApplication::clipboard()->setImage(pasted);
             form->VI_PasteClick();
         },
         [] {}, QString(), true},
        // An unsaved capture counts as a change when another picture is opened.
        {"capture button", [&] { form->CaptureImage_Btn->click(); }, [] {}, QString(), true, 1,
         false, true},
        {"Space", [&] { pressSpace(); }, [] {}, QString(), true, 1, false, true, false},
        {"camera's still button", [&] { pressStillButton(); }, [] {}, QString(), true, 1, false,
         true},
        // Whatever hides an open text box burns its text in first; the still is then asked
        // about as any edited still.
        {"image-process button, then a thumbnail",
         [&] {
             form->ImageProcess_BtnClick();
             thenB();
         },
         [] {}, pathB, false},
        {"Zoom fit, then a thumbnail",
         [&] {
             form->ImgBar_ZoomFitClick();
             thenB();
         },
         [] {}, pathB, false},
        {"text tool released, then a thumbnail",
         [&] {
             form->ImgBar_Text->setDown(false);
             form->ImgBar_TextClick();
             thenB();
         },
         [] {}, pathB, false},
        // Leaving the editor asks too (and leaves whatever the answer).
        {"editor left, then a thumbnail",
         [&] {
             form->EditorImage_BtnClick();
             thenB();
         },
         [] {}, pathB, false, 2},
        {"close box", [&] { closeBox(); }, [] {}, QString(), false, 1, true},
        {"Exit in the 800 x 600 size",
         [&] {
             form->N800_600_ScreenClick();
             ASSERT_FALSE(form->NNormal_Screen->isChecked());
             form->Exit_BtnClick();
         },
         [] { script().push(kOk); }, QString(), false, 1, true},
    };
    struct Edit {
        const char* name;
        void (ReplacingTheStillTest::*make)();
    };
    const Edit edits[] = {{"line drawn", &ReplacingTheStillTest::drawLineEdit},
                          {"text in an open box", &ReplacingTheStillTest::typeTextEdit}};
    const auto goBackToNormal = [&] {
        if (!form->NNormal_Screen->isChecked()) form->NNormal_ScreenClick();
        if (Globals.ImageEditMode) form->EditorImage_BtnClick();  // fallback answer: Esc
    };

    for (const Path& path : paths)
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(path.name) + ", " + edit.name);
            const bool typed = edit.make == &ReplacingTheStillTest::typeTextEdit;
            if (typed && !path.overTyping) continue;
            const auto keptAsItWas = [&] {
                EXPECT_EQ(saveQuestions(), path.questions);
                EXPECT_FALSE(form->MainFormClosed);
                EXPECT_EQ(stillFile(), pathA);
                EXPECT_NE(still(), fileImage(pathA)) << "the edits stay on the still";
                if (typed) {
                    EXPECT_TRUE(carriesText(still())) << "the open box was burnt in first";
                    EXPECT_TRUE(form->RichEdit_TextOut->isHidden());
                }
                EXPECT_TRUE(form->StillImageModified());
                // (The Save button is on screen in the Normal size.)
                EXPECT_TRUE(!form->NNormal_Screen->isChecked() || saveButtonShown());
                EXPECT_EQ(files(0).size(), 2) << "nothing was written";
            };
            // The leave question of the editor, where it comes, is let go.
            const auto leaveAnswer = [&] {
                if (path.questions == 2) script().push(kDontSave);
            };

            // Save, then Esc in the save dialog: nothing written, nothing replaced.
            openA();
            (this->*edit.make)();
            leaveAnswer();
            script().push(kSave);
            script().pushText(QString());
            path.replace();
            keptAsItWas();
            goBackToNormal();
            script().reset();

            // Esc (or the question's close box): the user stopped; no save dialog either.
            openA();
            (this->*edit.make)();
            leaveAnswer();
            script().push(kStop);
            path.replace();
            keptAsItWas();
            EXPECT_FALSE(saveDialogAsked());
            goBackToNormal();
            script().reset();

            // Don't Save: the changes go and the action goes on.
            openA();
            (this->*edit.make)();
            leaveAnswer();
            script().push(kDontSave);
            path.answersToReplace();
            path.replace();
            EXPECT_EQ(saveQuestions(), path.questions);
            if (path.endsProgram) {
                EXPECT_TRUE(form->MainFormClosed);
                EXPECT_EQ(files(0).size(), 2);
                script().reset();
                startAgain();
                continue;
            }
            EXPECT_EQ(stillFile(), path.fileAfter);
            EXPECT_EQ(form->ViewImage_RW->toolTip(), path.fileAfter) << "the hint shows the file";
            EXPECT_FALSE(carriesText(still()));
            if (path.capture) {
                EXPECT_NE(still().size(), fileImage(pathA).size());
                // A capture as it was taken gives way to the next one without a question.
                path.replace();
                EXPECT_EQ(saveQuestions(), path.questions);
            }
            EXPECT_EQ(form->StillImageModified(), path.modifiedAfter);
            EXPECT_EQ(files(0).size(), 2);
            goBackToNormal();
            script().reset();
        }
}

// A gray result kept by the main Save whose dialog was cancelled is a change no file holds:
// Save stays offered, and opening another picture asks (and a save there writes the gray).
TEST_F(ReplacingTheStillTest, AGrayResultWhoseSaveWasCancelledStaysModified) {
    openA();
    form->ImageProcess_BtnClick();
    form->ImaPro_GrayLevel_Btn->click();
    ASSERT_TRUE(form->Stills().Still.ImageProcessPending());
    const QImage gray = still();
    script().pushText(QString());  // Esc in the save dialog
    form->SaveImage_BtnClick();
    EXPECT_EQ(still(), gray);
    EXPECT_FALSE(form->ImaPro_GrayLevel_Btn->Down()) << "the result was kept";
    EXPECT_TRUE(form->StillImageModified());
    EXPECT_TRUE(saveButtonShown());

    // Another thumbnail: asked; OK and Esc keep the gray still.
    script().reset();
    script().push(kOk);
    script().pushText(QString());
    form->ListImageDblClick(0, 2);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(still(), gray);
    EXPECT_EQ(stillFile(), pathA);

    // Asked again; this time the gray still is written, then b opens.
    script().reset();
    const QString grayFile = folder(0) + "/gray.bmp";
    script().push(kOk);
    script().pushText(grayFile);
    form->ListImageDblClick(0, 2);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(fileImage(grayFile), gray);
    EXPECT_EQ(stillFile(), pathB);
    EXPECT_FALSE(form->StillImageModified());
}

// Selection save writes only the selection; the whole still keeps its file, its changes
// and its undo steps, and Delete then removes the still's own file, not the selection's.
TEST_F(ReplacingTheStillTest, ASelectionSavedKeepsTheStillItsFileAndItsChanges) {
    openA();
    drawLine();
    const QImage edited = still();
    form->ImgBar_SelectRang->setDown(true);
    form->ImgBar_SelectRangClick();
    drag({10, 10}, {40, 30});
    const QString partFile = folder(0) + "/part.bmp";
    script().pushText(partFile);
    form->Editor().ImgBar_SelectSaveClick();

    EXPECT_EQ(fileImage(partFile), edited.copy(10, 10, 30, 20));
    EXPECT_EQ(stillFile(), pathA);
    EXPECT_EQ(form->ViewImage_RW->toolTip(), pathA);
    EXPECT_EQ(still(), edited);
    EXPECT_TRUE(form->StillImageModified());
    EXPECT_TRUE(saveButtonShown());
    EXPECT_TRUE(form->ImgBar_Undo->isEnabled());

    script().reset();
    script().push(kOk);
    form->DelViewVideo_BtnClick();
    EXPECT_FALSE(QFileInfo::exists(pathA));
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/a.bmp"));
    EXPECT_TRUE(QFileInfo::exists(partFile)) << "the selection's file stays";
    EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull());
    EXPECT_FALSE(form->StillImageModified());
}

// A selection written over the still's own file: that file no longer holds the still,
// so the still is unsaved and opening another picture asks.
TEST_F(ReplacingTheStillTest, ASelectionSavedOverTheStillsOwnFileLeavesTheStillUnsaved) {
    openA();
    const QImage whole = still();
    enterEditor();
    form->ImgBar_SelectRang->setDown(true);
    form->ImgBar_SelectRangClick();
    drag({10, 10}, {40, 30});
    script().pushText(pathA);
    script().push(kOk);  // replace the file there
    form->Editor().ImgBar_SelectSaveClick();
    ASSERT_EQ(fileImage(pathA), whole.copy(10, 10, 30, 20));
    EXPECT_TRUE(form->StillImageModified());
    EXPECT_TRUE(saveButtonShown());

    script().reset();
    script().push(kStop);
    form->ListImageDblClick(0, 2);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(stillFile(), pathA);
    EXPECT_EQ(still(), whole);
}

// Text typed into a box and hidden by another action is burnt into its own picture; none
// of it reaches the next picture when the text tool is pressed there.
TEST_F(ReplacingTheStillTest, TypedTextNeverReachesAnotherPicture) {
    const std::pair<const char*, std::function<void()>> hides[] = {
        {"image-process button", [&] { form->ImageProcess_BtnClick(); }},
        {"Zoom fit", [&] { form->ImgBar_ZoomFitClick(); }},
        {"text tool released",
         [&] {
             form->ImgBar_Text->setDown(false);
             form->ImgBar_TextClick();
         }},
        {"editor left", [&] { form->EditorImage_BtnClick(); }},
    };
    for (const auto& [name, hide] : hides) {
        SCOPED_TRACE(name);
        openA();
        typeText();
        script().push(kDontSave);  // the leave question, where it comes
        hide();
        EXPECT_TRUE(carriesText(still())) << "the text went into its own picture";
        EXPECT_TRUE(form->StillImageModified());

        script().reset();
        script().push(kDontSave);
        form->ListImageDblClick(0, 2);
        ASSERT_EQ(stillFile(), pathB);
        enterEditor();
        form->ImgBar_Text->setDown(true);
        form->ImgBar_TextClick();
        mouse(QEvent::MouseButtonPress, {30, 20});
        mouse(QEvent::MouseButtonRelease, {30, 20});
        EXPECT_EQ(still(), fileImage(pathB));
        EXPECT_FALSE(carriesText(still()));
        EXPECT_FALSE(form->StillImageModified());
        if (Globals.ImageEditMode) form->EditorImage_BtnClick();
        if (Globals.ImageProcessMode) form->ImageProcess_BtnClick();
        script().reset();
    }
}

// Text typed into a box that is still open is part of what is saved, printed or copied: the box
// is burnt in first, as one edit step, and a saved still counts as saved.
TEST_F(ReplacingTheStillTest, TextInAnOpenBoxIsInWhatIsSavedPrintedAndCopied) {
    struct Way {
        const char* name;
        std::function<QImage()> output;
    };
    const QString saved = folder(0) + "/text.bmp";
    const Way ways[] = {
        {"main Save",
         [&] {
             // Typed text is a change: the main Save is there to write it, also over a
             // picture opened from its file with nothing else changed.
             EXPECT_TRUE(saveButtonShown());
             script().pushText(saved);
             form->SaveImage_BtnClick();
             return fileImage(saved);
         }},
        {"File menu Save File",
         [&] {
             script().pushText(saved);
             form->SaveFileClick();
             return fileImage(saved);
         }},
        {"still pop-up Copy",
         [&] {
             form->Editor().VI_CopyClick();
             return rgb(QGuiApplication::clipboard()->image());
         }},
        {"Print",
         [&] {
             const QString pdf = home.path() + "/printed.pdf";
             script().pushText(pdf);
             form->PrintImageClick();
             EXPECT_TRUE(QFileInfo(pdf).size() > 0);
             return still();  // what was handed to the printer
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QFile::remove(saved);
        openA();
        typeText();
        const QImage out = way.output();
        EXPECT_TRUE(carriesText(out));
        EXPECT_EQ(out, still()) << "the output is what the screen shows";
        EXPECT_TRUE(form->RichEdit_TextOut->isHidden());
        const bool wasSaved = QFileInfo::exists(saved);
        EXPECT_EQ(form->StillImageModified(), !wasSaved);
        if (!wasSaved) {
            form->UpdateActions();
            EXPECT_TRUE(form->ImgBar_Undo->isEnabled()) << "the text is one edit step";
        }
        if (Globals.ImageEditMode) form->EditorImage_BtnClick();
        script().reset();
    }
}

// A picture deleted while a box with typed text lies open over it goes with the box, by
// every way a picture is deleted: the still is left empty, nothing is burnt into a picture
// shown again, nothing is left to save, and the next open asks nothing.
TEST_F(ReplacingTheStillTest, ADeletedPictureTakesItsOpenTextBoxWithIt) {
    TMeasInfoForm measure(form.get(), form->Measure());
    measure.setOutputFormat(0);
    const std::pair<const char*, std::function<void()>> deletes[] = {
        {"main Delete", [&] { form->DelViewVideo_BtnClick(); }},
        {"editor bar Delete", [&] { form->Editor().ImgBar_DeleteToolBarClick(); }},
        {"thumbnail pop-up Delete",
         [&] {
             form->ListImageContextPopup(0, 1);
             form->DeleteFile1Click();
         }},
        {"thumbnail pop-up Delete All",
         [&] {
             form->ListImageContextPopup(0, 1);
             form->DeleteAllFile1Click();
             ASSERT_TRUE(ravo::test::waitForJobs());
         }},
        {"measurement window's Delete of the picture's table",
         [&] {
             lists_test::writeBytes(folder(0) + "/a.txt", "1\t2\r\n");
             measure.RefreshFileList(folder(0));
             ASSERT_EQ(measure.MI_FileListTable->topLevelItemCount(), 1);
             measure.MI_FileListTable->topLevelItem(0)->setSelected(true);
             measure.MI_FL_DeleteItemClick();
         }},
    };
    for (const auto& [name, remove] : deletes) {
        SCOPED_TRACE(name);
        writeBmp(pathA, 1);
        writeBmp(pathB, 2);
        form->FileList(0);
        openA();
        typeText();
        script().push(kOk);  // "Delete this file?" (or all of them)
        remove();
        EXPECT_FALSE(QFileInfo::exists(pathA));
        EXPECT_TRUE(form->ViewImage_RW->pixmap().isNull()) << "the deleted picture is not shown";
        EXPECT_TRUE(stillFile().isEmpty());
        EXPECT_TRUE(form->RichEdit_TextOut->isHidden());
        EXPECT_FALSE(Globals.ImageEditMode);
        EXPECT_FALSE(form->StillImageModified());
        EXPECT_FALSE(saveButtonShown());

        script().reset();
        writeBmp(pathB, 2);
        form->FileList(0);
        form->ListImageDblClick(0, 1);
        EXPECT_EQ(stillFile(), pathB);
        EXPECT_TRUE(script().asked().empty()) << "nothing was left to save";
        EXPECT_FALSE(carriesText(still()));
        script().reset();
    }
}

// Exit offers a modified still for saving; a save the user chose that wrote nothing keeps
// the program open with the still as it is (the exit question is not asked).
TEST_F(ReplacingTheStillTest, AnExitWhoseSaveWroteNothingKeepsTheProgramOpen) {
    openA();
    drawLine();
    const QImage edited = still();
    script().push(kOk);
    script().pushText(QString());
    form->Exit_BtnClick();
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(script().asked().size(), 2u) << "the save question and the save dialog only";
    EXPECT_FALSE(form->MainFormClosed);
    EXPECT_EQ(still(), edited);
    EXPECT_TRUE(form->StillImageModified());
}

}  // namespace
