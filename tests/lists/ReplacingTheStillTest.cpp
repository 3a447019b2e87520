// The still's unsaved changes are never dropped without a question, and a file written
// holds what the screen shows: every path that replaces the still asks first, a save the
// user chose that wrote nothing keeps the still, a kept filter result and an open text
// box count as changes, and a selection saved on its own leaves the still its own file.
// Driven through the handlers a user triggers, with real files and scripted answers.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/core/PictureLoader.h"
#include "tests/lists/ListsTestSupport.h"

namespace {

using lists_test::ListsTest;
namespace ui = ravo::stills::ui;

constexpr int kOk = 1, kCancel = 2;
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

    // Opens a.bmp by a double-click on its thumbnail; a still left from before is let go.
    void openA() {
        script().push(kCancel);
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

    QString pathA, pathB;

public:
    void drawLineEdit() { drawLine(); }
    void typeTextEdit() { typeText(); }
};

// Every path that puts another picture in the still's place, over a still edited either
// way (a line drawn, text typed into a box still open): the one question first; OK with
// the save dialog cancelled keeps the still and its changes; Cancel lets them go.
TEST_F(ReplacingTheStillTest, EveryReplacePathAsksAndKeepsAStillWhoseSaveWroteNothing) {
    struct Path {
        const char* name;
        std::function<void()> replace;
        std::function<void()> answersToReplace;  // what the user answers after the question
        QString fileAfter;                       // the still's file once replaced
        bool modifiedAfter;
    };
    const QImage pasted = ui::toQImage(lists_test::pattern(30, 20, 9));
    const std::vector<Path> paths = {
        {"thumbnail double-click", [&] { form->ListImageDblClick(0, 2); }, [] {}, pathB, false},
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
    };
    struct Edit {
        const char* name;
        void (ReplacingTheStillTest::*make)();
    };
    const Edit edits[] = {{"line drawn", &ReplacingTheStillTest::drawLineEdit},
                          {"text in an open box", &ReplacingTheStillTest::typeTextEdit}};

    for (const Path& path : paths)
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(path.name) + ", " + edit.name);
            // OK, then Esc in the save dialog: nothing written, nothing replaced.
            openA();
            (this->*edit.make)();
            script().push(kOk);
            script().pushText(QString());
            path.replace();
            EXPECT_EQ(saveQuestions(), 1);
            EXPECT_EQ(stillFile(), pathA);
            EXPECT_NE(still(), fileImage(pathA)) << "the edits stay on the still";
            if (edit.make == &ReplacingTheStillTest::typeTextEdit) {
                EXPECT_TRUE(carriesText(still())) << "the open box was burnt in first";
                EXPECT_TRUE(form->RichEdit_TextOut->isHidden());
            }
            EXPECT_TRUE(form->StillImageModified());
            EXPECT_TRUE(saveButtonShown());
            EXPECT_EQ(files(0).size(), 2) << "nothing was written";

            // Cancel: the changes go and the other picture takes the still's place.
            openA();
            (this->*edit.make)();
            script().push(kCancel);
            path.answersToReplace();
            path.replace();
            EXPECT_EQ(saveQuestions(), 1);
            EXPECT_EQ(stillFile(), path.fileAfter);
            EXPECT_EQ(form->ViewImage_RW->toolTip(), path.fileAfter) << "the hint shows the file";
            EXPECT_FALSE(carriesText(still()));
            EXPECT_EQ(form->StillImageModified(), path.modifiedAfter);
            EXPECT_EQ(files(0).size(), 2);
            if (Globals.ImageEditMode) form->EditorImage_BtnClick();  // fallback answer: Cancel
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
