/*
 * Builds and runs the timing-capture dialog: number edits with unit boxes, file type, JPEG
 * quality, folder mode and saving path. Every change is kept in Settings and turned into a total
 * time. The constructor lays out the controls with editing_ set, makes each tool folder, and hands
 * a fresh Settings to the controller through ResetTimedCapture before it connects the signals.
 * showEvent reloads Settings from the controller and remembers them and the JPEG quality; Execute
 * passes Settings to ReadyTimedCaptureRun, and reject writes the remembered values back into the
 * controls. Folder work goes through the shared SaveFolderFields, which sets the same editing_
 * guard around its own writes.
 */
#include "tools/TimingCapDlg.h"

#include <QComboBox>
#include <QDir>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/system/PathHelpers.h"
#include "platform/system/Shell.h"
#include "platform/vcl/HeldKeys.h"
#include "stills/StillsSettings.h"
#include "tools/ToolsController.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;
using ravo::vcl::make;
namespace sui = ravo::stills::ui;

namespace {
// Clamps type into 0..2, so any file-type index picks one of the three entries of
// TimingCapFolderPrefix; for example -1 gives entry 0 and 5 gives entry 2.
QString prefixOf(int type) {
    return QString::fromLatin1(TimingCapFolderPrefix[std::clamp(type, 0, 2)]);
}
}  // namespace

TTimingCapDlg::TTimingCapDlg(ToolsController& tools, QWidget* parent)
    : QDialog(parent), tools_(tools) {
    setObjectName(QStringLiteral("TimingCapDlg"));
    setWindowTitle(QStringLiteral("Timing Capture"));
    setFixedSize(460, 400);
    // Held true through construction, because TC_NumberEditChange, TC_UnitChange and the
    // folder-name handlers return at once while it is set; it is cleared only after every signal
    // is connected.
    editing_ = true;

    // Creates a labelled edit with its caption, starting text and maximum length; maxLen 4 keeps
    // each number to four digits, so 9999 at most.
    auto edit = [&](TTntLabeledEdit*& f, const char* name, const char* caption, const char* text,
                    int maxLen, int x, int y, int w) {
        f = make<TTntLabeledEdit>(this, name);
        f->EditLabel->setText(QString::fromLatin1(caption));
        f->setText(QString::fromLatin1(text));
        f->setMaxLength(maxLen);
        f->place(x, y, w);
    };
    // Each unit box lists seconds, minutes and hours in that order, so its index 0, 1 or 2 is the
    // unit number that Settings and totalTime take.
    auto unitBox = [&](TTntComboBox*& f, const char* name, int x, int y) {
        f = make<TTntComboBox>(this, name);
        f->addItems({QStringLiteral("sec."), QStringLiteral("min."), QStringLiteral("hour")});
        f->setCurrentIndex(0);
        f->setGeometry(x, y, 70, 22);
    };
    edit(TC_StartTime_LE, "TC_StartTime_LE", "Start time", "0", 4, 8, 24, 60);
    unitBox(TC_StartTimeUnit_CB, "TC_StartTimeUnit_CB", 72, 24);
    edit(TC_IntervalTime_LE, "TC_IntervalTime_LE", "Interval time", "1", 4, 160, 24, 60);
    unitBox(TC_IntervalTimeUnit_CB, "TC_IntervalTimeUnit_CB", 224, 24);
    edit(TC_FilesNumber_LE, "TC_FilesNumber_LE", "Files number", "1", 4, 312, 24, 60);
    edit(TC_RecordTime_LE, "TC_RecordTime_LE", "Record Time", "10", 4, 8, 72, 60);
    unitBox(TC_RecordTimeUnit_CB, "TC_RecordTimeUnit_CB", 72, 72);
    edit(TC_TotalTime_LE, "TC_TotalTime_LE", "Total time", "", 16, 160, 72, 140);
    TC_TotalTime_LE->setReadOnly(true);
    // Record time applies only to AVI; TC_TotalTimeSet enables these two again when the file type
    // is 2.
    TC_RecordTime_LE->setEnabled(false);
    TC_RecordTimeUnit_CB->setEnabled(false);

    TC_FileType_RG = makeRadioGroup(this, "TC_FileType_RG", QStringLiteral("Saving file type"),
                                    {"BMP", "JPG", "AVI"}, QRect(8, 104, 140, 90));
    // Item 1 (JPG) is the starting file type, and the tool folders and the total time below follow
    // it.
    TC_FileType_RG.setItemIndex(1);
    TC_JPG_Quility_RG = makeRadioGroup(this, "TC_JPG_Quility_RG", QStringLiteral("JPG Quility"),
                                       {"High", "Middle", "Low"}, QRect(156, 104, 140, 90));
    TC_JPG_Quility_RG.setItemIndex(1);
    TC_SaveScale_CB = make<TTntCheckBox>(this, "TC_SaveScale_CB");
    TC_SaveScale_CB->setText(QStringLiteral("Save Scale"));
    TC_SaveScale_CB->setGeometry(304, 110, 150, 22);
    TC_Compression_Btn = make<TTntButton>(this, "TC_Compression_Btn");
    TC_Compression_Btn->setText(QStringLiteral("Video Compressor"));
    TC_Compression_Btn->setGeometry(304, 140, 140, 26);
    TC_Compression_Btn->setEnabled(false);
    TC_Compression_Btn->hide();

    TC_FolderGenerateMode_RG = makeRadioGroup(
        this, "TC_FolderGenerateMode_RG", QStringLiteral("Folder name generate mode"),
        {"Auto", "Key in", "Assign"}, QRect(8, 200, 440, 50), true);
    TC_FolderGenerateMode_RG.setItemIndex(0);
    edit(TC_FolderName_LE, "TC_FolderName_LE", "Folder name", "", 32, 8, 276, 200);
    TC_FolderName_LE->setReadOnly(true);
    edit(TC_SavePath_LE, "TC_SavePath_LE", "Saving path", "", 32767, 8, 320, 330);
    TC_SavePath_LE->setReadOnly(true);
    TC_SavePath_Btn = make<TTntButton>(this, "TC_SavePath_Btn");
    TC_SavePath_Btn->setText(QStringLiteral("Save Folder"));
    TC_SavePath_Btn->setGeometry(344, 318, 100, 26);
    TC_Execute_Btn = make<TTntButton>(this, "TC_Execute_Btn");
    TC_Execute_Btn->setText(QStringLiteral("Execute"));
    TC_Execute_Btn->setGeometry(240, 360, 100, 28);
    TC_Execute_Btn->setDefault(true);
    TC_Cancel_Btn = make<TTntButton>(this, "TC_Cancel_Btn");
    TC_Cancel_Btn->setText(QStringLiteral("Cancel"));
    TC_Cancel_Btn->setGeometry(348, 360, 100, 28);

    // folder_ works on these controls directly and shares editing_, so TC_FolderName_LEChange
    // ignores folder_'s own writes to the name edit.
    folder_.Mode = &TC_FolderGenerateMode_RG;
    folder_.Name = TC_FolderName_LE;
    folder_.Path = TC_SavePath_LE;
    folder_.Browse = TC_SavePath_Btn;
    folder_.PrefixOf = prefixOf;
    folder_.Editing = &editing_;

    // Creation: records, state, fallbacks, default folders.
    tools_.TimingCapture_InfoSet();
    // Settings starts empty, and storeValues then copies in the controls' starting values, so
    // Settings matches what the dialog shows before anything is edited.
    Settings = TIMEING_CAPTURE_INFO{};
    TC_JPG_Quility_RG.setItemIndex(Globals.JpegQualityIndex);
    storeValues();
    // Makes the tool folder of every file type, 0 BMP, 1 JPG and 2 AVI, before the first capture.
    for (int type = 0; type < 3; ++type) {
        const QString folder = folder_.toolFolder(type);
        // A folder that cannot be made now is made again when a capture starts, which then
        // tells why it cannot save; the program starts all the same.
        if (!makeFolder(folder)) ravo::log::append("Cannot create " + folder.toStdString());
    }
    const int type = TC_FileType_RG.itemIndex();
    TC_SavePath_LE->setText(folder_.toolFolder(type));
    // Entry 1 of ToolSourceFolder and ToolSaveFolder serves the timing capture; the status window
    // opens this save folder when the schedule's own folder is gone.
    ToolSourceFolder[1].clear();
    ToolSaveFolder[1] = sui::defaultListFolder(type).toStdString();
    Settings.SavePath = TC_SavePath_LE->text().toStdString();
    // The schedule's records start from these settings, the clock at rest.
    tools_.ResetTimedCapture(Settings);

    // Each number edit passes itself in, and TC_NumberEditChange picks its fallback and its checks
    // by comparing that pointer.
    for (TTntLabeledEdit* e :
         {TC_StartTime_LE, TC_IntervalTime_LE, TC_FilesNumber_LE, TC_RecordTime_LE})
        connect(e, &QLineEdit::textChanged, this, [this, e] { TC_NumberEditChange(e); });
    connect(TC_StartTimeUnit_CB, &QComboBox::currentIndexChanged, this,
            [this] { TC_UnitChange(0); });
    connect(TC_IntervalTimeUnit_CB, &QComboBox::currentIndexChanged, this,
            [this] { TC_UnitChange(1); });
    connect(TC_RecordTimeUnit_CB, &QComboBox::currentIndexChanged, this,
            [this] { TC_UnitChange(2); });
    connect(TC_FileType_RG.group, &QButtonGroup::idClicked, this,
            [this] { TC_FileType_RGClick(); });
    connect(TC_JPG_Quility_RG.group, &QButtonGroup::idClicked, this,
            [this] { TC_JPG_Quility_RGClick(); });
    connect(TC_SaveScale_CB, &QCheckBox::toggled, this, [this] { TC_SaveScale_CBClick(); });
    connect(TC_Compression_Btn, &QPushButton::clicked, this, [this] { TC_Compression_BtnClick(); });
    connect(TC_FolderGenerateMode_RG.group, &QButtonGroup::idClicked, this,
            [this] { TC_FolderGenerateMode_RGClick(); });
    connect(TC_FolderName_LE, &QLineEdit::textChanged, this, [this] { TC_FolderName_LEChange(); });
    connect(TC_FolderName_LE, &QLineEdit::editingFinished, this,
            [this] { TC_FolderName_LEExit(); });
    connect(TC_SavePath_Btn, &QPushButton::clicked, this, [this] { TC_SavePath_BtnClick(); });
    // The dialog closes with accept only when TC_Execute_BtnClick reports a readied run; otherwise
    // it stays open after the error was shown.
    connect(TC_Execute_Btn, &QPushButton::clicked, this, [this] {
        if (TC_Execute_BtnClick()) accept();
    });
    connect(TC_Cancel_Btn, &QPushButton::clicked, this, [this] { reject(); });
    editing_ = false;
    ravo::vcl::actOncePerPress(this);
    tools_.Attach(this);
}

// Copies the controls into Settings; toUInt and toInt give 0 for text they cannot read. SavePath,
// FolderMode, SaveScale and the totals are left alone, because their own handlers set them.
void TTimingCapDlg::storeValues() {
    TIMEING_CAPTURE_INFO& s = Settings;
    s.StartTime = TC_StartTime_LE->text().toUInt();
    s.IntervalTime = TC_IntervalTime_LE->text().toUInt();
    s.RecordTime = TC_RecordTime_LE->text().toUInt();
    s.StartUnit = TC_StartTimeUnit_CB->currentIndex();
    s.IntervalUnit = TC_IntervalTimeUnit_CB->currentIndex();
    s.RecordUnit = TC_RecordTimeUnit_CB->currentIndex();
    s.FilesNumber = TC_FilesNumber_LE->text().toInt();
    s.FileType = TC_FileType_RG.itemIndex();
}

void TTimingCapDlg::showEvent(QShowEvent* e) {
    // The dialog shows the schedule's settings as they are now.
    Settings = tools_.TimedCaptureSettings();
    // This copy is what reject restores, so Cancel returns to the state at this showing, not at
    // construction.
    settingsAtShow_ = Settings;
    tools_.TimingCapture_InfoSet();
    // The quality shown is the program's, also when it was changed from the menu since.
    qualityAtShow_ = Globals.JpegQualityIndex;
    TC_JPG_Quility_RG.setItemIndex(qualityAtShow_);
    // The total is recounted from the controls, which also rewrites the totals in Settings; the
    // folder-mode handler then puts a saving path fitting the current mode.
    TC_TotalTimeSet();
    TC_FolderGenerateMode_RGClick();
    ToolSaveFolder[1] = sui::defaultListFolder(TC_FileType_RG.itemIndex()).toStdString();
    QDialog::showEvent(e);
}

// Record time falls back to 10 and the other numbers to 1; an emptied start time also gets 1, and
// only non-digit text in it resets to 0.
QString TTimingCapDlg::fallbackOf(TTntLabeledEdit* edit) const {
    return edit == TC_RecordTime_LE ? QStringLiteral("10") : QStringLiteral("1");
}

// A bad value is replaced by setText, which emits textChanged and enters this handler again with
// the replacement. That second pass reaches the recount at the end; for example a typed 0 in
// Interval time becomes 1, and the second call counts with 1.
void TTimingCapDlg::TC_NumberEditChange(TTntLabeledEdit* edit) {
    if (editing_) return;
    const QString text = edit->text();
    if (text.isEmpty()) {
        edit->setText(fallbackOf(edit));
        return;
    }
    if (!IsDigitString(QStringView(text))) {
        showToolError("PleaseInputNumber_MsgBox");
        edit->setText(edit == TC_StartTime_LE ? QStringLiteral("0") : fallbackOf(edit));
        return;
    }
    // Only start time may be zero; a zero interval, file count or record time is replaced by its
    // fallback.
    if (edit != TC_StartTime_LE && text.toUInt() == 0) {
        edit->setText(fallbackOf(edit));
        return;
    }
    TC_TotalTimeSet();
    storeValues();
}

// The index is unused: any unit change recounts with all three unit boxes.
void TTimingCapDlg::TC_UnitChange(int) {
    if (editing_) return;
    TC_TotalTimeSet();
    storeValues();
}

// Recounts from the current controls rather than from Settings, then fits the controls to the
// type: record time and the compressor for AVI, quality enabled only for JPG and hidden for AVI,
// and Save Scale unavailable for AVI.
void TTimingCapDlg::TC_TotalTimeSet() {
    const int type = TC_FileType_RG.itemIndex();
    Settings.FileType = type;
    const TotalTimeFigures t =
        totalTime(type, TC_FilesNumber_LE->text().toUInt(), TC_StartTime_LE->text().toUInt(),
                  TC_StartTimeUnit_CB->currentIndex(), TC_IntervalTime_LE->text().toUInt(),
                  TC_IntervalTimeUnit_CB->currentIndex(), TC_RecordTime_LE->text().toUInt(),
                  TC_RecordTimeUnit_CB->currentIndex());
    // When totalTime counted an AVI schedule, the total is worded in the record unit; otherwise it
    // is worded in the interval unit.
    QComboBox* unitBox = t.avi ? TC_RecordTimeUnit_CB : TC_IntervalTimeUnit_CB;
    TC_TotalTime_LE->setText(
        QString::fromStdString(totalTimeText(t, unitBox->currentText().toStdString())));
    const bool avi = type == 2;
    TC_RecordTime_LE->setEnabled(avi);
    TC_RecordTimeUnit_CB->setEnabled(avi);
    TC_Compression_Btn->setEnabled(avi);
    TC_Compression_Btn->setVisible(avi);
    TC_JPG_Quility_RG.box->setVisible(!avi);
    TC_JPG_Quility_RG.box->setEnabled(type == 1);
    TC_SaveScale_CB->setChecked(false);  // runs its handler: SaveScale is cleared
    TC_SaveScale_CB->setEnabled(!avi);
    Settings.TotalTime = t.TotalTime;
    Settings.TotalSeconds = t.TotalSeconds;
}

// A type change both recounts and moves the saving path to the new type's list folder and prefix.
void TTimingCapDlg::TC_FileType_RGClick() {
    Settings.FileType = TC_FileType_RG.itemIndex();
    TC_TotalTimeSet();
    TC_SavePathSet();
}

// The quality is applied to the program at once; reject takes it back to qualityAtShow_ if the
// dialog is cancelled.
void TTimingCapDlg::TC_JPG_Quility_RGClick() {
    tools_.StillListSeams().chooseJpegQuality(TC_JPG_Quility_RG.itemIndex());
}

void TTimingCapDlg::TC_SaveScale_CBClick() {
    Settings.SaveScale = TC_SaveScale_CB->isChecked();
}

void TTimingCapDlg::TC_Compression_BtnClick() {
    tools_.CameraSeams().chooseVideoCompressor();
}

// Sets which folder controls the mode allows, then a saving path fitting that mode.
void TTimingCapDlg::TC_FolderGenerateMode_RGClick() {
    Settings.FolderMode = folder_.applyMode();
    TC_SavePathSet();
}

void TTimingCapDlg::TC_SavePathSet() {
    const int type = TC_FileType_RG.itemIndex();
    Settings.FileType = type;
    Settings.SavePath = folder_.setSavePath(type, tools_.StillListSeams()).toStdString();
}

// Settings follows only names that nameChanged accepts; any other edit leaves the saving path as
// it was.
void TTimingCapDlg::TC_FolderName_LEChange() {
    QString path;
    if (folder_.nameChanged(TC_FileType_RG.itemIndex(), path))
        Settings.SavePath = path.toStdString();
}

// toldName_ is handed to the same check on each leaving and again on Execute.
void TTimingCapDlg::TC_FolderName_LEExit() {
    folder_.nameLeft(TC_FileType_RG.itemIndex(), toldName_);
}

// Settings.SavePath changes only when the picker returns a folder; cancelling the picker changes
// nothing.
void TTimingCapDlg::TC_SavePath_BtnClick() {
    QString folder;
    if (folder_.browse(this, folder)) Settings.SavePath = folder.toStdString();
}

bool TTimingCapDlg::TC_Execute_BtnClick() {
    // No folder name: nothing can start; the dialog stays open and says what is missing.
    if (TC_FolderName_LE->text().isEmpty()) {
        showToolError("PleaseInputFolderName_MsgBox");
        return false;
    }
    const int type = TC_FileType_RG.itemIndex();
    // A typed name is checked again here, since the user can press Execute without leaving the
    // field.
    if (folder_.mode() == 1 && !folder_.typedNameAccepted(type, toldName_)) return false;
    // No folder to save in (an unwritable data folder): nothing is started.
    Settings.FileType = type;
    if (!tools_.ReadyTimedCaptureRun(Settings)) return false;
    // The list tab of the type is opened only after the run was readied.
    tools_.StillListSeams().openListTab(type);
    return true;
}

void TTimingCapDlg::reject() {
    if (Globals.JpegQualityIndex != qualityAtShow_) {
        tools_.StillListSeams().chooseJpegQuality(qualityAtShow_);
        TC_JPG_Quility_RG.setItemIndex(qualityAtShow_);
    }
    // What was typed and chosen here stays out of the settings a later start (the status
    // window's Enable) loads the schedule from: the controls show the settings again.
    const TIMEING_CAPTURE_INFO& s = settingsAtShow_;
    // editing_ keeps the handlers from recounting and storing each value as it is written back;
    // TC_TotalTimeSet then recounts once.
    editing_ = true;
    TC_StartTime_LE->setText(QString::number(s.StartTime));
    TC_IntervalTime_LE->setText(QString::number(s.IntervalTime));
    TC_FilesNumber_LE->setText(QString::number(s.FilesNumber));
    TC_RecordTime_LE->setText(QString::number(s.RecordTime));
    TC_StartTimeUnit_CB->setCurrentIndex(s.StartUnit);
    TC_IntervalTimeUnit_CB->setCurrentIndex(s.IntervalUnit);
    TC_RecordTimeUnit_CB->setCurrentIndex(s.RecordUnit);
    TC_FileType_RG.setItemIndex(s.FileType);
    TC_FolderGenerateMode_RG.setItemIndex(s.FolderMode);
    folder_.applyMode();
    TC_SavePath_LE->setText(QString::fromStdString(s.SavePath));
    // The name shown is the last part of the restored path.
    TC_FolderName_LE->setText(WideExtractFileName(TC_SavePath_LE->text()));
    TC_TotalTimeSet();
    TC_SaveScale_CB->setChecked(s.SaveScale);
    editing_ = false;
    // Assigned last because TC_TotalTimeSet and the Save Scale handler write into Settings, so the
    // remembered copy overrides both.
    Settings = s;
    QDialog::reject();
}
