// What the tool dialogs do when Execute cannot start anything: they stay open and say why,
// and nothing is started or changed.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <set>

#include "common/LanguageText.h"
#include "tests/tools/ToolsFixture.h"

// Qt's own entry for a key press from the window system: the short-cut override to the
// focus object, then the short-cut map (what QTest uses for its key clicks).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace {

// One key pressed and let go, as the window system delivers it. repeat: one of the release
// and press pairs a held key repeats as; the press carries the release's time, and Qt does
// not always mark either as auto-repeat (here: not).
void typeKey(QWidget* target, Qt::Key key, bool repeat = false) {
    static quint64 clock = 1000;
    clock += 40;
    const QString text = key == Qt::Key_Return   ? QStringLiteral("\r")
                         : key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                 : QString();
    auto send = [&](QEvent::Type type) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        e.setTimestamp(clock);
        QApplication::sendEvent(target, &e);
    };
    if (repeat) {
        send(QEvent::KeyRelease);
        send(QEvent::KeyPress);
    } else {
        send(QEvent::KeyPress);
        clock += 90;
        send(QEvent::KeyRelease);
    }
}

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

    TTimingCapDlg* tc = MainForm->Tools().TimingDialog();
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

    TVid2ImgDlg* v = MainForm->Tools().VideoToPicturesDialog();
    v->show();
    v->V2I_OpenVideo(makeVideo("clip.avi"));
    v->V2I_FolderGenerateMode_RG.group->button(1)->click();
    v->V2I_FolderName_LE->clear();
    const int before = timesAsked(missing);
    v->V2I_Execute_Btn->click();
    EXPECT_TRUE(v->isVisible()) << "the dialog stays open";
    EXPECT_EQ(timesAsked(missing), before + 1) << "Execute says why";
    EXPECT_EQ(v2iRun().Info.Running, 0);
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    EXPECT_FALSE(v2iRun().TickTimer->isActive());
}

// The output folder cannot be made (a file stands where the list folder belongs: the
// tests run as root, which ignores permission bits): the conversion is not started, the
// dialog stays open and names the folder, and the list keeps its folder.
TEST_F(ToolsWindowTest, ConversionsRefuseToStartWithoutAFolderToWriteIn) {
    ravo::app::createWindows();
    TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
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
    EXPECT_EQ(v2iRun().Info.Running, 0) << "nothing is started";
    EXPECT_FALSE(Globals.Vid2ImgRunning);
    EXPECT_FALSE(v2iRun().TickTimer->isActive());
    EXPECT_EQ(ravo::stills::ui::listFolder(1), listFolder) << "the list keeps its folder";
    d->V2I_Cancel_Btn->click();

    // Pictures to video, its clip folder blocked the same way.
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    ASSERT_TRUE(ravo::writeJpegFile((pics + "/p0.jpg").toStdString(), numbered(32, 24, 0), 95));
    const QString clipList = ravo::stills::ui::listFolder(2);
    const QString clipFolder = ravo::stills::ui::defaultListFolder(2);
    TImg2VidDlg* i = MainForm->Tools().PicturesToVideoDialog();
    i->show();
    i->I2V_SetSourceFolder(pics);
    i->I2V_SelectAll_BitBtnClick();
    ASSERT_TRUE(QDir(clipFolder).removeRecursively());
    QFile clipBlocker(clipFolder);
    ASSERT_TRUE(clipBlocker.open(QIODevice::WriteOnly));
    clipBlocker.close();
    i->I2V_Execute_Btn->click();
    EXPECT_TRUE(i->isVisible()) << "the dialog stays open";
    EXPECT_TRUE(script().askedTexts().last().contains(told))
        << script().askedTexts().last().toStdString();
    EXPECT_EQ(i2vRun().Info.Running, 0);
    EXPECT_EQ(ravo::stills::ui::listFolder(2), clipList) << "the list keeps its folder";
}

// A Return held since the press that opened a dialog (from the Tools menu by keyboard)
// arrives as the keyboard's repeats: none of them presses Execute; the next real press does.
TEST_F(ToolsWindowTest, AHeldReturnStartsNoTool) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    ASSERT_TRUE(ravo::writeJpegFile((pics + "/p0.jpg").toStdString(), numbered(32, 24, 0), 95));
    const QString video = makeVideo("clip.avi");
    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> fill;  // what the user chooses before Execute
        std::function<bool()> started;
    };
    const Case cases[] = {
        {"timed capture", MainForm->Tools().TimingDialog(), [] {},
         [] { return TimingCapSettings.Running != 0; }},
        {"video to pictures", MainForm->Tools().VideoToPicturesDialog(),
         [&] { MainForm->Tools().VideoToPicturesDialog()->V2I_OpenVideo(video); },
         [] { return v2iRun().Info.Running != 0; }},
        {"pictures to video", MainForm->Tools().PicturesToVideoDialog(),
         [&] {
             MainForm->Tools().PicturesToVideoDialog()->I2V_SetSourceFolder(pics);
             MainForm->Tools().PicturesToVideoDialog()->I2V_SelectAll_BitBtnClick();
         },
         [] { return i2vRun().Info.Running != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dialog->show();  // the focus goes where the dialog puts it when it opens
        c.fill();
        QWidget* target = c.dialog->focusWidget() ? c.dialog->focusWidget() : c.dialog;
        for (int i = 0; i < 5; ++i) typeKey(target, Qt::Key_Return, true);
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_FALSE(c.started()) << "a repeat pressed Execute";
        typeKey(target, Qt::Key_Return);
        EXPECT_TRUE(c.started()) << "a real press is Execute";
        EXPECT_FALSE(c.dialog->isVisible());
    }
}

// Closing a dialog without Execute (Cancel, Esc) takes back what it changed while open:
// the program's JPEG quality chosen in it, and a preview that plays.
TEST_F(ToolsWindowTest, ADialogClosedWithoutExecuteLeavesNothingChanged) {
    ravo::app::createWindows();
    const int quality = Globals.JpegQualityIndex;
    const int other = quality == 0 ? 2 : 0;

    MainForm->Tools().TimingDialog()->show();
    MainForm->Tools().TimingDialog()->TC_JPG_Quility_RG.group->button(other)->click();
    EXPECT_EQ(Globals.JpegQualityIndex, other) << "the choice applies at once";
    MainForm->Tools().TimingDialog()->TC_Cancel_Btn->click();
    EXPECT_EQ(Globals.JpegQualityIndex, quality) << "Cancel takes it back";

    MainForm->Tools().VideoToPicturesDialog()->show();
    EXPECT_EQ(MainForm->Tools().VideoToPicturesDialog()->V2I_JPG_Quility_RG.itemIndex(), quality);
    MainForm->Tools().VideoToPicturesDialog()->V2I_JPG_Quility_RG.group->button(other)->click();
    EXPECT_EQ(Globals.JpegQualityIndex, other);
    typeKey(MainForm->Tools().VideoToPicturesDialog(), Qt::Key_Escape);
    EXPECT_FALSE(MainForm->Tools().VideoToPicturesDialog()->isVisible());
    EXPECT_EQ(Globals.JpegQualityIndex, quality) << "Esc takes it back";
    MainForm->Tools().VideoToPicturesDialog()->show();
    EXPECT_EQ(MainForm->Tools().VideoToPicturesDialog()->V2I_JPG_Quility_RG.itemIndex(), quality)
        << "and shows it";
    MainForm->Tools().VideoToPicturesDialog()->V2I_Cancel_Btn->click();

    // The schedule typed into a cancelled timed capture stays out of the settings the
    // status window's Enable starts from, and the dialog shows the settings again.
    const TIMEING_CAPTURE_INFO before = TimingCapSettings;
    TTimingCapDlg* tc = MainForm->Tools().TimingDialog();
    tc->show();
    const QString shownPath = tc->TC_SavePath_LE->text();
    tc->TC_StartTime_LE->setText("7");
    tc->TC_FilesNumber_LE->setText("3");
    tc->TC_FileType_RG.group->button(2)->click();  // AVI
    tc->TC_RecordTime_LE->setText("20");
    tc->TC_SaveScale_CB->setChecked(true);
    typeKey(tc, Qt::Key_Escape);
    EXPECT_FALSE(tc->isVisible());
    EXPECT_EQ(TimingCapSettings.StartTime, before.StartTime);
    EXPECT_EQ(TimingCapSettings.FilesNumber, before.FilesNumber);
    EXPECT_EQ(TimingCapSettings.FileType, before.FileType);
    EXPECT_EQ(TimingCapSettings.RecordTime, before.RecordTime);
    EXPECT_EQ(TimingCapSettings.TotalSeconds, before.TotalSeconds);
    EXPECT_EQ(TimingCapSettings.SavePath, before.SavePath) << shownPath.toStdString();
    EXPECT_EQ(TimingCapSettings.SaveScale, before.SaveScale);
    EXPECT_EQ(tc->TC_StartTime_LE->text(), QString::number(before.StartTime));
    EXPECT_EQ(tc->TC_FilesNumber_LE->text(), QString::number(before.FilesNumber));
    EXPECT_EQ(tc->TC_FileType_RG.itemIndex(), before.FileType);
    EXPECT_FALSE(tc->TC_RecordTime_LE->isEnabled()) << "the controls follow the file type";

    const QString pics = home.filePath("pics");
    QDir().mkpath(pics);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg").arg(pics).arg(k).toStdString(),
                                        numbered(32, 24, k), 95));
    TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
    d->show();
    d->I2V_SetSourceFolder(pics);
    d->I2V_SelectAll_BitBtnClick();
    d->I2V_Repeat_Btn->click();
    d->I2V_Preview_Btn->click();
    ASSERT_EQ(d->PreviewState, 0);
    ASSERT_TRUE(d->PreviewTimer->isActive());
    // The preview plays on its own tick, round the pictures with Repeat.
    std::set<int> shown;
    ASSERT_TRUE(waitFor([&] {
        shown.insert(d->SelFileList_LB->currentRow());
        return shown.size() == 3;
    }));
    EXPECT_FALSE(i2vRun().TickTimer->isActive()) << "no conversion ticks for the preview";
    typeKey(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->PreviewTimer->isActive()) << "the preview stops with the dialog";
    EXPECT_EQ(d->PreviewState, 2);
}

// The status window: a held Return on its focused Enable button toggles the schedule once,
// and Esc hides the window as Close does, so the Tools menu can show it again.
TEST_F(ToolsWindowTest, TheStatusWindowTakesOnePressAndHidesOnEsc) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    statusWindow()->ShowInfoForm();
    MainForm->UpdateActions();
    EXPECT_FALSE(MainForm->InfoStatus_Tool->isEnabled());
    statusWindow()->Tool_Info_PC->setCurrentWidget(statusWindow()->TITC_Info_TS);
    ASSERT_TRUE(statusWindow()->TITC_Enable_Btn->isEnabled());
    statusWindow()->TITC_Enable_Btn->setFocus();
    typeKey(statusWindow()->TITC_Enable_Btn, Qt::Key_Return);
    EXPECT_EQ(TimingCapWork.Running, 1) << "the press enables the schedule";
    for (int i = 0; i < 5; ++i) typeKey(statusWindow()->TITC_Enable_Btn, Qt::Key_Return, true);
    EXPECT_EQ(TimingCapWork.Running, 1) << "the held key's repeats toggle nothing";
    statusWindow()->TITC_Enable_BtnClick();  // Disable
    EXPECT_EQ(TimingCapWork.Running, 0);

    typeKey(statusWindow(), Qt::Key_Escape);
    EXPECT_FALSE(statusWindow()->isVisible());
    EXPECT_EQ(statusWindow()->InfoShown, 0);
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->InfoStatus_Tool->isEnabled()) << "the window can be shown again";
    MainForm->InfoStatus_Tool->trigger();
    EXPECT_TRUE(statusWindow()->isVisible());
}

// The status window has the keyboard: Ctrl+E asks the exit question as in the main
// window, and a Return that reaches no button leaves the window open and toggles nothing.
TEST_F(ToolsWindowTest, TheStatusWindowTakesExitAndIgnoresAStrayReturn) {
    ravo::app::createWindows();
    MainForm->show();
    statusWindow()->ShowInfoForm();
    statusWindow()->activateWindow();
    ASSERT_TRUE(waitFor([] { return statusWindow()->isActiveWindow(); }));
    statusWindow()->Tool_Info_PC->setCurrentWidget(statusWindow()->TITC_Info_TS);
    statusWindow()->TITC_FileNum_LE->setFocus();
    typeKey(statusWindow()->TITC_FileNum_LE, Qt::Key_Return);
    EXPECT_TRUE(statusWindow()->isVisible());
    EXPECT_EQ(statusWindow()->InfoShown, 1);
    EXPECT_TRUE(opened.isEmpty()) << "no folder opened";
    script().push(2);  // Cancel at the exit question
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : statusWindow();
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(focus, 5000, Qt::Key_E, Qt::ControlModifier, QString(),
                                             false, 1));
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].buttons, 1) << "the exit question, OK and Cancel";
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(statusWindow()->isVisible());
}

// The camera is unplugged while the timed-capture dialog is open: Execute starts no schedule
// and the user is told so, instead of the dialog closing as if a capture started.
TEST_F(ToolsWindowTest, ATimedCaptureWhoseCameraWentIsNotStartedAndSaysWhy) {
    VirtualCamera::plug();
    ravo::app::createWindows();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    TTimingCapDlg* d = MainForm->Tools().TimingDialog();
    QTimer::singleShot(0, [] { VirtualCamera::unplugAll(); });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (Globals.CameraConnected || !d->isVisible()) return;
        answer.stop();
        d->TC_Execute_Btn->click();
    });
    answer.start(10);
    MainForm->TimingCapture_ToolClick();  // runs the dialog until Execute
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(TimingCapWork.Running, 0);
    EXPECT_FALSE(MainForm->Tools().TimingCapture_Timer->isActive());
    const QString told = ravo::lang::languageText("CameraGoneDuringDialog_MsgBox", "");
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(asked(told)) << script().askedTexts().join("\n---\n").toStdString();
}

}  // namespace
