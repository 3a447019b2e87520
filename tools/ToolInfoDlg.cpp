/*
 * Builds the non-modal, always-on-top status window with one tab per tool. The timing-capture tab
 * shows what is left of the schedule against its settings, and each conversion tab has a status
 * label, a progress bar and buttons. The figures come from the controller's work and settings
 * records, and the conversions push their range, position and status through the TIVI_ and TIIV_
 * setters. Buttons open folders or call the controller's toggle and stop methods, and InfoShown
 * follows whether ShowInfoForm showed the window or one of its close paths hid it.
 */
#include "tools/ToolInfoDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>

#include "common/core/Globalvar.h"
#include "platform/vcl/HeldKeys.h"
#include "tools/ToolWidgets.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;
using ravo::vcl::make;

namespace {

// The key of a schedule's time unit word.
const char* unitKey(std::int32_t unit) {
    // Units outside 0..2 are clamped to the nearest key; for example 7 gives TCOM_HH.
    static const char* const keys[] = {"TCOM_SS", "TCOM_MM", "TCOM_HH"};
    return keys[std::clamp(unit, 0, 2)];
}

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// The folder when it exists, else the tool's default folder.
QString folderOrDefault(const QString& folder, const std::string& fallback) {
    return folderExists(folder) ? folder : fromUtf8(fallback);
}

}  // namespace

TToolInfoDlg::TToolInfoDlg(ToolsController& tools, QWidget* parent)
    : QDialog(parent), tools_(tools) {
    setObjectName(QStringLiteral("ToolInfoDlg"));
    setWindowTitle(QStringLiteral("Tool Information Form"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    setFixedSize(400, 300);

    Tool_Info_PC = make<TTntPageControl>(this, "Tool_Info_PC");
    Tool_Info_PC->setGeometry(0, 0, 400, 300);
    TITC_Info_TS = make<TTntTabSheet>(Tool_Info_PC, "TITC_Info_TS");
    TIVI_Info_TS = make<TTntTabSheet>(Tool_Info_PC, "TIVI_Info_TS");
    TIIV_Info_TS = make<TTntTabSheet>(Tool_Info_PC, "TIIV_Info_TS");
    Tool_Info_PC->addTab(TITC_Info_TS, QStringLiteral("Timing Capture"));
    Tool_Info_PC->addTab(TIVI_Info_TS, QStringLiteral("Video to Image"));
    Tool_Info_PC->addTab(TIIV_Info_TS, QStringLiteral("Image to Video"));

    // Every edit on this tab is read-only, since they only report the schedule.
    auto edit = [&](TTntLabeledEdit*& f, const char* name, const char* caption, int x, int y) {
        f = make<TTntLabeledEdit>(TITC_Info_TS, name);
        f->EditLabel->setText(QString::fromLatin1(caption));
        f->setReadOnly(true);
        f->place(x, y, 180);
    };
    edit(TITC_FileType_LE, "TITC_FileType_LE", "File Type", 8, 24);
    edit(TITC_FileNum_LE, "TITC_FileNum_LE", "Files Number", 200, 24);
    edit(TITC_StartTime_LE, "TITC_StartTime_LE", "Start Time", 8, 72);
    edit(TITC_IntervalTime_LE, "TITC_IntervalTime_LE", "Interval Time", 200, 72);
    edit(TITC_RecTime_LE, "TITC_RecTime_LE", "Recording Time", 8, 120);
    edit(TITC_FuncStatus_LE, "TITC_FuncStatus_LE", "Function Status", 200, 120);
    // The seconds of a long schedule run to twelve digits each: the whole row for them.
    edit(TITC_TotalTime_LE, "TITC_TotalTime_LE", "Total Time", 8, 168);
    TITC_TotalTime_LE->place(8, 168, 380);
    auto button = [&](TTntBitBtn*& f, QWidget* page, const char* name, const char* caption, int x,
                      int y, void (TToolInfoDlg::*handler)()) {
        f = make<TTntBitBtn>(page, name);
        f->setText(QString::fromLatin1(caption));
        f->setGeometry(x, y, 120, 26);
        // The handler is a member pointer, so one lambda serves every button and calls it on this
        // dialog.
        connect(f, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(TITC_SavingFolder_Btn, TITC_Info_TS, "TITC_SavingFolder_Btn", " Open Saving Folder", 8,
           220, &TToolInfoDlg::TITC_SavingFolder_BtnClick);
    button(TITC_Enable_Btn, TITC_Info_TS, "TITC_Enable_Btn", "Enable", 136, 220,
           &TToolInfoDlg::TITC_Enable_BtnClick);
    button(TITC_Close_Btn, TITC_Info_TS, "TITC_Close_Btn", "Close", 264, 220,
           &TToolInfoDlg::HideInfoForm);
    TITC_Enable_Btn->setEnabled(false);

    auto page = [&](QWidget* sheet, const char* p, TTntLabel*& lab, QProgressBar*& bar,
                    TTntStaticText*& info, TTntBitBtn*& src, TTntBitBtn*& sav, TTntBitBtn*& endis,
                    TTntBitBtn*& close, void (TToolInfoDlg::*srcH)(), void (TToolInfoDlg::*savH)(),
                    void (TToolInfoDlg::*endisH)()) {
        // Both conversion tabs share one layout, and object names are built from the prefix; for
        // example "TIVI" gives TIVI_Status_Lab.
        const QByteArray prefix(p);
        info = make<TTntStaticText>(sheet, (prefix + "_StatusInfo_ST").constData());
        info->setText(QStringLiteral("Processing status"));
        info->setGeometry(8, 16, 380, 18);
        lab = make<TTntLabel>(sheet, (prefix + "_Status_Lab").constData());
        lab->setAlignment(Qt::AlignCenter);
        lab->setText(QStringLiteral("0%"));
        lab->setGeometry(8, 40, 380, 18);
        bar = make<QProgressBar>(sheet, (prefix + "_ConvertStatus_PB").constData());
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setGeometry(8, 64, 380, 22);
        button(src, sheet, (prefix + "_SourceFolder_Btn").constData(), "Open Source Folder", 8, 120,
               srcH);
        button(sav, sheet, (prefix + "_SavingFolder_Btn").constData(), "Open Saving Folder", 136,
               120, savH);
        button(endis, sheet, (prefix + "_EnDis_Btn").constData(), "Enable/Disable", 8, 220, endisH);
        button(close, sheet, (prefix + "_Close_Btn").constData(), "Close", 264, 220,
               &TToolInfoDlg::HideInfoForm);
        endis->setEnabled(false);
    };
    page(TIVI_Info_TS, "TIVI", TIVI_Status_Lab, TIVI_ConvertStatus_PB, TIVI_StatusInfo_ST,
         TIVI_SourceFolder_Btn, TIVI_SavingFolder_Btn, TIVI_EnDis_Btn, TIVI_Close_Btn,
         &TToolInfoDlg::TIVI_SourceFolder_BtnClick, &TToolInfoDlg::TIVI_SavingFolder_BtnClick,
         &TToolInfoDlg::TIVI_EnDis_BtnClick);
    page(TIIV_Info_TS, "TIIV", TIIV_Status_Lab, TIIV_ConvertStatus_PB, TIIV_StatusInfo_ST,
         TIIV_SourceFolder_Btn, TIIV_SavingFolder_Btn, TIIV_EnDis_Btn, TIIV_Close_Btn,
         &TToolInfoDlg::TIIV_SourceFolder_BtnClick, &TToolInfoDlg::TIIV_SavingFolder_BtnClick,
         &TToolInfoDlg::TIIV_EnDis_BtnClick);

    tools_.Attach(this);
    tools_.ToolInformation_InfoSet();
    ravo::vcl::actOncePerPress(this);  // a held Return toggles no tool and opens no folder twice
}

void TToolInfoDlg::showEvent(QShowEvent* e) {
    tools_.ToolInformation_InfoSet();
    const QRect main = tools_.WindowSeams().windowGeometry();
    // Centres itself on the main window at every showing.
    move(main.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(e);
}

void TToolInfoDlg::closeEvent(QCloseEvent* e) {
    // InfoShown goes to 0 on every way out: here, in reject and in HideInfoForm.
    InfoShown = 0;
    e->accept();  // a close only hides the window
}

void TToolInfoDlg::keyPressEvent(QKeyEvent* e) {
    // A focused button takes Return itself. Anywhere else the window would click the
    // default button it chose (Close or a tool's Enable, whichever came first): a Return
    // meant for another window (a question the main window's short-cut opened) would hide
    // this one or toggle a tool. Here it does nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TToolInfoDlg::reject() {
    InfoShown = 0;
    QDialog::reject();
}

void TToolInfoDlg::ShowInfoForm() {
    // A call while the window is visible does nothing, so the flags are set and the timing figures
    // filled only on a real showing.
    if (isVisible()) return;
    show();
    InfoShown = 1;
    HideOnClose = 1;
    TITC_InfoUpdate();
}

void TToolInfoDlg::CloseInfoForm() {
    if (!isVisible()) return;
    HideOnClose = 0;
    close();
}

void TToolInfoDlg::HideInfoForm() {
    hide();
    InfoShown = 0;
}

void TToolInfoDlg::UpdateFuncStatus() {
    // Only changed texts are written: the main window's idle update runs this too. The
    // status field shows the state ("Enabled"), a button the action it takes ("Disable").
    auto put = [](auto* w, const QString& text) {
        if (w->text() != text) w->setText(text);
    };
    auto action = [](bool running) {
        return toolMessage(running ? "ToolDisable_Btn" : "ToolEnable_Btn");
    };
    // The work record's Running decides the timing-capture texts, while the two conversions go by
    // global flags.
    const bool tc = tools_.TimedCaptureWork().Running != 0;
    put(TITC_FuncStatus_LE, toolText(tc ? "TCOM_Enable" : "TCOM_Disable"));
    put(TITC_Enable_Btn, action(tc));
    put(TIVI_EnDis_Btn, action(Globals.Vid2ImgRunning));
    put(TIIV_EnDis_Btn, action(Globals.Img2VidRunning));
}

void TToolInfoDlg::TITC_InfoUpdate() {
    UpdateFuncStatus();
    // w holds what is left of the running schedule and s the settings it started from; each field
    // shows w's value with s's total in brackets.
    const TIMEING_CAPTURE_INFO& w = tools_.TimedCaptureWork();
    const TIMEING_CAPTURE_INFO& s = tools_.TimedCaptureSettings();
    static const char* const types[] = {"BMP", "JPG", "AVI"};
    TITC_FileType_LE->setText(QString::fromLatin1(types[std::clamp(w.FileType, 0, 2)]));
    // The word follows the total: one file, one hour; the plural otherwise.
    auto figure = [](qint64 left, qint64 all, const QString& word) {
        // For example 3 of 10 files left gives "3 [ 10 " followed by the counted word and "]".
        return QStringLiteral("%1 [ %2 %3]").arg(left).arg(all).arg(word);
    };
    auto counted = [](qint64 all, const char* key) { return countedToolText(key, all); };
    // Each figure is read from its start: the value left comes first.
    auto put = [](TTntLabeledEdit* e, const QString& text) {
        e->setText(text);
        e->setCursorPosition(0);
    };
    // The unit word is taken from the work record's unit and counted by the settings' total.
    auto unit = [&](qint64 all, std::int32_t u) { return counted(all, unitKey(u)); };
    put(TITC_FileNum_LE,
        figure(w.FilesNumber, s.FilesNumber, counted(s.FilesNumber, "TCOM_Files")));
    put(TITC_StartTime_LE, figure(w.StartTime, s.StartTime, unit(s.StartTime, w.StartUnit)));
    put(TITC_IntervalTime_LE,
        figure(w.IntervalTime, s.IntervalTime, unit(s.IntervalTime, w.IntervalUnit)));
    put(TITC_RecTime_LE, figure(w.RecordTime, s.RecordTime, unit(s.RecordTime, w.RecordUnit)));
    // Record time is shown enabled only for an AVI schedule, type 2.
    TITC_RecTime_LE->setEnabled(w.FileType == 2);
    put(TITC_TotalTime_LE,
        figure(qint64(w.TotalSeconds), qint64(s.TotalSeconds), toolText("TCOM_SS")));
}

void TToolInfoDlg::TIVI_SetProgressRange(std::int32_t maximum, std::int32_t minimum) {
    TIVI_ConvertStatus_PB->setMaximum(maximum);
    TIVI_ConvertStatus_PB->setMinimum(minimum);
}
namespace {
// The bar shows the percentage the status label shows (rounded up), not its own.
void setBarPosition(QProgressBar* bar, std::int32_t position) {
    bar->setValue(position);
    // The percentage counts from the minimum: range 0..200 at 50 gives progressPercent(50, 200).
    // The 64-bit operands keep ranges near the int32 limits from overflowing.
    bar->setFormat(QString::number(progressPercent(qint64(bar->value()) - bar->minimum(),
                                                   qint64(bar->maximum()) - bar->minimum())) +
                   QStringLiteral("%"));
    // repaint paints at once instead of waiting for the event loop.
    bar->repaint();
}
}  // namespace

void TToolInfoDlg::TIVI_SetProgress(std::int32_t position) {
    setBarPosition(TIVI_ConvertStatus_PB, position);
}
void TToolInfoDlg::TIVI_SetStatus(const QString& text) {
    TIVI_Status_Lab->setText(text);
}
void TToolInfoDlg::TIIV_SetProgressRange(std::int32_t maximum, std::int32_t minimum) {
    TIIV_ConvertStatus_PB->setMaximum(maximum);
    TIIV_ConvertStatus_PB->setMinimum(minimum);
}
void TToolInfoDlg::TIIV_SetProgress(std::int32_t position) {
    setBarPosition(TIIV_ConvertStatus_PB, position);
}
void TToolInfoDlg::TIIV_SetStatus(const QString& text) {
    TIIV_Status_Lab->setText(text);
}

// One button both starts and stops the schedule; UpdateFuncStatus sets its text to the action it
// takes.
void TToolInfoDlg::TITC_Enable_BtnClick() {
    tools_.ToggleTimedCapture();
}

void TToolInfoDlg::TITC_SavingFolder_BtnClick() {
    // Opens the running schedule's saving folder, or the tool's default when that folder no longer
    // exists.
    openFolder(folderOrDefault(fromUtf8(tools_.TimedCaptureWork().SavePath), ToolSaveFolder[1]));
}
void TToolInfoDlg::TIVI_SourceFolder_BtnClick() {
    openFolder(tools_.ConversionSourceFolder(ToolsController::Conversion::VideoToPictures));
}
void TToolInfoDlg::TIVI_SavingFolder_BtnClick() {
    openFolder(tools_.ConversionSaveFolder(ToolsController::Conversion::VideoToPictures));
}
void TToolInfoDlg::TIIV_SourceFolder_BtnClick() {
    openFolder(tools_.ConversionSourceFolder(ToolsController::Conversion::PicturesToVideo));
}
void TToolInfoDlg::TIIV_SavingFolder_BtnClick() {
    openFolder(tools_.ConversionSaveFolder(ToolsController::Conversion::PicturesToVideo));
}
void TToolInfoDlg::TIVI_EnDis_BtnClick() {
    // On a conversion tab the Enable/Disable button only calls StopConversion for that conversion.
    tools_.StopConversion(ToolsController::Conversion::VideoToPictures);
}
void TToolInfoDlg::TIIV_EnDis_BtnClick() {
    tools_.StopConversion(ToolsController::Conversion::PicturesToVideo);
}
