#include "app/MainForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "app/CameraSeams.h"
#include "app/HeadSeams.h"
#include "app/LogoForm.h"
#include "app/MeasureSeams.h"
#include "app/StillEditorSeams.h"
#include "app/StillsSeams.h"
#include "app/ToolsSeams.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/ProgramPicture.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "core/ParallelRows.h"
#include "measure/core/RulerScale.h"
#include "platform/bridge/BridgeLibrary.h"
#include "platform/media/ClipReader.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/system/WorkingSet.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/IdleHook.h"
#include "tools/ToolsController.h"

TMainForm* MainForm = nullptr;

namespace {
QSize screenSize() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    return {1024, 768};
}
}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    // The controllers exist before any widget is built.
    // camera:
    cameraSeams_ = ravo::app::makeCameraSeams(*this);
    camera_ = std::make_unique<CameraController>(cameraSeams_->collaborators(), this);

    // stills:
    stillsSeams_ = std::make_unique<StillsSeamsAdapter>(*this);
    stills_ = std::make_unique<StillsController>(stillsSeams_->collaborators());

    // still editor:
    editorSeams_ = std::make_unique<StillEditorSeamsAdapter>(*this);
    editor_ = ravo::app::makeStillEditor(*this, *editorSeams_);

    // measurement:
    measureSeams_ = ravo::app::makeMeasureSeams(*this);
    measure_ = std::make_unique<MeasureController>(measureSeams_->collaborators());

    // tools:
    toolsSeams_ = std::make_unique<ToolsSeamsAdapter>(*this);
    tools_ = std::make_unique<ToolsController>(*toolsSeams_, *toolsSeams_, *toolsSeams_, this);

    // head:
    headSeams_ = makeHeadSeams(*this);
    head_ = std::make_unique<HeadController>(*headSeams_);

    // 1. Base construction: single border, the main menu; keys are previewed by the form.
    setObjectName(QStringLiteral("MainForm"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("MainClient"));
    setCentralWidget(client);
    BuildMainMenu();
    BuildComponents();

    // 2. Fixed size 806 x 600, centred with halves truncated toward zero.
    const QSize screen = screenSize();
    setFixedSize(806, 600);
    move((screen.width() - 806) / 2, (screen.height() - 600) / 2);

    // 3.
    AppActive = true;
    VideoRepainted = true;

    // 4. Run-time controls.
    FullForm_Panel = ravo::vcl::make<TPanel>(client, "FullForm_Panel");
    FullForm_Panel->setGeometry(0, 0, client->width(), client->height());
    // In the enlarged sizes it hides the still view and the list tabs: it paints itself
    // black, as the area around a picture.
    FullForm_Panel->setAutoFillBackground(true);
    {
        QPalette pal = FullForm_Panel->palette();
        pal.setColor(QPalette::Window, Qt::black);
        FullForm_Panel->setPalette(pal);
    }
    FullForm_Panel->hide();
    MainCameraView = new TVideoCameraDS(client);
    MainCameraView->SetHandle(this);
    MainCameraView->setGeometry(0, 64, 400, 300);
    LogoPanel = ravo::vcl::make<TPanel>(client, "LogoPanel");
    LogoPanel->setGeometry(0, 64, 400, 300);
    LogoPanel->setAutoFillBackground(true);
    {
        QPalette pal = LogoPanel->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Light));
        LogoPanel->setPalette(pal);
    }
    Panel1->setAttribute(Qt::WA_OpaquePaintEvent, false);
    Image->setParent(LogoPanel);
    Image->setGeometry(0, 0, 400, 300);
    Image->setAlignment(Qt::AlignCenter);
    Image->setScaledContents(true);
    {
        const QPixmap logo = ravo::common::loadProgramPicture(ravo::sys::programFolder() +
                                                              QStringLiteral("Bitmap/Logo.bmp"));
        if (logo.isNull()) {
            ravo::log::append("Load Logo Error");
            NoteDamagedPicture(ravo::sys::programFolder() + QStringLiteral("Bitmap/Logo.bmp"));
        } else {
            Image->setPixmap(logo);
        }
        // The splash window came first and could only log its picture; the user hears of
        // it in the same message.
        if (LogoForm && LogoForm->Image1 && LogoForm->Image1->pixmap().isNull())
            NoteDamagedPicture(ravo::sys::programFolder() + QStringLiteral("Bitmap/Splash.bmp"));
    }
    Image->show();
    DeviceInfo_Lab = ravo::vcl::make<TTntLabel>(LogoPanel, "DeviceInfo_Lab");
    DeviceInfo_Lab->setGeometry(200, 210, 200, 40);
    DeviceInfo_Lab->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    {
        QFont f = DeviceInfo_Lab->font();
        f.setPointSize(10);
        DeviceInfo_Lab->setFont(f);
        DeviceInfo_Lab->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    ReturnMain_Panel = ravo::vcl::make<TPanel>(client, "ReturnMain_Panel");
    ReturnMain_Panel->resize(80, 60);
    ReturnMain_Panel->hide();
    ReturnMain_Image = ravo::vcl::make<TImage>(ReturnMain_Panel, "ReturnMain_Image");
    ReturnMain_Image->setGeometry(0, 0, 80, 60);
    ReturnMain_Btn = ravo::vcl::make<TTntBitBtn>(client, "ReturnMain_Btn");
    ReturnMain_Btn->resize(80, 60);
    ReturnMain_Btn->hide();
    connect(ReturnMain_Btn, &QPushButton::clicked, this, [this] { NNormal_ScreenClick(); });
    for (TPanel* p : PanelBitbtn) p->raise();

    // 5.
    MainButtonDir = ravo::sys::programFolder() + QStringLiteral("Bitmap/MainButton/");

    // 6.
    InitialRun();

    // 7.
    KnownScreenWidth = screen.width();
    KnownScreenHeight = screen.height();

    // 8.
    GetScreenResoultion();

    // 9. Editor and filter state.
    Editor().ResetToolState();

    // 10. Program-wide records get their start values.
    resetGlobals();

    // 11. Every language is offered except Portuguese.
    for (QAction* a : LanguageGroup->actions()) a->setVisible(true);
    Lang_Portuguese->setVisible(false);

    // 12.
    UserProfileEnv = QString::fromLocal8Bit(qgetenv("USERPROFILE").left(255));

    // 13.
    setWindowTitle(QStringLiteral("RAVO Viewer"));
    QApplication::setApplicationDisplayName(QString());

    // The tool bars, their buttons and pop-up menus exist before the re-labelling walks
    // the window, so every hint and item caption it sets is there from the first start.
    BuildToolBars();
    BuildDrawRulerToolBar();
    BuildQZ32ToolBar();
    BuildMediaPlayToolBar();
    BuildVideoCtrlToolBar();
    BuildOverlayToolBars();
    BuildImageEditToolBars();

    // 14. Per-user folders, the settings file, the language and the re-labelling.
    LoadUserSettings();

    // 15. The JPG list tab.
    FileList(1);

    // 17.
    ImageViewerOpen = false;
    Globals.StillTriggerPending = false;

    // 18. Tool bars and their buttons in their start state (built above).
    BuildToolBars();
    QZ32_DevCtrl_ResetInterface();

    // 19.
    VMR9Available = MainCameraView->CheckVMR_Functuon();
    VMR9WarningShown = false;
    CameraController::ForgetCompareReference();

    // 20. The ruler scale starts zeroed; the monitor size is read into it once.
    Measure().StartRulerScale();

    ravo::log::setSink([this](const std::string& line) {
        if (Memo2)
            QMetaObject::invokeMethod(
                Memo2, [m = Memo2, l = QString::fromStdString(line)] { m->appendPlainText(l); },
                Qt::QueuedConnection);
    });
    // The idle update runs at most ten times a second: the live picture's frames alone would
    // run it thirty times.
    idleHook_ = std::make_unique<ravo::vcl::IdleHook>([this] { UpdateActions(); }, this, 100);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { WMActivateApp(state == Qt::ApplicationActive); });
    WireCameraHandlers();
    WireShellHandlers();
}

TMainForm::~TMainForm() {
    if (ClipRepairThread) {
        // A clip being finished is finished: the copy replaces the clip only when whole.
        ClipRepairThread->wait();
        delete ClipRepairThread;
        ClipRepairThread = nullptr;
    }
    ravo::log::setSink(nullptr);
    // Clip reads still under way are called off and their workers joined first.
    stills_->DeleteClipReader();
    head_->CloseChannel();
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::InitialRun() {
    LoadMainButtonIcon();
    LoadVideoCtlButtonIcon();
    LoadSubMainButtonIcon();
    DisplaySizeMode = 0;
    SavedDisplaySizeMode = 0;
    ConnectBusy = false;
    MainFormClosed = false;
    ResizeWasMaximised = false;
    ResizeWasMinimised = false;
}

void TMainForm::FormCreate() {
    // 1. Device arrival and removal notices.
    InitialGuid();
    // 2. The bridge device channel.
    Head().OpenChannel();
    // 3. The supported cameras.
    if (!Globals.DevicePresent) Camera().FindDevices();
    // 4. The application icon, from the program's folder; a missing icon is logged only.
    const QString iconPath = ravo::sys::programFolder() + QStringLiteral("Bitmap/Icon.ico");
    QString iconError;
    const QIcon icon = ravo::common::loadProgramIcon(iconPath, &iconError);
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
    } else {
        ravo::log::append("Load Icon Error: " + iconError.toStdString());
    }
    // 5. The device-found or device-not-found text.
    DeviceInfo_Lab->setText(LabelCaptionData[Globals.DevicePresent ? 0 : 1]);
    // Clips a cut-off recording left unfinished are finished in the background.
    StartClipRepair();
    // 6. Double-buffered painting is Qt's default.
}

void TMainForm::showFromSplash() {
    if (MainFormClosed) return;  // closed during start-up: the program is ending
    show();
    raise();
    activateWindow();
    ravo::log::append("Main window shown");
}

// ---- Message handling ----

bool TMainForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        bool result = QMainWindow::event(e);
        ravo::vcl::runGuarded([this] { TntFormActivate(); });
        return result;
    }
    return QMainWindow::event(e);
}

void TMainForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates s = windowState();
        int type = 0;
        if (s & Qt::WindowMinimized)
            type = 1;
        else if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
            type = 2;
        WMSize(type);
        FormResize();
    }
    QMainWindow::changeEvent(e);
}

void TMainForm::paintEvent(QPaintEvent* e) {
    QMainWindow::paintEvent(e);
    TntFormPaint();
}

void TMainForm::WMSize(int sizeType) {
    if (sizeType >= 0 && sizeType <= 4) WMSizeType = sizeType;
}

void TMainForm::WMActivateApp(bool active) {
    if (active) {
        RestoreVideoDisplay();
        AppActive = true;
        VideoRepainted = false;
    } else {
        AppActive = false;
    }
}

void TMainForm::RestoreVideoDisplay() {
    if (!Globals.CameraConnected && !Globals.VideoPlaying && !Globals.VideoRecording) return;
    MainCameraView->SetHandle(this);
    if (MainCameraView->VMR9RepaintVideoAtWindowless()) return;
    // The video can no longer be shown: switch off what shows it.
    if (Globals.CameraConnected) Connect_BtnClick();
    if (Globals.VideoPlaying) PlayVideo_BtnClick();
    if (Globals.VideoRecording) RecordVideo_BtnClick();
}

void TMainForm::TntFormPaint() {
    if (!AppActive || !VideoRepainted) {
        RestoreVideoDisplay();
        VideoRepainted = true;
    }
}

void TMainForm::TntFormActivate() {
    if (ToolBar_ImageProcess->isVisible()) {
        ToolBar_ImageProcess->setParent(centralWidget());
        ToolBar_ImageProcess->move(400, 364);
        ToolBar_ImageProcess->show();
    }
    if (!VMR9Available && !VMR9WarningShown) {
        VMR9WarningShown = true;
        TMessageBoxDlg::ShowMessageDlg(MessgeBoxData[MsgBox::NoSupportVMR],
                                       MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK,
                                       MsgIconAttention);
    }
    ReportDamagedPictures();
    ReportClipRepairs();
    ReportCutConversions();
}

// ---- Exit and shut-down ----

void TMainForm::ExitClick() {
    Exit_BtnClick();
}

void TMainForm::Exit_BtnClick() {
    // While a job runs (a clip being finished behind the window) no question opens over
    // its window: Exit closes as the close box does, once the job has ended.
    if (ravo::sys::Job::anyRunning()) {
        CloseWhenJobsEnd(true);
        return;
    }
    // A still the user chose to save and that was not written keeps the program open.
    if (!WhetherSaveImageMessage()) return;
    // A conversion under way is named, with how far it is: the exit cuts it short.
    const QString running = Tools().RunningConversionsText();
    const QString question =
        running.isEmpty() ? MessgeBoxData[MsgBox::WhetherExitQZ]
                          : running + QStringLiteral("\n\n") + MessgeBoxData[MsgBox::WhetherExitQZ];
    if (TMessageBoxDlg::ShowMessageDlg(question, MessgeBoxData[MsgBox::AttentionTitle],
                                       MsgBoxOKCancel, MsgIconAttention) != 1)
        return;
    if (!running.isEmpty()) Tools().ConversionsCutTold();
    close();
}

bool TMainForm::WhetherSaveImageMessage() {
    // Whatever the display size, the still's edits are the user's work: the question comes
    // in every size, not only where the still is on screen.
    const bool mayGo = MayReplaceStill();
    if (ImageViewerOpen) ExitAllImageProcess();
    return mayGo;
}

void TMainForm::FormCloseQuery(bool& CanClose) {
    CanClose = WhetherSaveImageMessage();
}

void TMainForm::ExitAllImageProcess() {
    if (Globals.ImageProcessMode) ExitImageProcess();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The window system's close (the close box) is the user's way out and asks as Exit
    // does, but not here: the question comes after this close has returned, so a close the
    // program makes while it is open (a termination signal, the control pipe's quit) is a
    // close of its own and ends the program with its settings written. A close the program
    // makes itself (Exit after its questions, a signal) asks nothing.
    const bool byUser = event->spontaneous();
    // A job under way (a Delete All, a copy into the trash) is asked to stop; the window
    // closes as usual once it has, its result taken in first, and a close by the user
    // then asks its question.
    if (!closeHandled_ && ravo::sys::Job::anyRunning()) {
        CloseWhenJobsEnd(byUser);
        event->ignore();
        return;
    }
    if (!closeHandled_ && byUser) {
        event->ignore();
        QMetaObject::invokeMethod(
            this, [this] { CloseAsTheUserAsked(); }, Qt::QueuedConnection);
        return;
    }
    if (!closeHandled_) {
        closeHandled_ = true;
        // A question or dialog still open (the program closed while the user read it) goes
        // with the window, answered as its Cancel: none is left alone on the screen. (No job
        // runs here; the progress window of one the close starts stays.)
        for (int open = 0; open < 16; ++open) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->close()) break;
        }
        ravo::vcl::runGuarded([this] { FormClose(); });
        // While the program waits for the splash timer to end it, the worker threads
        // are ended, so the ending itself does not queue for them on a busy machine.
        QTimer::singleShot(0, this, [] { ravo::releasePoolThreads(200); });
    }
    // A close asked again, after the first stopped the splash timer, still ends the program.
    if (MainFormClosed && LogoForm && LogoForm->LogoTimer && !LogoForm->Closed &&
        !LogoForm->LogoTimer->isActive())
        LogoForm->LogoTimer->start();
    // The window is only hidden; the splash timer ends the program.
    event->accept();
}

void TMainForm::CloseWhenJobsEnd(bool asTheUser) {
    ravo::log::append("Closing once " + ravo::sys::Job::runningTitle().toStdString() +
                      " has stopped");
    ravo::sys::Job::cancelAll();
    ravo::sys::Job::whenNoneRunning(this, [this, asTheUser] {
        if (asTheUser)
            CloseAsTheUserAsked();
        else
            close();
    });
}

void TMainForm::CloseAsTheUserAsked() {
    // One question at a time, and none once the program has closed meanwhile.
    if (closeHandled_ || closeQuestionOpen_) return;
    closeQuestionOpen_ = true;
    if (StillImageModified()) ravo::log::append("Closing: the changed picture's question");
    bool canClose = true;
    FormCloseQuery(canClose);
    closeQuestionOpen_ = false;
    if (canClose) close();
}

void TMainForm::FormClose() {
    // 1.
    Globals.AppClosing = true;
    // 2.
    SysInfoUserSet();
    // 3.
    MainCameraView->ClosePlayer();
    // 4.
    DisconnectCom();
    // 5, 6.
    StopToolThreads();
    CloseToolStatusWindow();
    // 7. The list timer stops, and with it every other timer of the window, so none
    // can reach the device channel once it is gone.
    ListImage_Timer->stop();
    for (QTimer* t : findChildren<QTimer*>()) t->stop();
    // No clip of the list is read any more; nothing waits on one at the exit.
    stills_->CancelClipReads();
    // 8.
    Head().CloseChannel();
    // 9.
    BRLIB_Close();
    // 10.
    MainFormClosed = true;
    // 11.
    MainCameraView->DeleteTSysDevEnum();
}

void TMainForm::TrimProcessMemory() {
    ravo::sys::trimWorkingSet();
}

void TMainForm::AppendLog(const QString& line) {
    if (Memo2) Memo2->appendPlainText(line);
}

bool TMainForm::StillImageModified() const {
    return stills_->StillModified();
}
