/*
 * Lets the user pick an AVI video, shows its frame count, frame rate and length, and turns an
 * interval in frames, seconds or minutes into a number of pictures to write as BMP or JPG. All
 * choices gather in Settings, which Execute hands to the tools' controller to start the
 * conversion; any other close hands them back as the tool's record while no conversion runs. The
 * folder-mode group, folder-name edit, save-path edit and browse button are driven through
 * folder_, which builds the save path for the chosen type. The editing_ flag marks setup and
 * nested updates so the interval handler does not run again while its own text is being set. Each
 * show refreshes the quality, the interval checks and the folder mode from the program's current
 * state.
 */
#include "tools/Vid2ImgDlg.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/media/MediaDetector.h"
#include "platform/system/PathHelpers.h"
#include "platform/system/Shell.h"
#include "platform/vcl/HeldKeys.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;
using ravo::vcl::make;
namespace sui = ravo::stills::ui;

namespace {

// Any type other than 1 reads entry 0, so only the first two prefixes are ever used.
QString prefixOf(int type) {
    return QString::fromLatin1(Vid2ImgFolderPrefix[type == 1 ? 1 : 0]);
}
}  // namespace

TVid2ImgDlg::TVid2ImgDlg(ToolsController& tools, QWidget* parent) : QDialog(parent), tools_(tools) {
    setObjectName(QStringLiteral("Vid2ImgDlg"));
    setWindowTitle(QStringLiteral("Video to image"));
    setFixedSize(460, 432);
    // Set while the controls are built and filled: V2I_IntervalTime_LEChange returns at once while
    // it is set, and folder_ is given a pointer to it. It is cleared at the end of the
    // constructor.
    editing_ = true;
    // Takes the member by reference to pointer so the created edit is stored straight into it.
    auto edit = [&](TTntLabeledEdit*& f, const char* name, const char* caption, const char* text,
                    bool readOnly, int x, int y, int w) {
        f = make<TTntLabeledEdit>(this, name);
        f->EditLabel->setText(QString::fromLatin1(caption));
        f->setText(QString::fromLatin1(text));
        f->setReadOnly(readOnly);
        f->place(x, y, w);
    };
    V2I_Open_Btn = make<TTntButton>(this, "V2I_Open_Btn");
    V2I_Open_Btn->setText(QStringLiteral("Open Video File"));
    V2I_Open_Btn->setGeometry(8, 8, 140, 26);
    edit(V2I_OpenPath_LE, "V2I_OpenPath_LE", "Open path", "", true, 8, 56, 440);
    edit(V2I_FileName_LE, "V2I_FileName_LE", "Video name", "", true, 8, 100, 200);
    edit(V2I_TotalFrame_LE, "V2I_TotalFrame_LE", "Total frames", "0", true, 216, 100, 232);
    edit(V2I_TotalTime_LE, "V2I_TotalTime_LE", "Total time", "0", true, 8, 144, 200);
    edit(V2I_IntervalTime_LE, "V2I_IntervalTime_LE", "Interval Time", "1", false, 216, 144, 60);
    // Four characters keep the interval at 9999 or less, whatever the unit.
    V2I_IntervalTime_LE->setMaxLength(4);
    V2I_IntervalTimeUnit_CB = make<TTntComboBox>(this, "V2I_IntervalTimeUnit_CB");
    V2I_IntervalTimeUnit_CB->addItems(
        {QStringLiteral("frame"), QStringLiteral("sec."), QStringLiteral("min.")});
    V2I_IntervalTimeUnit_CB->setGeometry(280, 144, 70, 22);
    edit(V2I_TotalFiles_LE, "V2I_TotalFiles_LE", "Total files", "0", true, 356, 144, 92);
    V2I_FileType_RG = makeRadioGroup(this, "V2I_FileType_RG", QStringLiteral("Output file type"),
                                     {"BMP", "JPG"}, QRect(8, 176, 140, 70));
    V2I_JPG_Quility_RG = makeRadioGroup(this, "V2I_JPG_Quility_RG", QStringLiteral("JPG Quility"),
                                        {"High", "Middle", "Low"}, QRect(156, 176, 140, 70));
    // showEvent sets this again each time, from the quality the program has then.
    V2I_JPG_Quility_RG.setItemIndex(Globals.JpegQualityIndex);
    V2I_FolderGenerateMode_RG = makeRadioGroup(
        this, "V2I_FolderGenerateMode_RG", QStringLiteral("Folder name generate mode"),
        {"Auto", "Key in", "Assign"}, QRect(8, 250, 440, 46), true);
    V2I_FolderGenerateMode_RG.setItemIndex(0);
    edit(V2I_FolderName_LE, "V2I_FolderName_LE", "Folder name", "", true, 8, 320, 200);
    V2I_FolderName_LE->setMaxLength(32);
    edit(V2I_SavePath_LE, "V2I_SavePath_LE", "Saving path", "", true, 8, 364, 330);
    V2I_SavePath_Btn = make<TTntButton>(this, "V2I_SavePath_Btn");
    V2I_SavePath_Btn->setText(QStringLiteral("Save Folder"));
    V2I_SavePath_Btn->setGeometry(344, 362, 104, 26);
    V2I_SavePath_Btn->setEnabled(false);
    V2I_Execute_Btn = make<TTntButton>(this, "V2I_Execute_Btn");
    V2I_Execute_Btn->setText(QStringLiteral("Execute"));
    V2I_Execute_Btn->setGeometry(240, 398, 100, 28);
    V2I_Execute_Btn->setDefault(true);
    // Stays disabled until setVideoControls(true) runs for a video that could be read.
    V2I_Execute_Btn->setEnabled(false);
    V2I_Cancel_Btn = make<TTntButton>(this, "V2I_Cancel_Btn");
    V2I_Cancel_Btn->setText(QStringLiteral("Cancel"));
    V2I_Cancel_Btn->setGeometry(348, 398, 100, 28);

    // folder_ works on these controls from here on. applyMode, setSavePath, nameChanged, nameLeft
    // and browse all read and write them, and prefixOf picks the folder prefix by type.
    folder_.Mode = &V2I_FolderGenerateMode_RG;
    folder_.Name = V2I_FolderName_LE;
    folder_.Path = V2I_SavePath_LE;
    folder_.Browse = V2I_SavePath_Btn;
    folder_.PrefixOf = prefixOf;
    folder_.Editing = &editing_;

    // Creation.
    V2I_ResetState();
    V2I_OpenPath_LE->setText(sui::defaultListFolder(2));
    // One folder per output type, 0 for BMP and 1 for JPG, as in the file-type group.
    for (int type = 0; type < 2; ++type) {
        const QString folder = folder_.toolFolder(type);
        // Made again when a conversion starts, which then tells why it cannot save.
        if (!makeFolder(folder)) ravo::log::append("Cannot create " + folder.toStdString());
    }
    // BMP when the active list tab is 0, JPG for any other tab.
    V2I_FileType_RG.setItemIndex(Globals.ActiveListTab == 0 ? 0 : 1);
    const int type = V2I_FileType_RG.itemIndex();
    V2I_SavePath_LE->setText(folder_.toolFolder(type));
    ToolSourceFolder[2] = sui::defaultListFolder(2).toStdString();
    ToolSaveFolder[2] = sui::defaultListFolder(type).toStdString();
    // Starts from a default record, fills type and folders, and keeps it with the controller
    // before Video2ImageDlg_InfoSet runs.
    Settings = VIDEO2IMAGE_INFO{};
    Settings.FileType = type;
    Settings.SourceFolder = ToolSourceFolder[2];
    Settings.SaveFolder = V2I_SavePath_LE->text().toStdString();
    tools_.KeepVideoToPicturesSettings(Settings);
    tools_.Video2ImageDlg_InfoSet();

    connect(V2I_Open_Btn, &QPushButton::clicked, this, [this] { V2I_Open_BtnClick(); });
    // Both the number and its unit recompute the interval and the picture count.
    connect(V2I_IntervalTime_LE, &QLineEdit::textChanged, this,
            [this] { V2I_IntervalTime_LEChange(); });
    connect(V2I_IntervalTimeUnit_CB, &QComboBox::currentIndexChanged, this,
            [this] { V2I_IntervalTime_LEChange(); });
    connect(V2I_FileType_RG.group, &QButtonGroup::idClicked, this,
            [this] { V2I_FileType_RGClick(); });
    connect(V2I_JPG_Quility_RG.group, &QButtonGroup::idClicked, this,
            [this] { V2I_JPG_Quility_RGClick(); });
    connect(V2I_FolderGenerateMode_RG.group, &QButtonGroup::idClicked, this,
            [this] { V2I_FolderGenerateMode_RGClick(); });
    connect(V2I_FolderName_LE, &QLineEdit::textChanged, this,
            [this] { V2I_FolderName_LEChange(); });
    connect(V2I_SavePath_Btn, &QPushButton::clicked, this, [this] { V2I_SavePath_BtnClick(); });
    connect(V2I_FolderName_LE, &QLineEdit::editingFinished, this,
            [this] { V2I_FolderName_LEExit(); });
    // Execute returning true accepts. Returning false keeps the dialog open when keepOpen_ was
    // set, and otherwise rejects it, which also takes back the JPEG quality.
    connect(V2I_Execute_Btn, &QPushButton::clicked, this, [this] {
        if (V2I_Execute_BtnClick())
            accept();
        else if (!keepOpen_)
            reject();
    });
    connect(V2I_Cancel_Btn, &QPushButton::clicked, this, [this] { reject(); });
    // Cleared only after every connection exists, so later edits of the interval are handled.
    editing_ = false;
    ravo::vcl::actOncePerPress(this);
    tools_.Attach(this);
}

TVid2ImgDlg::~TVid2ImgDlg() {
    // The conversion and the tool's record belong to the tools' controller, which may be
    // gone by now: nothing of them is touched here.
}

bool TVid2ImgDlg::running() const {
    return tools_.ConversionRunning(ToolsController::Conversion::VideoToPictures);
}

// Both accept and reject end here. After Execute started a run, running() is true and the settings
// the run was given are not written over.
void TVid2ImgDlg::done(int result) {
    // What was chosen here is the tool's record from now on, as a run started by Execute
    // has it; a running conversion keeps its own.
    if (!running()) tools_.KeepVideoToPicturesSettings(Settings);
    QDialog::done(result);
}

// Order matters: the controller's data first, then the quality, a reset when idle, the video and
// interval checks, and last the folder mode with its save path.
void TVid2ImgDlg::showEvent(QShowEvent* e) {
    tools_.Video2ImageDlg_InfoSet();
    // The quality shown is the program's, also when it was changed from the menu since.
    qualityAtShow_ = Globals.JpegQualityIndex;
    V2I_JPG_Quility_RG.setItemIndex(qualityAtShow_);
    if (!running()) V2I_ResetState();
    V2I_IntervalSet();
    V2I_FolderGenerateMode_RGClick();
    ToolSaveFolder[2] = sui::defaultListFolder(V2I_FileType_RG.itemIndex()).toStdString();
    QDialog::showEvent(e);
}

void TVid2ImgDlg::V2I_ResetState() {
    tools_.ResetVideoToPictures();
}

// Returns false when the video cannot be opened or reports no positive frame rate. Fields filled
// before that point stay set. The length is cut to whole seconds and split up, so 3725.4 s gives 1
// h, 2 min and 5 s.
bool TVid2ImgDlg::V2I_ReadVideoInfo(const QString& path, VIDEO2IMAGE_INFO& info) {
    ravo::media::MediaDetector d;
    if (!d.open(path)) return false;
    info.StreamLength = d.lengthSeconds();
    info.FrameRate = d.frameRate();
    if (info.FrameRate <= 0) return false;
    info.TotalFrames = d.frameCount();
    const std::uint16_t s =
        static_cast<std::uint16_t>(static_cast<std::int64_t>(info.StreamLength));
    info.LengthSeconds = s % 60;
    info.LengthMinutes = (s / 60) % 60;
    info.LengthHours = s / 3600;
    return true;
}

// Disabling also clears the shown video facts. Enabling leaves the texts for the caller to fill.
void TVid2ImgDlg::setVideoControls(bool enabled) {
    V2I_Execute_Btn->setEnabled(enabled);
    V2I_IntervalTime_LE->setEnabled(enabled);
    V2I_IntervalTimeUnit_CB->setEnabled(enabled);
    if (!enabled) {
        V2I_FileName_LE->clear();
        V2I_TotalFrame_LE->setText(QStringLiteral("0"));
        V2I_TotalTime_LE->setText(QStringLiteral("0"));
        V2I_TotalFiles_LE->setText(QStringLiteral("0"));
    }
}

void TVid2ImgDlg::V2I_Open_BtnClick() {
    ravo::stills::ui::FileDialogRequest dialog;
    dialog.folder = V2I_OpenPath_LE->text();
    dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
    const QString path = ravo::stills::ui::askFileName(this, dialog);
    // An empty path means the file dialog was left without a choice, and nothing changes.
    if (!path.isEmpty()) V2I_OpenVideo(path);
}

void TVid2ImgDlg::V2I_OpenVideo(const QString& path) {
    Settings.VideoPath = path;
    // Cleared first, so a path that is not a file leaves no earlier video's names behind.
    Settings.VideoName.clear();
    Settings.VideoFileName.clear();
    if (!QFileInfo(path).isFile()) {
        setVideoControls(false);
        return;
    }
    Settings.VideoFileName = WideExtractFileName(path);
    // For /v/clip.avi the file name is clip.avi and the video name is clip.
    Settings.VideoName = WideExtractFileName(WideRemoveFileExt(path));
    V2I_FileName_LE->setText(Settings.VideoFileName);
    QString folder = WideExtractFilePath(path);
    // Drops a trailing slash, except for a folder that is only /.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    V2I_OpenPath_LE->setText(folder);
    Settings.SourceFolder = folder.toStdString();
    setVideoControls(true);
    // On failure the counts are zeroed and VideoPath is cleared, so Execute refuses to start until
    // another video is opened.
    if (!V2I_ReadVideoInfo(path, Settings)) {
        Settings.StreamLength = 0;
        Settings.FrameRate = 0;
        Settings.TotalFrames = 0;
        setVideoControls(false);
        Settings.VideoPath.clear();
        TMessageBoxDlg::ShowMessageDlg(toolMessage("CannotPlayVideo_MsgBox"),
                                       toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        return;
    }
    // For example, "900  [ 29.97 fps]"; 'g' with 15 digits shows the rate without trailing zeros.
    V2I_TotalFrame_LE->setText(QStringLiteral("%1  [ %2 fps]")
                                   .arg(Settings.TotalFrames)
                                   .arg(QString::number(Settings.FrameRate, 'g', 15)));
    V2I_TotalTime_LE->setText(QStringLiteral("%1:%2:%3 [HH:MM:SS]")
                                  .arg(Settings.LengthHours, 2, 10, QLatin1Char('0'))
                                  .arg(Settings.LengthMinutes, 2, 10, QLatin1Char('0'))
                                  .arg(Settings.LengthSeconds, 2, 10, QLatin1Char('0')));
    // Recomputes TotalFiles for this video before it sets the progress range.
    V2I_IntervalTime_LEChange();
    tools_.SetConversionRange(ToolsController::Conversion::VideoToPictures, Settings.TotalFiles);
    tools_.SetConversionStatus(ToolsController::Conversion::VideoToPictures, "TCOM_Ready",
                               QStringLiteral("0%"));
}

void TVid2ImgDlg::V2I_IntervalSet() {
    // A source folder that has vanished falls back to the default, and the chosen video is
    // forgotten.
    if (!folderExists(V2I_OpenPath_LE->text())) {
        V2I_OpenPath_LE->setText(sui::defaultListFolder(2));
        Settings.SourceFolder = sui::defaultListFolder(2).toStdString();
        Settings.VideoPath.clear();
    }
    if (!Settings.VideoPath.isEmpty() && QFileInfo(Settings.VideoPath).isFile()) {
        setVideoControls(true);
        V2I_FileName_LE->setText(Settings.VideoFileName);
    } else {
        setVideoControls(false);
    }
    Settings.IntervalUnit = V2I_IntervalTimeUnit_CB->currentIndex();
    Settings.FileType = V2I_FileType_RG.itemIndex();
    // The quality group applies only to JPG, index 1.
    V2I_JPG_Quility_RG.box->setEnabled(Settings.FileType == 1);
    // Caps the interval only for videos of at least 60 s. For example, 5 min on a 90 s video
    // becomes 1, which refires textChanged on the edit.
    if (Settings.TotalFrames != 0 && Settings.StreamLength != 0 && Settings.StreamLength >= 60) {
        const std::uint32_t v = V2I_IntervalTime_LE->text().toUInt();
        std::uint32_t capped = v;
        if (Settings.IntervalUnit == 0 && v >= std::uint32_t(Settings.TotalFrames))
            capped = Settings.TotalFrames;
        if (Settings.IntervalUnit == 1 && v >= Settings.StreamLength)
            capped = static_cast<std::uint32_t>(Settings.StreamLength);
        if (Settings.IntervalUnit == 2 && v >= Settings.StreamLength / 60)
            capped = static_cast<std::uint32_t>(Settings.StreamLength / 60);
        if (capped != v && capped > 0) V2I_IntervalTime_LE->setText(QString::number(capped));
    }
}

void TVid2ImgDlg::V2I_IntervalTime_LEChange() {
    // V2I_IntervalSet may rewrite the edit's text, which fires textChanged again. The flag makes
    // that nested call return at once.
    if (editing_) return;
    editing_ = true;
    V2I_IntervalSet();
    editing_ = false;
    const QString text = V2I_IntervalTime_LE->text();
    if (text.isEmpty()) {
        // Writing "1" fires this handler again, and that call computes with 1.
        V2I_IntervalTime_LE->setText(QStringLiteral("1"));
        return;
    }
    if (!IsDigitString(QStringView(text))) {
        showToolError("PleaseInputNumber_MsgBox");
        V2I_IntervalTime_LE->setText(QStringLiteral("1"));
        return;
    }
    std::uint32_t v = text.toUInt();
    if (v == 0) {
        V2I_IntervalTime_LE->setText(QStringLiteral("1"));
        return;
    }
    // IntervalUnit was just read from the combo box by V2I_IntervalSet: 0 frames, 1 seconds, 2
    // minutes.
    switch (Settings.IntervalUnit) {
        case 0:
            // Frames become seconds: 30 frames at 25 fps give 1.2 s.
            Settings.IntervalSeconds = Settings.FrameRate > 0 ? v / Settings.FrameRate : 0;
            break;
        case 1:
            Settings.IntervalSeconds = v;
            break;
        default:
            Settings.IntervalSeconds = v * 60.0;
            break;
    }
    // Rounds up, so a last partial interval still gives a picture: 95 s every 10 s gives 10 files.
    Settings.TotalFiles =
        Settings.StreamLength > 0 && Settings.IntervalSeconds > 0
            ? static_cast<std::int32_t>(std::ceil(static_cast<float>(Settings.StreamLength) /
                                                  static_cast<float>(Settings.IntervalSeconds)))
            : 0;
    V2I_TotalFiles_LE->setText(QString::number(Settings.TotalFiles));
    tools_.SetConversionRange(ToolsController::Conversion::VideoToPictures, Settings.TotalFiles);
}

void TVid2ImgDlg::V2I_FileType_RGClick() {
    Settings.FileType = V2I_FileType_RG.itemIndex();
    V2I_JPG_Quility_RG.box->setEnabled(Settings.FileType == 1);
    // The save path depends on the type, since each type has its own folder.
    V2I_SavePathSet();
}

void TVid2ImgDlg::V2I_JPG_Quility_RGClick() {
    // Applied to the program at once; reject takes it back if it differs from the quality at show
    // time.
    tools_.StillListSeams().chooseJpegQuality(V2I_JPG_Quility_RG.itemIndex());
}

void TVid2ImgDlg::V2I_FolderGenerateMode_RGClick() {
    Settings.FolderMode = folder_.applyMode();
    V2I_SavePathSet();
}

void TVid2ImgDlg::V2I_SavePathSet() {
    const int type = V2I_FileType_RG.itemIndex();
    Settings.FileType = type;
    Settings.SaveFolder = folder_.setSavePath(type, tools_.StillListSeams()).toStdString();
}

void TVid2ImgDlg::V2I_FolderName_LEChange() {
    QString path;
    // SaveFolder changes only when folder_ reports a new path for this name.
    if (folder_.nameChanged(V2I_FileType_RG.itemIndex(), path))
        Settings.SaveFolder = path.toStdString();
}

void TVid2ImgDlg::V2I_FolderName_LEExit() {
    // toldName_ is passed here and to typedNameAccepted in Execute, so both see the name last told
    // about.
    folder_.nameLeft(V2I_FileType_RG.itemIndex(), toldName_);
}

void TVid2ImgDlg::V2I_SavePath_BtnClick() {
    QString folder;
    if (folder_.browse(this, folder)) Settings.SaveFolder = folder.toStdString();
}

bool TVid2ImgDlg::V2I_Execute_BtnClick() {
    if (Settings.VideoPath.isEmpty() || !QFileInfo(Settings.VideoPath).isFile()) {
        setVideoControls(false);
        return false;
    }
    // Reset here so only this press's checks decide whether the dialog stays open.
    keepOpen_ = false;
    // Returns true so the dialog is accepted without starting a second conversion.
    if (running()) return true;  // one conversion at a time
    // No folder name: nothing starts; the dialog stays open and says what is missing.
    if (V2I_FolderName_LE->text().isEmpty()) {
        showToolError("PleaseInputFolderName_MsgBox");
        keepOpen_ = true;
        return false;
    }
    // A conversion of no pictures (no length, or no usable interval) is not started; the
    // user is told why and can choose another video or interval.
    if (Settings.TotalFiles <= 0 || Settings.IntervalSeconds <= 0) {
        TMessageBoxDlg::ShowMessageDlg(toolMessage("NoPicturesFromVideo_MsgBox")
                                           .arg(QDir::toNativeSeparators(Settings.VideoPath)),
                                       toolMessage("AttentionTitle_MsgBox"), MsgBoxOK,
                                       MsgIconAttention);
        keepOpen_ = true;
        return false;
    }
    const int type = V2I_FileType_RG.itemIndex();
    // Mode 1 is the "Key in" item of the folder-mode group.
    if (folder_.mode() == 1 && !folder_.typedNameAccepted(type, toldName_)) {
        keepOpen_ = true;
        return false;
    }
    Settings.FileType = type;
    // No folder to save in (an unwritable data folder): nothing is started, the dialog
    // stays open and names the folder.
    if (!makeSaveFolderOrTell(Settings.SaveFolder, folder_.toolFolder(type))) {
        keepOpen_ = true;
        return false;
    }
    const QString save = QString::fromStdString(Settings.SaveFolder);
    // The list of this type is pointed at the save folder and its tab is opened before the
    // conversion starts.
    sui::setListFolder(type, save);
    tools_.StillListSeams().openListTab(type);
    ToolSaveFolder[2] = sui::defaultListFolder(type).toStdString();
    tools_.StartVideoToPictures(Settings);
    return true;
}

void TVid2ImgDlg::reject() {
    // Restores both the program's quality and the group, and only when the quality changed since
    // the dialog was shown.
    if (Globals.JpegQualityIndex != qualityAtShow_) {
        tools_.StillListSeams().chooseJpegQuality(qualityAtShow_);
        V2I_JPG_Quility_RG.setItemIndex(qualityAtShow_);
    }
    QDialog::reject();
}
