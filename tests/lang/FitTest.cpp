// Every window of the program in every language, started fresh in that language: the
// main window with each of its tool bars and list tabs, its menus and pop-up menus, and
// every dialog with each of its tabs. A text that its widget (or a widget around it)
// cuts, or that lies under another text or control, fails the test with its window,
// widget, text and the room it has.
//
// With RAVO_SCREENS_DIR set, each window is also written there as a PNG
// (scripts/screens runs this test for one language).
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/AboutDlg.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CompressorConfigDlg.h"
#include "camera/FormatDialog.h"
#include "camera/PropertyDialog.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageFile.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasInfoForm.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Compressors.h"
#include "platform/media/Devices.h"
#include "platform/media/VirtualCamera.h"
#include "platform/profile/ProfileFile.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsDialogs.h"
#include "tests/support/FitCheck.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/Wait.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"

namespace {

using ravo::media::VirtualCamera;
using ravo::test::FitCheck;
using ravo::test::FitProblem;

struct Language {
    const char* name;
    const char* locale;  // LANG of a fresh start in it; empty: reached by the re-labelling
};

// A case prints as its language (in test listings and failure messages).
inline void PrintTo(const Language& l, std::ostream* os) {
    *os << l.name;
}

const Language kLanguages[] = {
    {"English", "en_US.UTF-8"},
    {"ChineseTraditional", "zh_TW.UTF-8"},
    {"ChineseSimplified", "zh_CN.UTF-8"},
    {"Japanese", "ja_JP.UTF-8"},
    {"German", "de_DE.UTF-8"},
    {"Russian", "ru_RU.UTF-8"},
    {"Korean", "ko_KR.UTF-8"},
    {"Polish", "pl_PL.UTF-8"},
    {"Spanish", "es_ES.UTF-8"},
    {"French", "fr_FR.UTF-8"},
    {"Portuguese", ""},
};

class FitTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char* v : {"USERPROFILE", "HOME", "LC_ALL", "LC_MESSAGES", "LANG"})
            saved.emplace_back(v, qgetenv(v));
        qputenv("USERPROFILE", home.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        const Language& l = GetParam();
        qputenv("LANG", *l.locale ? l.locale : "en_US.UTF-8");
        script().reset();
        script().enable(true);
        ravo::bridge::setBridgeLibrary(std::make_shared<ravo::bridge::SimulatedBridge>("QZ32"));
        resetSettingsRecords();
        resetGlobals();
        ravo::lang::clearLangRecords();
        screens = qEnvironmentVariable("RAVO_SCREENS_DIR");
        if (!screens.isEmpty()) QDir().mkpath(screens);
    }
    void TearDown() override {
        if (MainForm) ravo::app::destroyWindows();
        VirtualCamera::unplugAll();
        ravo::bridge::setBridgeLibrary(nullptr);
        script().enable(false);
        script().reset();
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }

    // Looks at a shown window and keeps what is wrong with it.
    void look(QWidget* window, const QString& name) {
        QCoreApplication::processEvents();
        if (MainForm) MainForm->UpdateActions();
        if (words) {
            QSet<QString> seen;
            FitCheck::collectTexts(window, seen);
            for (const QString& t : seen) (*words)[t] = name;
            return;
        }
        for (const FitProblem& p : FitCheck::check(window, name)) problems << p.describe();
        if (!screens.isEmpty()) {
            QString file = name;
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")),
                         QStringLiteral("_"));
            window->grab().save(QDir(screens).filePath(
                QStringLiteral("%1_%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(file)));
        }
    }
    void lookAtDialog(QWidget* dialog, const QString& name) {
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        dialog->show();
        look(dialog, name);
        if (auto* tabs = dialog->findChild<QTabWidget*>()) {
            for (int i = 1; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                look(dialog, name + " tab " + QString::number(i + 1));
            }
            tabs->setCurrentIndex(0);
        }
        // Its pop-up menus, while it is shown (not the player menu of the calibration
        // window's camera view, which plays no files).
        for (QMenu* m : dialog->findChildren<QMenu*>()) {
            bool inView = false;
            for (QObject* p = m->parent(); p && p != dialog; p = p->parent())
                inView = inView || p->inherits("TVideoCameraDS");
            if (!inView && !m->actions().isEmpty())
                lookAtMenu(m, name + " pop-up " + m->objectName());
        }
        // A dialog fits on a 1024 x 768 screen, the smallest the program's main window is
        // made for (the test platform's own screen is 800 x 800).
        const QRect screen(0, 0, 1024, 768);
        if (dialog->frameGeometry().width() > screen.width() ||
            dialog->frameGeometry().height() > screen.height())
            problems << QStringLiteral("%1: %2 x %3 does not fit the screen %4 x %5")
                            .arg(name)
                            .arg(dialog->frameGeometry().width())
                            .arg(dialog->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height());
        dialog->hide();
    }
    void lookAtMenu(QMenu* menu, const QString& name) {
        if (!menu) return;
        emit menu->aboutToShow();
        menu->popup(QPoint(0, 0));
        look(menu, name);
        for (QAction* a : menu->actions())
            if (a->menu() && a->isVisible()) lookAtMenu(a->menu(), name + " > " + a->text());
        menu->hide();
    }

    void openEverything(const Language& l, const QString& profile);
    void closeEverything();

    QTemporaryDir home;
    std::vector<std::pair<const char*, QByteArray>> saved;
    // While set, look() gathers the words each window shows (word -> window).
    QMap<QString, QString>* words = nullptr;
    QString screens;
    int shot = 0;
    QStringList problems;
};

// Starts the program fresh in language l and opens every window, tab and menu.
void FitTest::openEverything(const Language& l, const QString& profile) {
    qputenv("USERPROFILE", profile.toUtf8());
    qputenv("HOME", profile.toUtf8());
    qputenv("LANG", *l.locale ? l.locale : "en_US.UTF-8");
    VirtualCamera::plug();
    ravo::app::createWindows();
    if (!*l.locale) MainForm->UpdateInterface(l.name);
    ASSERT_EQ(CommonData.CurrentLanguage.get(), l.name);
    MainForm->show();

    // The main window before and after connecting, with each mode's tool bar.
    look(MainForm, "main window");
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    look(MainForm, "main window, connected");
    for (TTntToolButton* mode : {MainForm->ChangeModeTB_Compare, MainForm->ChangeModeTB_Cross,
                                 MainForm->ChangeModeTB_VideoCtrl, MainForm->ChangeModeTB_Draw,
                                 MainForm->ChangeModeTB_DeviceCtrl}) {
        mode->click();
        look(MainForm, "main window, mode " + mode->objectName());
    }
    // Only the head's bar (Device Control Toolbar): the menu bar keeps all its items.
    MainForm->ChangeModeTB_DeviceCtrl->click();
    MainForm->NDevCtrlToolbarClick();
    QCoreApplication::processEvents();
    for (const FitProblem& p :
         FitCheck::check(MainForm->menuBar(), "main window, device control toolbar"))
        problems << p.describe();
    MainForm->NNormal_ScreenClick();
    MainForm->Connect_BtnClick();
    ASSERT_TRUE(Globals.CameraConnected);
    for (int tab = 0; tab < MainForm->PageControl1->count(); ++tab) {
        MainForm->PageControl1->setCurrentIndex(tab);
        look(MainForm, "main window, list tab " + QString::number(tab + 1));
    }
    for (QWidget* bar : {static_cast<QWidget*>(MainForm->ToolBar_ImageEdit1),
                         static_cast<QWidget*>(MainForm->ToolBar_ImageEdit2),
                         static_cast<QWidget*>(MainForm->ToolBar_ImageProcess)}) {
        bar->show();
        bar->raise();
        look(MainForm, "main window, " + bar->objectName());
        bar->hide();
    }

    // The menus of the menu bar and the pop-up menus.
    for (QAction* a : MainForm->menuBar()->actions())
        if (a->menu() && a->isVisible()) lookAtMenu(a->menu(), "menu " + a->text());
    // Every other menu: the pop-up menus of the main window, the camera view and the
    // dialogs (the menu bar's own were looked at above).
    QSet<QMenu*> barMenus;
    for (QAction* a : MainForm->menuBar()->actions())
        if (a->menu()) barMenus.insert(a->menu());
    for (QMenu* m : MainForm->findChildren<QMenu*>()) {
        bool inBar = false;
        for (QMenu* b : barMenus) inBar = inBar || b == m || b->isAncestorOf(m);
        bool inDialog = false;  // a dialog's pop-ups are looked at while it is shown
        for (QObject* p = m->parent(); p; p = p->parent())
            inDialog = inDialog || qobject_cast<QDialog*>(p);
        if (inBar || inDialog || m->actions().isEmpty()) continue;
        lookAtMenu(m, "pop-up " + (m->objectName().isEmpty() ? m->title() : m->objectName()));
    }

    // Every dialog.
    lookAtDialog(AboutQZDlg, "about");
    lookAtDialog(CompressorFilterDlg, "compressor");
    {
        // Its frame holds the label and the list of compressors however long their names,
        // and OK and Cancel stand centred under it.
        TCompressorFilterDlg* c = CompressorFilterDlg;
        for (QWidget* w : {static_cast<QWidget*>(c->CompressOptionInfo_Lab),
                           static_cast<QWidget*>(c->ComboBox1)})
            if (!c->Bevel1->geometry().contains(w->geometry()))
                problems << "compressor: " + w->objectName() + " leaves its frame";
        const QRect buttons = c->OKBtn->geometry() | c->CancelBtn->geometry();
        if (std::abs(buttons.center().x() - c->width() / 2) > 1)
            problems << QStringLiteral("compressor: OK and Cancel off centre (%1 of %2)")
                            .arg(buttons.center().x())
                            .arg(c->width());
    }
    lookAtDialog(SetRulerDlg, "ruler scale");
    // With the ratio locked the link picture joins the boxes; the widest size text of a
    // scale (four digits, two decimals and the longest unit) stays clear of it.
    SetRulerDlg->RulerRatio_RG.setItemIndex(1);
    SetRulerDlg->RulerRatio_RGClick();
    SetRulerDlg->hSize_Label->setText(QStringLiteral("1650.00 inch"));
    lookAtDialog(SetRulerDlg, "ruler scale, ratio locked");
    SetRulerDlg->RulerRatio_RG.setItemIndex(0);
    SetRulerDlg->RulerRatio_RGClick();
    lookAtDialog(NewScaleNameDlg, "new scale name");
    lookAtDialog(ShowMeasureInfoDlg, "label settings");
    MessageBoxDlg->Prepare(MessgeBoxData[MsgBox::WhetherExitQZ],
                           MessgeBoxData[MsgBox::AttentionTitle], 3, 1);
    lookAtDialog(MessageBoxDlg, "message box");
    MessageBoxDlg->Prepare(MessgeBoxData[MsgBox::WhetherSaveImage],
                           MessgeBoxData[MsgBox::AttentionTitle], MsgBoxSaveDontSave,
                           MsgIconQuestion);
    lookAtDialog(MessageBoxDlg, "save question");
    lookAtDialog(MainForm->Tools().TimingDialog(), "timed capture");
    lookAtDialog(MainForm->Tools().VideoToPicturesDialog(), "video to images");
    lookAtDialog(MainForm->Tools().PicturesToVideoDialog(), "images to video");
    lookAtDialog(MainForm->Tools().StatusWindow(), "tool status");
    lookAtDialog(MeasInfoForm, "measurement window");
    lookAtDialog(ImageViewForm, "image viewer");
    {
        const auto devices = ravo::media::listDevices();
        ASSERT_FALSE(devices.empty());
        TVideoFormatDlg format(ravo::media::deviceFormats(devices.front().devicePath),
                               ravo::media::VideoFormat{}, MainForm);
        lookAtDialog(&format, "video format");
        TVideoSourceDlg source(devices.front().devicePath, MainForm);
        lookAtDialog(&source, "video source");
    }
    // The file dialogs of the recordings (open for playing, save for recording).
    for (const bool save : {false, true}) {
        ravo::stills::ui::FileDialogRequest request;
        request.save = save;
        request.folder = profile;
        request.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
        QFileDialog dialog(MainForm);
        ravo::stills::ui::prepareFileDialog(dialog, request);
        // Looked at once the folder is listed: the list sizes its columns to what it shows.
        dialog.show();
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        ravo::test::waitFor([&] { return files->rowCount(files->index(profile)) > 0; }, 5000);
        lookAtDialog(&dialog, save ? "save video" : "open video");
    }
    for (const ravo::media::CompressorInfo& c : ravo::media::allCompressors()) {
        if (!ravo::media::encoderHasSettings(c.element)) continue;
        TCompressorConfigDlg config(c.element, MainForm);
        lookAtDialog(&config, "compressor settings " + c.element);
    }
    MainForm->Connect_BtnClick();
    lookAtDialog(CalibrateWindow, "calibration");
    // The calibration window is as wide as its picture: no strip beside it is left unpainted.
    if (CalibrateWindow->width() != CalibrateWindow->CalibrationCameraView->width() ||
        CalibrateWindow->TntPanel1->geometry().right() != CalibrateWindow->width() - 1)
        problems << QStringLiteral("calibration: window %1 px wide, picture %2 px")
                        .arg(CalibrateWindow->width())
                        .arg(CalibrateWindow->CalibrationCameraView->width());
}

TEST_P(FitTest, EveryTextFitsAndNothingCoversIt) {
    const Language& l = GetParam();
    openEverything(l, home.path());
    EXPECT_TRUE(problems.isEmpty()) << l.name << ": " << problems.size() << " problems\n"
                                    << problems.join("\n").toStdString();
}

void FitTest::closeEverything() {
    if (MainForm) ravo::app::destroyWindows();
    VirtualCamera::unplugAll();
    resetSettingsRecords();
    resetGlobals();
    ravo::lang::clearLangRecords();
}

// A text a window shows in English and shows unchanged in another language is English
// left over, unless that language's file has the same word (a name like "OK" or "BMP").
TEST_P(FitTest, NoEnglishLeftInAnotherLanguage) {
    const Language& l = GetParam();
    if (QLatin1String(l.name) == QLatin1String("English")) GTEST_SKIP();
    QMap<QString, QString> english, shown;
    QTemporaryDir englishHome;
    words = &english;
    openEverything(kLanguages[0], englishHome.path());
    closeEverything();
    words = &shown;
    openEverything(l, home.path());
    words = nullptr;

    QSet<QString> own;
    const ravo::profile::ProfileFile file(ravo::lang::languageFilePath(l.name));
    for (const QString& line : ravo::profile::decodeProfileText([&] {
                                   QFile f(file.path());
                                   f.open(QIODevice::ReadOnly);
                                   return f.readAll();
                               }())
                                   .split(QRegularExpression("[\r\n]+"))) {
        const int eq = line.indexOf('=');
        if (eq > 0) own.insert(line.mid(eq + 1).remove('&').trimmed());
    }
    // Texts that are the same in every language: the fixed texts of the program (the
    // title, the about box's version and copyright line, the table formats), the
    // cameras' own names, and the encoders' own labels of their settings.
    QSet<QString> same{"RAVO Viewer", ".txt", ".xls", ".xlsx"};
    for (const QString& t : english.keys())
        if (t.startsWith("Version ") || t.startsWith("Copyright")) same.insert(t);
    for (const auto& d : ravo::media::listDevices()) same.insert(d.friendlyName);
    for (const ravo::media::CompressorInfo& c : ravo::media::allCompressors())
        for (const ravo::media::EncoderProperty& p : ravo::media::encoderProperties(c.element))
            same.insert(ravo::media::propertyLabel(p));
    QStringList left;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QString& text = it.key();
        if (!english.contains(text) || own.contains(text) || same.contains(text)) continue;
        if (text.startsWith("USB") && text.contains(" # ")) continue;  // camera menu items
        // Figures, units and names of formats and files are the same in every language.
        if (!text.contains(QRegularExpression("[a-z]{3}"))) continue;
        left << it.value() + ": \"" + text + "\"";
    }
    EXPECT_TRUE(left.isEmpty()) << l.name << ": " << left.size() << " English texts\n"
                                << left.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, FitTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
