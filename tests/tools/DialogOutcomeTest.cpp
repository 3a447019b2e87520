// What the tool dialogs do when Execute cannot start anything: they stay open and say why,
// and nothing is started or changed.
#include "app/LanguageText.h"
#include "tests/tools/ToolsFixture.h"

namespace {

int timesAsked(const QString& text) {
    int n = 0;
    for (const QString& t : ravo::vcl::ScriptedAnswers::instance().askedTexts())
        if (t.contains(text)) ++n;
    return n;
}

// Key in mode with the folder name cleared: the field tells while editing, and Execute
// tells again and keeps the dialog open instead of closing it as if something started.
TEST_F(ToolsWindowTest, ExecuteWithoutAFolderNameKeepsTheDialogOpenAndSaysWhy) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    const QString missing = ravo::tools::ui::toolMessage("PleaseInputFolderName_MsgBox");

    TTimingCapDlg* tc = TimingCapDlg;
    tc->show();
    tc->TC_FolderGenerateMode_RG.group->button(1)->click();  // Key in
    tc->TC_FolderName_LE->clear();
    const int toldWhileEditing = timesAsked(missing);
    EXPECT_EQ(toldWhileEditing, 1);
    tc->TC_Execute_Btn->click();
    EXPECT_TRUE(tc->isVisible()) << "the dialog stays open";
    EXPECT_EQ(tc->result(), 0);
    EXPECT_EQ(timesAsked(missing), toldWhileEditing + 1) << "Execute says why";
    EXPECT_EQ(TimingCapSettings.Running, 0);
    EXPECT_FALSE(MainForm->Tools().TimingCapture_Timer->isActive());
    tc->TC_Cancel_Btn->click();

    TVid2ImgDlg* v = Vid2ImgDlg;
    v->show();
    v->V2I_OpenVideo(makeVideo("clip.avi"));
    v->V2I_FolderGenerateMode_RG.group->button(1)->click();
    v->V2I_FolderName_LE->clear();
    const int before = timesAsked(missing);
    v->V2I_Execute_Btn->click();
    EXPECT_TRUE(v->isVisible()) << "the dialog stays open";
    EXPECT_EQ(timesAsked(missing), before + 1) << "Execute says why";
    EXPECT_EQ(v->Info.Running, 0);
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    EXPECT_FALSE(v->TickTimer->isActive());
}

// The pictures' folder cannot be made (a file stands where the list folder belongs: the
// tests run as root, which ignores permission bits): the conversion is not started, the
// dialog stays open and names the folder, and the list keeps its folder.
TEST_F(ToolsWindowTest, VideoToPicturesRefusesToStartWithoutAFolderToWriteIn) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = Vid2ImgDlg;
    d->show();
    d->V2I_OpenVideo(makeVideo("clip.avi"));
    d->V2I_FileType_RG.group->button(1)->click();  // JPG
    const QString listFolder = ravo::stills::ui::listFolder(1);
    const QString jpgFolder = ravo::stills::ui::defaultListFolder(1);
    ASSERT_TRUE(QDir(jpgFolder).removeRecursively());
    QFile blocker(jpgFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    d->V2I_Execute_Btn->click();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    const QString told = ravo::lang::languageText("FolderNotWritable_MsgBox", "");
    ASSERT_FALSE(told.isEmpty());
    const QStringList asked = script().askedTexts();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().contains(told)) << asked.last().toStdString();
    EXPECT_TRUE(asked.last().contains(QDir::toNativeSeparators(jpgFolder)))
        << asked.last().toStdString();
    EXPECT_EQ(d->Info.Running, 0) << "nothing is started";
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    EXPECT_FALSE(d->TickTimer->isActive());
    EXPECT_EQ(ravo::stills::ui::listFolder(1), listFolder) << "the list keeps its folder";
}

}  // namespace
