// TMainForm: the main window. It holds the widgets, builds the menus and tool bars
// (app/Main*Bars.cpp), wires them, and keeps the handler names the language walk, the
// idle update and the key handler use, each forwarding to the subsystem controller that
// owns the work (camera, stills, still editor, measurement, tools, head).
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BlockAverage.h"
#include "core/JpegFile.h"
#include "devices/HeadController.h"
#include "measure/MeasureController.h"
#include "platform/avi/AviRepair.h"
#include "platform/vcl/Components.h"
#include "stills/StillEditor.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/ImageList.h"
#include "stills/core/UndoRedoBuffer.h"
#include "tools/core/ConversionNotes.h"

class QMenu;
class QActionGroup;
class TVideoCameraDS;
class TCameraMeasure;
class TUpDown;
class QImage;
namespace ravo::vcl {
class IdleHook;
}
namespace ravo::devices {
class DeviceMonitor;
}
namespace ravo::lang {
class LanguageFile;
}
namespace ravo::profile {
class ProfileFile;
}
namespace ravo::media {
class ClipReader;
}
namespace ravo::app {
struct CameraSeamAdapters;
struct MeasureSeamAdapters;
}

class QPrinter;
class CameraController;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- The subsystems' controllers: each owns its subsystem's state and does its work;
    // the window keeps its widgets and wiring, and its handlers forward to them ----
    // camera:
    CameraController& Camera() { return *camera_; }
    std::unique_ptr<ravo::app::CameraSeamAdapters> cameraSeams_;  // outlives camera_
    std::unique_ptr<CameraController> camera_;

    // stills:
    std::unique_ptr<class StillsSeamsAdapter> stillsSeams_;
    std::unique_ptr<class StillsController> stills_;
    StillsController& Stills() { return *stills_; }

    // still editor:
    StillEditor& Editor() { return *editor_; }
    std::unique_ptr<class StillEditorSeamsAdapter> editorSeams_;  // outlives editor_
    std::unique_ptr<StillEditor> editor_;

    // measurement:
    MeasureController& Measure();  // the engine of the main view, the scale, the table
    std::unique_ptr<ravo::app::MeasureSeamAdapters> measureSeams_;  // outlives measure_
    std::unique_ptr<MeasureController> measure_;

    // tools:
    std::unique_ptr<class ToolsSeamsAdapter> toolsSeams_;
    std::unique_ptr<class ToolsController> tools_;
    ToolsController& Tools() { return *tools_; }

    // head:
    HeadController& Head() { return *head_; }
    std::unique_ptr<HeadSeams> headSeams_;
    std::unique_ptr<HeadController> head_;

    // ---- Construction and life ----
    void FormCreate();
    void InitialRun();
    void TntFormActivate();
    void TntFormPaint();
    void FormClose();
    // The close box: a modified still is offered for saving first; CanClose is false when
    // the user stopped (Esc) or chose to save and nothing was written.
    void FormCloseQuery(bool& CanClose);
    // The close box's way out: the still's question, then the window's close when the
    // user lets it go.
    void CloseAsTheUserAsked();
    // Stops the running jobs and closes once none runs, asking as the close box does when
    // the user asked for the close.
    void CloseWhenJobsEnd(bool asTheUser);
    void ExitClick();
    void Exit_BtnClick();
    // Offers to save a modified still before the still is left (in every display size);
    // false when the user stopped or chose to save and nothing was written.
    bool WhetherSaveImageMessage();
    void ExitAllImageProcess();
    void RestoreVideoDisplay();
    void WMActivateApp(bool active);
    void WMSize(int sizeType);
    void WMShowWindow() {}
    // USB device arrival or removal (device interface notices).
    void WMDeviceChange();
    void TrimProcessMemory();
    // Appends a line to the hidden log list.
    void AppendLog(const QString& line);

    // ---- Glyphs, settings and the handlers the rest of the window calls ----
    void LoadMainButtonIcon();
    void LoadVideoCtlButtonIcon();
    void LoadSubMainButtonIcon();
    void SetButtonGlyph(TTntBitBtn* button, const char* file);
    // A picture of the program that could not be loaded; ReportDamagedPictures tells the
    // user about each such file once (at the first activation, later at once).
    void NoteDamagedPicture(const QString& path);
    void ReportDamagedPictures();
    QStringList DamagedPicturesPending;
    QStringList DamagedPicturesReported;
    // Clips a recording left unfinished (the program was killed while recording) are
    // finished off the user-interface thread at start; the user hears once which.
    void StartClipRepair();
    void ReportClipRepairs();
    QThread* ClipRepairThread = nullptr;
    bool ClipRepairDone = false;
    QString ClipRepairPending;                             // the message, until the window is shown
    std::vector<ravo::avi::ClipRepair> ClipRepairsToTell;  // what that message tells
    // Conversions an earlier run's end cut short (noted in the user's folder), told once at
    // the first activation.
    void ReportCutConversions();
    std::vector<ravo::tools::ConversionNote> CutConversionsToTell;
    void GetScreenResoultion();
    void NNormal_ScreenClick();
    void LoadUserSettings();  // per-user folders, settings file, language choice, re-labelling
    void SysInfoUserSet();
    void UpdateInterface(const std::string& name);
    void CompressDlg_InfoSet();
    void FileList(int tab);
    void QZ32_DevCtrl_ResetInterface();
    void InitialGuid();
    bool ReSerachDevice();
    void DisconnectCom();
    void ExitImageProcess();
    void UpdateActions();
    void ListImage_TimerTimer();
    void StopToolThreads();
    void CloseToolStatusWindow();
    void Connect_BtnClick();
    void PlayVideo_BtnClick();
    void RecordVideo_BtnClick();
    bool StillImageModified() const;
    // Before another picture replaces the still: an open text box is burnt in, a modified
    // still is offered for saving. False when the user chose to save and nothing was
    // written: the still stays.
    bool MayReplaceStill();

    // ---- Settings, per-user folders and shell services (app/MainSettings.cpp) ----
    // LoadUserSettings (above) builds the folder tree, reads or creates the settings
    // file and applies the language; SysInfoUserSet (above) writes every key.
    // Deletes one file (no question), to the trash when asked; false when it failed.
    bool DeleteImageFile(const QString& path, bool toRecycleBin);
    void SetImageViewerOpen(bool open);
    ravo::profile::ProfileFile* SysInfoIniFile = nullptr;  // open only while it is read or written
    // Logs a failed settings write and tells the user, once until a write succeeds again.
    void ReportSettingsWriteFailure(const ravo::profile::ProfileFile& file);
    bool SettingsFailureShown = false;
    // The failure of the write made on leaving the program was told (once).
    bool SettingsExitFailureShown = false;
    // While a still is being saved the settings write waits until the picture is on disk,
    // so the picture never waits on a second flush; SettingsWriteHold counts the holders.
    int SettingsWriteHold = 0;
    bool SettingsWritePending = false;
    void ReleaseSettingsWrite();

    // ---- Language choice and re-labelling (app/MainLanguage.cpp) ----
    bool CheckLanguageExist(const std::string& name) const;
    std::string GetLocaleLanguage() const;
    std::string GetLocaleInformation(int kind) const;  // kind 1: the system language id
    void SetCheckedLang(const std::string& name);
    void Lang_EnglishClick();
    void Lang_ChineseTraditionClick();
    void Lang_ChineseSimplifiedClick();
    void Lang_JapaneseClick();
    void Lang_GermanClick();
    void Lang_RussianClick();
    void Lang_KoreanClick();
    void Lang_PolishClick();
    void Lang_SpanishClick();
    void Lang_FrenchClick();
    void Lang_PortugueseClick();
    void BtnLanguage_HintSet();
    void LabLanguage_CaptionSet();
    void MessageBoxDlg_InfoSet();
    // Loaders the re-labelling runs; their bodies belong to the windows they label.
    void QZ32_DevCtrlTB_InfoSet();
    void ImageViewForm_InfoSet();
    void ToolInformation_InfoSet();
    void ShowMeasureInfoDlg_InfoSet();
    void MeasureInfoDlg_InfoSet();
    void CalibrateDlg_InfoSet();
    void QZ32_DevCtrlTB_AF_Range_InfoSet();
    void QZ32_DevCtrl_FovDistUpdate(int mode, int fovIndex);
    int QZ32_CurrentFovIndex() const;  // FovIndex of the QZ32 head state (start value 14)
    // The ruler-scale dialog renames its built-in presets in the new language and saves
    // the scale file (TSetRulerDlg::BuildPresetScales(true)).
    void RulerPresets_LanguageChanged();
    // Loaders of the ruler-scale and new-scale-name dialogs.
    void RulerScaleDlg_InfoSet();
    void NewScaleNameDlg_InfoSet();
    std::uint8_t FontCharset = 0;                     // the main window's font character set
    ravo::lang::LanguageFile* LangIniFile = nullptr;  // open only while the re-labelling runs

    // ---- Still files (forwards to StillsController; app/MainStillsBars.cpp) ----
    bool CheckPhotoDate();
    void SaveFileClick();
    void SaveImage_BtnClick();
    void OpenFileClick();
    void PrintImageClick();
    void PrinterImage_BtnClick();
    void PrintImageCom();
    void DelViewVideo_BtnClick();
    void SavePictureDialog1TypeChange(int filterIndex);
    // Empties the still image (no file, not modified).
    void ClearStillImage();

    // ---- List tabs (forwards to StillsController; app/MainStillsBars.cpp) ----
    void BuildListTabs();  // components of the three tabs; wires the still-file commands
    void PageControl1Change(int index);
    void ListBmp_UpDownClick(bool next);
    void ListJpg_UpDownClick(bool next);
    void ListAvi_UpDownClick(bool next);
    void ListImageDblClick(int tab, int slot);      // Bmp_Image1DblClick ... Avi_Image5DblClick
    void ListImageContextPopup(int tab, int slot);  // Bmp_Image1ContextPopup ...
    void OpenFile1Click();
    void DeleteFile1Click();
    void DeleteAllFile1Click();
    void ListBmpPath_BtnClick();
    void ListJpgPath_BtnClick();
    void ListAviPath_BtnClick();
    void BmpDirClick();
    void JpgDirClick();
    void AviDirClick();
    void RestoreDefaultPathClick();
    void UpdateListStatus();

    // ---- Forwards to the camera ----
    bool GrabStillButtonFrame();  // camera: the still pin's last frame into ViewImage_RW

    // ---- Still-image editor (stills/StillEditor*.cpp; tool bars in app/MainEditorBars.cpp) ----
    // The editor's handlers that the idle update, the tests and the other subsystems
    // call: one-line forwards to Editor() (app/MainEditorForwards.cpp).
    void BuildImageEditToolBars();  // the editor and image-process tool bars, menus, handlers
    void BuildImageProcessToolBar();
    void BuildImageTextBox();  // the box, its eight handles and the text tool's handlers
    void newDragSpot();
    void CreateDragSpot(int index, Qt::CursorShape cursor);
    void EditorImage_BtnClick();
    void ImgBar_UndoClick();
    void ImgBar_RedoClick();
    void ImgBar_ZoomInClick();
    void ImgBar_ZoomOutClick();
    void ImgBar_ZoomFitClick();
    void ImgBar_OriginalFitClick();
    void ImgBar_RotateLeftClick();
    void ImgBar_NewFileClick();
    void ImgBar_MoveClick();
    void ImgBar_SelectRangClick();
    void ImgBar_CutClick();
    void ImgBar_CopyClick();
    void ImgBar_PasteClick();
    void ImgBar_SaveClick();
    void ImgBar_ExitToolBarClick();
    void ImgBar_TextClick();
    void ImgBar_TextBgTransparentClick();
    void EDS_Click(int tool);  // EDS_None .. EDS_Polygon by the editor's tool value
    void VI_CutClick();
    void VI_PasteClick();
    void ImageProcess_BtnClick();
    void ImaPro_Exit_BtnClick();
    QImage StillPicture() const;       // the still's picture (null when empty)
    TTntToolButton *ImgBar_NormalMode = nullptr, *ImgBar_Move = nullptr, *ImgBar_NewFile = nullptr,
                   *ImgBar_Save = nullptr, *ImgBar_RotateLeft = nullptr,
                   *ImgBar_RotateRight = nullptr, *ImgBar_ZoomFit = nullptr,
                   *ImgBar_ZoomIn = nullptr, *ImgBar_ZoomOut = nullptr, *ImgBar_Undo = nullptr,
                   *ImgBar_Redo = nullptr, *ImgBar_LineStyle = nullptr, *ImgBar_Color = nullptr,
                   *ImgBar_DeleteToolBar = nullptr, *ImgBar_ExitToolBar = nullptr,
                   *ImgBar_OriginalFit = nullptr, *ImgBar_Text = nullptr,
                   *ImgBar_TextColor = nullptr, *ImgBar_TextBgColor = nullptr,
                   *ImgBar_TextBgTransparent = nullptr, *ImgBar_BrushStyle = nullptr,
                   *ImgBar_DrawStyle = nullptr, *ImgBar_SelectRang = nullptr, *ImgBar_Cut = nullptr,
                   *ImgBar_Copy = nullptr, *ImgBar_Paste = nullptr, *ImgBar_SelectSave = nullptr;
    TTntComboBox* ImgBar_ComboBox_TextSize = nullptr;
    QMenu *TntPM_EditLineStyle = nullptr, *TntPM_EditBurshStyle = nullptr,
          *TntPM_EditDrawStyle = nullptr, *TntPM_ViewerImage = nullptr;
    std::array<TTntMenuItem*, 12>
        EditDrawStyleItems{};  // by EditToolMode value (unused slots null)
    TTntMenuItem *VI_Cut = nullptr, *VI_Copy = nullptr, *VI_Paste = nullptr;

    TTntToolButton *ImaPro_Original_Btn = nullptr, *ImaPro_GrayLevel_Btn = nullptr,
                   *ImaPro_EdgeDetection_Btn = nullptr, *ImaPro_HightPassFilter_Btn = nullptr,
                   *ImaPro_Binary_Btn = nullptr, *ImaPro_Complement_Btn = nullptr,
                   *ImaPro_Exit_Btn = nullptr, *ImaPro_LowPassFilter_Btn = nullptr;
    TTntScrollBar* ImaPro_ScrollBar = nullptr;

    TMemo* RichEdit_TextOut = nullptr;
    std::array<TPanel*, 8> DragSpots{};

    // ---- Capture tools: forwards to ToolsController (app/MainTools.cpp) ----
    void WireToolHandlers();  // Tools-menu items; the menus the tools read and enable
    void TimingCapture_ToolClick();
    void Vid2Img_ToolClick();
    void Img2Vid_ToolClick();
    void InfoStatus_ToolClick();
    void TimingCaptureCom(bool start);
    void TimingCapture_TimerTimer();
    void ToolActions_Update();  // the tools' part of the idle update

    // ---- Camera: wiring and the published names, forwards to Camera() (app/MainCamera*.cpp) ----
    void WireCameraHandlers();  // connects the camera buttons and menu items
    void SubDevicesClick(QAction* item);
    void CaptureImage_BtnClick();
    void RecordVideoCom();
    void VideoFormatClick();
    void VideoSourceClick();
    void VideoCompressClick();
    void SetMJPGPreviewClick();
    // The widgets the camera draws on, once the tool bars are built.
    void ConnectCameraWidgets();

    // ---- Display sizes and main-window layout (app/MainDisplaySize.cpp) ----
    // The Window menu's sizes 1 to 12 (NNormal_ScreenClick and GetScreenResoultion above
    // are the Normal size and the screen test).
    void N640_480_ScreenClick();
    void N800_600_ScreenClick();
    void N1024_576_ScreenClick();
    void N1024_768_ScreenClick();
    void N1280_720_ScreenClick();
    void N1280_800_ScreenClick();
    void N1280_960_ScreenClick();
    void N1600_1200_ScreenClick();
    void NFull_Screen_4_3Click();
    void NFull_ScreenClick();
    void NBy_ResolutionClick();
    void NDevCtrlToolbarClick();
    void AdjustBothWindowButton();    // the Normal layout of buttons and tool bars
    void AdjustSingleWindowButton();  // the layout of every other size
    // Places the camera view's lens position bar at the layout's top (or lower), at the
    // picture's left or right edge, clear of the ruler's texts and the magnification as the
    // ruler was last drawn; the ruler's drawing calls it again with its texts.
    void PlaceLensPositionBar(int top);
    void LensBarAvoid(const std::vector<QRect>& texts);
    int LensBarTop = 0;               // the top the layout gives the bar
    std::vector<QRect> LensBarTexts;  // the ruler's texts, view pixels
    // Where a mode's tool bar stands in the current layout (the head's bar may differ).
    QPoint ModeBarPlace{0, 364};
    QPoint DevCtrlBarPlace{0, 364};
    void FormResize();            // after WMSize: maximise, minimise, restore
    void SettingCrossTB_Range();  // cross-hair bar: size ranges from the view's size

    // ---- Menus, JPEG quality, tools, about dialog and hot keys (app/MainMenus.cpp) ----
    void WireShellHandlers();  // the shell's menu items and the form's key preview
    void NHeight_QClick();
    void NMiddle_QClick();
    void NLow_QClick();
    void AutoSaveClick();
    void PrintSetClick();
    // The printer and its options as the user set them up (Printer Setting); printing
    // starts from them.
    QPrinter& SetupPrinter();
    std::shared_ptr<QPrinter> PrinterSettings;
    // Shows the printer set-up (a print dialog that only chooses the printer and its
    // options); true when the user confirmed it.
    bool ShowPrinterSetup(QPrinter& printer);
    void MotionCapture_ToolClick();
    void MeasurementInfo_ToolClick();
    void ImageViewer_ToolClick();
    void AboutClick();
    void AboutDlg_InfoSet();  // the about dialog's texts (app/AboutDlg.cpp)
    // Key is a Qt key code, set to 0 when the key was handled; keypad: the key came from
    // the numeric pad. Keys reach these before the focused control.
    void FormKeyDown(int& Key, bool keypad = false);
    void FormKeyUp(int& Key, bool keypad = false);
    // F12: the head controller's firmware version and the bridge's device strings.
    bool ShowDeviceInformation();  // true when the information was shown
    // The QZ32 head's commands that the hot keys reach (the head controller runs them).
    using QZ32HotKey = HeadController::HotKey;

    // ---- Fields owned by the shell ----
    TPanel* FullForm_Panel = nullptr;
    TPanel* LogoPanel = nullptr;
    TImage* Image = nullptr;  // the logo picture
    TTntLabel* DeviceInfo_Lab = nullptr;
    TTntBitBtn* ReturnMain_Btn = nullptr;
    TPanel* ReturnMain_Panel = nullptr;
    TImage* ReturnMain_Image = nullptr;
    bool ImageViewerOpen = false;
    bool VMR9Available = false;
    bool VMR9WarningShown = false;
    std::int32_t DisplaySizeMode = 0;
    std::int32_t SavedDisplaySizeMode = 0;
    bool ConnectBusy = false;
    std::string SysInfoPath;
    std::int32_t WMSizeType = 0;
    bool ResizeWasMaximised = false;
    bool ResizeWasMinimised = false;
    std::int32_t KnownScreenWidth = 0;
    std::int32_t KnownScreenHeight = 0;
    bool MainFormClosed = false;
    bool AppActive = false;
    bool VideoRepainted = false;
    QString MainButtonDir;
    QString UserProfileEnv;

    // ---- Components ----
    TVideoCameraDS* MainCameraView = nullptr;
    TPanel* Panel1 = nullptr;        // still view
    TImage* ViewImage_RW = nullptr;  // the still image
    TImage* LogoImage_RW = nullptr;  // the still view's placeholder while it is empty
    TTntPageControl* PageControl1 = nullptr;
    TTntTabSheet* BmpTabSheet = nullptr;
    TTntTabSheet* JpgTabSheet = nullptr;
    TTntTabSheet* AviTabSheet = nullptr;
    TMemo* Memo2 = nullptr;  // hidden log list
    QTimer* ListImage_Timer = nullptr;

    // List tabs: the components of each tab (index 0 BMP, 1 JPG, 2 AVI; slot k at [k - 1]).
    std::array<std::array<TImage*, 5>, 3> ListImage{};  // Bmp_Image1 ... Avi_Image5
    std::array<std::array<TPanel*, 5>, 3> ListBevel{};  // Bmp_Bevel1 ... Avi_Bevel5
    std::array<TTntLabel*, 3> ListNumLabel{};           // BmpNum_Label, JpgNum_Label, AviNum_Label
    std::array<TUpDown*, 3> ListUpDown{};               // ListBmp_UpDown ...
    std::array<TTntBitBtn*, 3> ListPathBtn{};           // ListBmpPath_Btn ...
    QMenu* PopupMenu_ListView = nullptr;
    TTntMenuItem *OpenFile1 = nullptr, *DeleteFile1 = nullptr, *DeleteAllFile1 = nullptr;
    TMemo* Memo1 = nullptr;  // hidden: the sorted file list of the last rebuild
    std::uint8_t ConnectBusyTicks = 0;

    // The main button row: slot panels, buttons and their grey twins.
    std::array<TPanel*, 10> PanelBitbtn{};
    std::array<TImage*, 10> ImageBitbtn{};  // Image1_Bitbtn .. Image10_Bitbtn
    TTntBitBtn* Connect_Btn = nullptr;
    TTntBitBtn* CaptureImage_Btn = nullptr;
    TTntBitBtn* SaveImage_Btn = nullptr;
    TTntBitBtn* EditorImage_Btn = nullptr;
    TTntBitBtn* DelViewVideo_Btn = nullptr;
    TTntBitBtn* RecordVideo_Btn = nullptr;
    TTntBitBtn* PlayVideo_Btn = nullptr;
    TTntBitBtn* ImageProcess_Btn = nullptr;
    TTntBitBtn* PrinterImage_Btn = nullptr;
    TTntBitBtn* Exit_Btn = nullptr;

    // Tool bars (each filled by its subsystem).
    TToolBar* ChangeMode_ToolBar = nullptr;
    TToolBar* Compare_ToolBar = nullptr;
    TToolBar* Cross_ToolBar = nullptr;
    TToolBar* VideoCtrl_ToolBar = nullptr;
    TToolBar* DrawRuler_ToolBar = nullptr;
    TToolBar* SceneMode_ToolBar = nullptr;
    TToolBar* SceneControl_ToolBar = nullptr;
    TToolBar* MideaPlay_ToolBar = nullptr;
    TToolBar* ToolBar_ImageEdit1 = nullptr;
    TToolBar* ToolBar_ImageEdit2 = nullptr;
    TToolBar* ToolBar_ImageProcess = nullptr;
    TToolBar* CompareProcess_ToolBar = nullptr;
    TToolBar* QZ32_DevCtrl_ToolBar = nullptr;
    TTntToolButton* ChangeModeTB_Compare = nullptr;
    TTntToolButton* ChangeModeTB_Cross = nullptr;
    TTntToolButton* ChangeModeTB_VideoCtrl = nullptr;
    TTntToolButton* ChangeModeTB_Draw = nullptr;
    TTntToolButton* ChangeModeTB_SceneCtrl = nullptr;
    TTntToolButton* ChangeModeTB_DeviceCtrl = nullptr;
    TTntToolButton* QZ32_DevCtrl_LensType = nullptr;
    TTntTrackBar* VideoCtrlTB_BrightnessTKB = nullptr;
    TTntTrackBar* VideoCtrlTB_ContrastTKB = nullptr;
    TTntTrackBar* VideoCtrlTB_ExposureTKB = nullptr;
    TTntToolButton* VideoCtrlTB_TabDiv3 = nullptr;
    TTntToolButton* VideoCtrlTB_TabDiv4 = nullptr;
    TTntToolButton* VideoCtrlTB_TabDiv5 = nullptr;
    TTntToolButton* VideoCtrlTB_TabDiv6 = nullptr;
    TTntToolButton* VideoCtrlTB_WhiteBlanceSet = nullptr;

    // ---- Menu bar ----
    QMenuBar* MainMenu1 = nullptr;
    TTntMenuItem *File = nullptr, *OpenFile = nullptr, *SaveFile = nullptr, *NDash1 = nullptr,
                 *PrintSet = nullptr, *PrintImage = nullptr, *NDash2 = nullptr, *Exit = nullptr;
    TTntMenuItem *Setting = nullptr, *DevicesEnum = nullptr, *VideoFormat = nullptr,
                 *VideoSource = nullptr, *VideoCompress = nullptr, *NDash3 = nullptr,
                 *JPG_Quality = nullptr, *NHeight_Q = nullptr, *NMiddle_Q = nullptr,
                 *NLow_Q = nullptr, *NDash4 = nullptr, *AutoSave = nullptr,
                 *SetMJPGPreview = nullptr;
    TTntMenuItem *WindowSize = nullptr, *NNormal_Screen = nullptr, *N640_480_Screen = nullptr,
                 *N800_600_Screen = nullptr, *N1024_576_Screen = nullptr,
                 *N1024_768_Screen = nullptr, *N1280_720_Screen = nullptr,
                 *N1280_800_Screen = nullptr, *N1280_960_Screen = nullptr,
                 *N1600_1200_Screen = nullptr, *NFull_Screen_4_3 = nullptr, *NFull_Screen = nullptr,
                 *NBy_Resolution = nullptr, *NDash5 = nullptr, *NDevCtrlToolbar = nullptr;
    TTntMenuItem *Tool = nullptr, *OpenDirector = nullptr, *BmpDir = nullptr, *JpgDir = nullptr,
                 *AviDir = nullptr, *RestoreDefaultPath = nullptr, *NDash6 = nullptr,
                 *MotionCapture_Tool = nullptr, *TimingCapture_Tool = nullptr,
                 *Vid2Img_Tool = nullptr, *Img2Vid_Tool = nullptr, *NDash7 = nullptr,
                 *InfoStatus_Tool = nullptr, *MeasurementInfo_Tool = nullptr,
                 *ImageViewer_Tool = nullptr;
    TTntMenuItem *Language = nullptr, *Lang_English = nullptr, *Lang_ChineseTradition = nullptr,
                 *Lang_ChineseSimplified = nullptr, *Lang_Japanese = nullptr,
                 *Lang_German = nullptr, *Lang_Russian = nullptr, *Lang_Korean = nullptr,
                 *Lang_Polish = nullptr, *Lang_Spanish = nullptr, *Lang_French = nullptr,
                 *Lang_Portuguese = nullptr;
    TTntMenuItem *About = nullptr, *mmMagniShow = nullptr, *mmFovDistInfo = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* SettingMenu = nullptr;
    QMenu* DevicesMenu = nullptr;
    QMenu* JpgQualityMenu = nullptr;
    QMenu* WindowSizeMenu = nullptr;
    QMenu* ToolMenu = nullptr;
    QMenu* OpenDirectorMenu = nullptr;
    QMenu* LanguageMenu = nullptr;
    QActionGroup* WindowSizeGroup = nullptr;
    QActionGroup* LanguageGroup = nullptr;
    QActionGroup* JpgQualityGroup = nullptr;

    // ---- Draw-ruler tool bar and measuring (app/MainDrawRulerBar.cpp; the measuring
    // controller serves the handlers) ----
    void BuildDrawRulerToolBar();  // buttons of DrawRuler_ToolBar, the draw-style menu, the view's
                                   // layers
    void ChangeModeTB_DrawClick();
    void DrawRulerTB_LockFrameClick();
    void DrawRulerTB_LoadImageClick();
    void DrawRulerTB_SaveImageClick();
    void DrawRulerTB_CopyImageClick();
    void DrawRulerTB_SetScaleClick();
    void DrawRulerTB_SetShowInfoClick();
    void DrawRulerTB_OverlapClick();
    void DrawRulerTB_UndoClick();
    void DrawRulerTB_RedoClick();
    void DrawRulerTB_PenStyleChange(int item);
    void DrawRulerTB_SetColorClick();
    void DrawRulerTB_ClearFrameClick();
    void ST_StyleClick(int tool);  // the items ST_None .. ST_Polygon of TntPM_DrawStyle
    void DrawRuler_ApplyDrawStyle();
    void DrawRuler_UpdateButtons();  // Undo and Redo follow the figure history
    TTntToolButton *DrawRulerTB_LockFrame = nullptr, *DrawRulerTB_LoadImage = nullptr,
                   *DrawRulerTB_SaveImage = nullptr, *DrawRulerTB_CopyImage = nullptr,
                   *DrawRulerTB_SetScale = nullptr, *DrawRulerTB_SetShowInfo = nullptr,
                   *DrawRulerTB_DrawStyle = nullptr, *DrawRulerTB_Overlap = nullptr,
                   *DrawRulerTB_Undo = nullptr, *DrawRulerTB_Redo = nullptr,
                   *DrawRulerTB_SetColor = nullptr, *DrawRulerTB_ClearFrame = nullptr;
    TTntComboBox* DrawRulerTB_PenStyle = nullptr;
    QMenu* TntPM_DrawStyle = nullptr;
    std::array<TTntMenuItem*, 16> DrawStyleItems{};  // ST_None .. ST_Polygon by DrawStyleCode
    // The measuring engines of the main and calibration views take the tool captions and
    // quantity words of the language in use (the words of every label and table row).
    void DrawRuler_ApplyLanguageTexts();

    // ---- Camera heads over the bridge channel: the head controller does the work; the
    // window builds the head's tool bar (app/MainHeadBar.cpp) and forwards its handlers ----
    void BuildQZ32ToolBar();  // QZ32_DevCtrl_ToolBar's buttons and pop-ups, wired to the head
    void QZ32_DevCtrl_RemoteClick();
    void QZ32_DevCtrl_SnapshotClick();
    void QZ32_DevCtrlPM_LensType_4XClick();
    void QZ32_DevCtrlPM_LensType_10XClick();
    void QZ32_DevCtrl_LensTypeClick();
    void QZ32_DevCtrlPM_MFClick();
    void QZ32_DevCtrlPM_AFSClick();
    void QZ32_DevCtrlPM_AFCClick();
    void QZ32_DevCtrlPM_MotorRouteCalibClick();
    void QZ32_DevCtrlPM_MotorOriPosiCalibClick();
    void QZ32_DevCtrl_Focus_CalibrateClick();
    void QZ32_DevCtrlPM_AreaClick(int index);  // the items Area 1 .. Area 15 (index 0..14)
    void QZ32_DevCtrlPM_AllAreaClick();
    void QZ32_DevCtrlPM_LocalAreaClick();
    void QZ32_DevCtrl_AF_RangeClick();
    // Press and release of the press-and-hold buttons (a left-button press by default).
    void QZ32_DevCtrl_ZoomInMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                      Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_ZoomOutMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                       Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_StepZoomInMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                          Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_StepZoomOutMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                           Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_ZoomInMouseUp();
    void QZ32_DevCtrl_ZoomOutMouseUp();
    void QZ32_DevCtrl_StepZoomInMouseUp();
    void QZ32_DevCtrl_StepZoomOutMouseUp();
    void QZ32_DevCtrl_LightOnOffClick();
    void QZ32_DevCtrl_LightIncMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                        Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_LightDecMouseDown(Qt::MouseButton button = Qt::LeftButton,
                                        Qt::MouseButtons held = Qt::LeftButton);
    void QZ32_DevCtrl_LightIncMouseUp();
    void QZ32_DevCtrl_LightDecMouseUp();
    void QZ32_Timer_DevCtrlTBTimer();  // the head's poll tick
    TTntToolButton *QZ32_DevCtrl_Remote = nullptr, *QZ32_DevCtrl_Snapshot = nullptr,
                   *QZ32_DevCtrl_Focus_Calibrate = nullptr, *QZ32_DevCtrl_AF_Range = nullptr,
                   *QZ32_DevCtrl_ZoomOut = nullptr, *QZ32_DevCtrl_ZoomIn = nullptr,
                   *QZ32_DevCtrl_StepZoomOut = nullptr, *QZ32_DevCtrl_StepZoomIn = nullptr,
                   *QZ32_DevCtrl_LightOnOff = nullptr, *QZ32_DevCtrl_LightDec = nullptr,
                   *QZ32_DevCtrl_LightInc = nullptr;
    TTntStaticText *QZ32_DevCtrl_PositionText = nullptr, *QZ32_DevCtrl_LightText = nullptr;
    QFrame* QZ32_DevCtrl_TabDiv = nullptr;  // the divider before the light controls
    QMenu *TntPM_QZ32_DevCtrl_LensType = nullptr, *TntPM_QZ32_DevCtrl_Motor_AF = nullptr,
          *TntPM_QZ32_DevCtrl_AF_Range = nullptr;
    std::array<TTntMenuItem*, 2> QZ32_LensItems{};  // QZ32_DevCtrlPM_LensType_4X, _10X
    std::array<TTntMenuItem*, 5>
        QZ32_FocusItems{};  // MF, AFS, AFC, MotorRouteCalib, MotorOriPosiCalib
    std::array<TTntMenuItem*, 17> QZ32_AreaItems{};  // Area1 .. Area15, AllArea, LocalArea

    // ---- AVI player (the camera's; its bar built in app/MainCameraBars.cpp) ----
    void BuildMediaPlayToolBar();  // buttons of MideaPlay_ToolBar, wiring of the player
    TTntToolButton *MediaPlay_Btn = nullptr, *MediaPause_Btn = nullptr, *MediaStop_Btn = nullptr,
                   *MediaRewind_Btn = nullptr, *MediaRightOthers_Btn = nullptr,
                   *MediaRightSelf_Btn = nullptr, *MediaLeftOthers_Btn = nullptr,
                   *MediaLeftSelf_Btn = nullptr, *MediaExit_Btn = nullptr;

    // ---- Video control, scene control and overlay tools: the camera's bars (built in
    // app/MainCameraBars.cpp) ----
    void BuildVideoCtrlToolBar();  // flip and property buttons, the scene-control bar
    void BuildOverlayToolBars();   // buttons of Cross_ToolBar and Compare_ToolBar
    void CompareTB_StripClick(int mode);  // LeftRight 1, RightLeft 2, TopBottom 3, BottomTop 4
    void CompareTB_SideRatioSBChange();
    TTntToolButton *CrossTB_Cross = nullptr, *CrossTB_Area = nullptr, *CrossTB_Rect = nullptr,
                   *CrossTB_Circle = nullptr, *CrossTB_LineColor = nullptr,
                   *CrossTB_Clear = nullptr;
    TTntTrackBar *CrossTB_CrossSB = nullptr, *CrossTB_AreaSB = nullptr, *CrossTB_RectSB = nullptr,
                 *CrossTB_CircleSB = nullptr;
    TTntToolButton *CompareTB_AssignWindowsImage = nullptr, *CompareTB_AssignFile = nullptr,
                   *CompareTB_Compare = nullptr, *CompareTB_LeftRight = nullptr,
                   *CompareTB_RightLeft = nullptr, *CompareTB_TopBottom = nullptr,
                   *CompareTB_BottomTop = nullptr, *CompareTB_WinImg_Mode = nullptr,
                   *CompareTB_knockoutColor = nullptr, *CompareTB_CombineNone = nullptr;
    TTntTrackBar *CompareTB_SideRatioSB = nullptr, *CompareTB_TransparentSB = nullptr;
    TTntToolButton *VideoCtrlTB_RightOthers = nullptr, *VideoCtrlTB_RightSelf = nullptr,
                   *VideoCtrlTB_LeftSelf = nullptr, *VideoCtrlTB_LeftOthers = nullptr,
                   *VideoCtrlTB_Brightness = nullptr, *VideoCtrlTB_Contrast = nullptr,
                   *VideoCtrlTB_Exposure = nullptr, *VideoCtrlTB_TabDiv2 = nullptr;
    TTntToolButton *SceneCtrl_AGC_AEC = nullptr, *SceneCtrl_Gain = nullptr,
                   *SceneCtrl_Exposure = nullptr;
    TTntTrackBar* SceneCtrl_AdjustBar = nullptr;

    // Opens the window the way the splash hand-over does.
    void showFromSplash();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMainMenu();
    void BuildComponents();
    void BuildToolBars();
    TTntMenuItem* addItem(QMenu* menu, TTntMenuItem*& field, const char* name, const char* caption,
                          const QKeySequence& shortcut = {});
    TTntMenuItem* addSeparator(QMenu* menu, TTntMenuItem*& field, const char* name);

    std::unique_ptr<ravo::vcl::IdleHook> idleHook_;
    bool closeHandled_ = false;
    // The close box's question is open.
    bool closeQuestionOpen_ = false;
};

extern TMainForm* MainForm;
