#include "tools/TimingCapDlg.h"

#include <QComboBox>
#include <QDir>

#include "app/LanguageText.h"
#include "app/MainForm.h"
#include "stills/StillsController.h"
#include "app/MessageBox.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "core/Log.h"
#include "platform/system/PathHelpers.h"
#include "platform/system/Shell.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;
using ravo::vcl::make;
namespace sui = ravo::stills::ui;

TTimingCapDlg* TimingCapDlg = nullptr;

namespace {
QString prefixOf(int type) {
    return QString::fromLatin1(TimingCapFolderPrefix[std::clamp(type, 0, 2)]);
}
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
}  // namespace

TTimingCapDlg::TTimingCapDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimingCapDlg"));
    setWindowTitle(QStringLiteral("Timing Capture"));
    setFixedSize(460, 400);
    editing_ = true;

    auto edit = [&](TTntLabeledEdit*& f, const char* name, const char* caption, const char* text,
                    int maxLen, int x, int y, int w) {
        f = make<TTntLabeledEdit>(this, name);
        f->EditLabel->setText(QString::fromLatin1(caption));
        f->setText(QString::fromLatin1(text));
        f->setMaxLength(maxLen);
        f->place(x, y, w);
    };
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
    TC_RecordTime_LE->setEnabled(false);
    TC_RecordTimeUnit_CB->setEnabled(false);

    TC_FileType_RG = makeRadioGroup(this, "TC_FileType_RG", QStringLiteral("Saving file type"),
                                    {"BMP", "JPG", "AVI"}, QRect(8, 104, 140, 90));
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

    // Creation: records, state, fallbacks, default folders.
    if (MainForm) MainForm->TimingCapture_InfoSet();
    resetTimingRecords();
    TC_ResetState();
    TC_JPG_Quility_RG.setItemIndex(Globals.JpegQualityIndex);
    storeValues();
    for (int type = 0; type < 3; ++type) {
        const QString folder = joinPath(sui::defaultListFolder(type), prefixOf(type));
        // A folder that cannot be made now is made again when a capture starts, which then
        // tells why it cannot save; the program starts all the same.
        if (!makeFolder(folder)) ravo::log::append("Cannot create " + folder.toStdString());
    }
    const int type = TC_FileType_RG.itemIndex();
    TC_SavePath_LE->setText(joinPath(sui::defaultListFolder(type), prefixOf(type)));
    ToolSourceFolder[1].clear();
    ToolSaveFolder[1] = sui::defaultListFolder(type).toStdString();
    TimingCapSettings.SavePath = TC_SavePath_LE->text().toStdString();
    TC_LoadCountdown(0);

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
    connect(TC_Execute_Btn, &QPushButton::clicked, this, [this] {
        if (TC_Execute_BtnClick()) accept();
    });
    connect(TC_Cancel_Btn, &QPushButton::clicked, this, [this] { reject(); });
    editing_ = false;
    TimingCapDlg = this;
}

void TTimingCapDlg::storeValues() {
    TIMEING_CAPTURE_INFO& s = TimingCapSettings;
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
    if (MainForm) MainForm->TimingCapture_InfoSet();
    TimingCapSettings.Running = TimingCapWork.Running;
    TC_TotalTimeSet();
    TC_FolderGenerateMode_RGClick();
    ToolSaveFolder[1] = sui::defaultListFolder(TC_FileType_RG.itemIndex()).toStdString();
    QDialog::showEvent(e);
}

QString TTimingCapDlg::fallbackOf(TTntLabeledEdit* edit) const {
    return edit == TC_RecordTime_LE ? QStringLiteral("10") : QStringLiteral("1");
}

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
    if (edit != TC_StartTime_LE && text.toUInt() == 0) {
        edit->setText(fallbackOf(edit));
        return;
    }
    TC_TotalTimeSet();
    storeValues();
}

void TTimingCapDlg::TC_UnitChange(int) {
    if (editing_) return;
    TC_TotalTimeSet();
    storeValues();
}

void TTimingCapDlg::TC_TotalTimeSet() {
    const int type = TC_FileType_RG.itemIndex();
    TimingCapSettings.FileType = type;
    const TotalTimeFigures t =
        totalTime(type, TC_FilesNumber_LE->text().toUInt(), TC_StartTime_LE->text().toUInt(),
                  TC_StartTimeUnit_CB->currentIndex(), TC_IntervalTime_LE->text().toUInt(),
                  TC_IntervalTimeUnit_CB->currentIndex(), TC_RecordTime_LE->text().toUInt(),
                  TC_RecordTimeUnit_CB->currentIndex());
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
    TimingCapSettings.TotalTime = t.TotalTime;
    TimingCapSettings.TotalSeconds = t.TotalSeconds;
}

void TTimingCapDlg::TC_FileType_RGClick() {
    TimingCapSettings.FileType = TC_FileType_RG.itemIndex();
    TC_TotalTimeSet();
    TC_SavePathSet();
}

void TTimingCapDlg::TC_JPG_Quility_RGClick() {
    if (!MainForm) return;
    const int i = TC_JPG_Quility_RG.itemIndex();
    TTntMenuItem* items[] = {MainForm->NHeight_Q, MainForm->NMiddle_Q, MainForm->NLow_Q};
    if (i >= 0 && i < 3 && items[i]) items[i]->trigger();
}

void TTimingCapDlg::TC_SaveScale_CBClick() {
    TimingCapSettings.SaveScale = TC_SaveScale_CB->isChecked();
}

void TTimingCapDlg::TC_Compression_BtnClick() {
    if (MainForm) MainForm->VideoCompressClick();
}

void TTimingCapDlg::TC_FolderGenerateMode_RGClick() {
    const int mode = TC_FolderGenerateMode_RG.itemIndex();
    TC_FolderName_LE->setReadOnly(mode != 1);
    TC_FolderName_LE->setFrame(mode == 1);
    TC_SavePath_Btn->setEnabled(mode == 2);
    TimingCapSettings.FolderMode = mode;
    TC_SavePathSet();
}

void TTimingCapDlg::TC_SavePathSet() {
    const int type = TC_FileType_RG.itemIndex();
    TimingCapSettings.FileType = type;
    const QString prefix = prefixOf(type);
    const QString base = sui::defaultListFolder(type);
    const int mode = TC_FolderGenerateMode_RG.itemIndex();
    if (mode == 0 || mode == 1) {
        const QString name = mode == 1 ? prefix
                                       : QString::fromStdString(ravo::stills::toolAutoFolderName(
                                             prefix.toStdString(), sui::now()));
        editing_ = true;
        TC_FolderName_LE->setText(name);
        editing_ = false;
        TC_SavePath_LE->setText(joinPath(base, name));
    } else {
        QString path = joinPath(base, prefix);
        if (!makeFolder(path)) path = base;
        TC_SavePath_LE->setText(path);
        QString current = MainForm ? MainForm->Stills().CurrentListPath() : QString();
        if (!folderExists(current)) current = path;
        if (MainForm) MainForm->Stills().SetCurrentListPath(current);
        TC_SavePath_LE->setText(current);
        editing_ = true;
        TC_FolderName_LE->setText(WideExtractFileName(current));
        editing_ = false;
    }
    TimingCapSettings.SavePath = TC_SavePath_LE->text().toStdString();
}

void TTimingCapDlg::TC_FolderName_LEChange() {
    if (editing_) return;
    const QString name = TC_FolderName_LE->text();
    if (name.isEmpty()) {
        showToolError("PleaseInputFolderName_MsgBox");
        return;
    }
    if (TC_FolderGenerateMode_RG.itemIndex() != 1) return;
    // While the name is being typed nothing pops up; a name that would leave the default
    // folder never becomes the saving path.
    if (!isPlainFolderName(name)) return;
    const int type = TC_FileType_RG.itemIndex();
    const QString path = joinPath(sui::defaultListFolder(type), name);
    TC_SavePath_LE->setText(path);
    TimingCapSettings.SavePath = path.toStdString();
}

void TTimingCapDlg::TC_FolderName_LEExit() {
    if (editing_ || TC_FolderGenerateMode_RG.itemIndex() != 1) return;
    if (TC_FolderName_LE->text().isEmpty()) return;  // told while editing
    checkTypedFolderName(true);
}

bool TTimingCapDlg::checkTypedFolderName(bool leaving) {
    const int type = TC_FileType_RG.itemIndex();
    return ravo::tools::ui::checkTypedFolderName(
        TC_FolderName_LE->text(), sui::defaultListFolder(type), prefixOf(type), leaving, toldName_);
}

void TTimingCapDlg::TC_SavePath_BtnClick() {
    QString display, folder;
    if (BrowseForFolder(this, PathOptionInfoText, TC_SavePath_LE->text(), false, &display,
                        &folder)) {
        TC_SavePath_LE->setText(folder);
        TimingCapSettings.SavePath = folder.toStdString();
        editing_ = true;
        TC_FolderName_LE->setText(display);
        editing_ = false;
    }
}

bool TTimingCapDlg::TC_Execute_BtnClick() {
    if (TC_FolderName_LE->text().isEmpty()) return true;
    if (TC_FolderGenerateMode_RG.itemIndex() == 1 && !checkTypedFolderName(false)) return false;
    const int type = TC_FileType_RG.itemIndex();
    QString path = QString::fromStdString(TimingCapSettings.SavePath);
    if (!makeFolder(path)) {
        path = joinPath(sui::defaultListFolder(type), prefixOf(type));
        TimingCapSettings.SavePath = path.toStdString();
        // No folder to save in (an unwritable data folder): nothing is started.
        if (!makeFolder(path)) {
            TMessageBoxDlg::ShowMessageDlg(
                ravo::lang::languageText("FolderNotWritable_MsgBox",
                                         "This folder cannot be made or written:") +
                    QStringLiteral("\n") + QDir::toNativeSeparators(path),
                MessgeBoxData[MsgBox::ErrorTitle], MsgBoxOK, MsgIconError);
            return false;
        }
    }
    sui::setListFolder(type, path);
    if (MainForm && MainForm->PageControl1) {
        MainForm->PageControl1->setCurrentIndex(type);
        MainForm->PageControl1Change(type);
    }
    ToolSaveFolder[1] = sui::defaultListFolder(type).toStdString();
    TimingCapSettings.Running = 1;
    TC_LoadCountdown(0);
    return true;
}
