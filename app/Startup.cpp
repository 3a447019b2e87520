#include "app/Startup.h"

#include <QProcessEnvironment>
#include <QThread>
#include <memory>
#include <stdexcept>

#include "app/AboutDlg.h"
#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "camera/SelectFilter.h"
#include "common/MessageBox.h"
#include "core/Log.h"
#include "devices/RemoteControlDlg.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasInfoForm.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "platform/bridge/SimHeadModel.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Compressors.h"
#include "platform/system/TerminationSignals.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/system/WorkingSet.h"
#include "platform/vcl/Application.h"
#include "stills/ImageViewForm.h"
#include "tools/Img2VidDlg.h"
#include "tools/TimingCapDlg.h"
#include "tools/ToolInfoDlg.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"

namespace ravo::app {
namespace {
StartOptions options;

QString normaliseModel(const QString& spec) {
    const QString s = spec.trimmed();
    if (s.isEmpty()) return QStringLiteral("QZ32");
    if (s.compare(QLatin1String("QZ32"), Qt::CaseInsensitive) == 0) return QStringLiteral("QZ32");
    if (s.compare(QLatin1String("QZ31"), Qt::CaseInsensitive) == 0) return QStringLiteral("QZ31");
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return QStringLiteral("none");
    throw std::invalid_argument("Unknown virtual camera head model: " + spec.toStdString() +
                                " (use QZ32, QZ31 or none)");
}
}  // namespace

StartOptions applyCommandLine(const QStringList& arguments) {
    options = {};
    const QString env = qEnvironmentVariable("RAVO_VIRTUAL_CAMERA");
    if (qEnvironmentVariableIsSet("RAVO_VIRTUAL_CAMERA") && env != QLatin1String("0"))
        options.virtualCamera = normaliseModel(env);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--virtual-camera")) {
            options.virtualCamera = normaliseModel(QString());
        } else if (a.startsWith(QLatin1String("--virtual-camera="))) {
            options.virtualCamera = normaliseModel(a.mid(int(sizeof("--virtual-camera=")) - 1));
        } else if (a.startsWith(QLatin1String("--virtual-camera-control="))) {
            const QString path = a.mid(int(sizeof("--virtual-camera-control=")) - 1);
            if (path.isEmpty())
                throw std::invalid_argument("--virtual-camera-control needs a path");
            options.virtualCameraControl = path;
            if (!options.virtualCamera) options.virtualCamera = normaliseModel(QString());
        } else if (a.startsWith(QLatin1String("-platform")) || a.startsWith(QLatin1String("-"))) {
            // Qt's own options were taken by the application object already.
            if (a.startsWith(QLatin1String("--")))
                throw std::invalid_argument("Unknown option: " + a.toStdString());
        }
    }
    if (options.virtualCamera) {
        const QString model = *options.virtualCamera;
        qputenv("RAVO_VIRTUAL_CAMERA", model.toUtf8());
        auto simulated = std::make_shared<bridge::SimulatedBridge>(model.toStdString());
        bridge::attachSimulatedModels(*simulated, model.toStdString());
        bridge::setBridgeLibrary(simulated);
    }
    return options;
}

const StartOptions& startOptions() {
    return options;
}

void createWindows() {
    new TLogoForm();
    try {
        new TMainForm();
    } catch (...) {
        // The constructor registered the window before it failed; the memory is gone.
        MainForm = nullptr;
        throw;
    }
    MainForm->FormCreate();
    AboutQZDlg = new TAboutQZDlg(MainForm);
    CompressorFilterDlg = new TCompressorFilterDlg(MainForm);
    ImageViewForm = new TImageViewForm(MainForm->Stills(), MainForm);
    SetRulerDlg = new TSetRulerDlg(MainForm, MainForm->Measure());
    NewScaleNameDlg = new TNewScaleNameDlg(MainForm, MainForm->Measure());
    ShowMeasureInfoDlg = new TShowMeasureInfoDlg(MainForm, MainForm->Measure());
    MessageBoxDlg = new TMessageBoxDlg(MainForm);
    CalibrateWindow = new TCalibrateWindow(MainForm, MainForm->Measure());
    MainForm->WireToolHandlers();
    // The tool windows join the tools' controller, which reaches them from then on.
    new TTimingCapDlg(MainForm->Tools(), MainForm);
    new TVid2ImgDlg(MainForm->Tools(), MainForm);
    new TImg2VidDlg(MainForm->Tools(), MainForm);
    auto* toolStatus = new TToolInfoDlg(MainForm->Tools(), MainForm);
    // The status window floats over the main window: the program's Exit short-cut works
    // while it has the keyboard too.
    if (MainForm->Exit) toolStatus->addAction(MainForm->Exit);
    MeasInfoForm = new TMeasInfoForm(MainForm, MainForm->Measure());
    if (MainForm->MeasurementInfo_Tool)
        QObject::connect(MainForm->MeasurementInfo_Tool, &QAction::triggered, MeasInfoForm, [] {
            MeasInfoForm->show();
            MeasInfoForm->raise();
            MeasInfoForm->activateWindow();
        });
    RemoteControl_Dlg = MainForm->Head().CreateRemoteDialog(MainForm);
}

static void closeWindows() {
    // As the user closing the main window: a recording is finished and the settings are
    // written; then the program ends at once rather than at the next splash tick, once a
    // clip still being finished behind the close is complete.
    if (MainForm && !MainForm->MainFormClosed) MainForm->close();
    sys::Job::whenNoneRunning(qApp, [] {
        if (LogoForm) LogoForm->close();
    });
}

static void endOnSignal(int signalNumber) {
    log::append("Ending on signal " + std::to_string(signalNumber));
    // A job under way (a Delete All) stops at its next file; the windows close once it has.
    if (sys::Job::anyRunning()) {
        sys::Job::cancelAll();
        sys::Job::whenNoneRunning(qApp, &closeWindows);
        return;
    }
    closeWindows();
}

int runProgram(const QStringList& arguments) {
    int status = 0;
    // Which compressors make clips this program plays (a short clip through each, read
    // back) is found out while the program starts, so the compressor dialog's first
    // showing does not wait for it.
    // The start-up memory benchmark leaves the check out for its reference figure.
    std::unique_ptr<QThread> compressorProbe(QThread::create([] {
        if (qEnvironmentVariableIsSet("RAVO_BENCH_NO_COMPRESSOR_CHECK")) return;
        (void)media::listedCompressors();
        // The clips' encoders and decoders are gone; their heap goes back to the system.
        sys::trimWorkingSet();
    }));
    compressorProbe->start(QThread::LowPriority);
    // The handlers stay until the last thread has joined: a signal while the windows are
    // destroyed (a recording or a repair being finished) waits, instead of ending the
    // program in the middle of a write.
    sys::TerminationSignals terminations;
    try {
        applyCommandLine(arguments);
        QObject::connect(&terminations, &sys::TerminationSignals::requested, &endOnSignal);
        createWindows();
        // A close asked while the windows were being built (during a start-up message) has
        // already shut the main window down: the program ends here, without its event loop.
        if (!startupClosed()) {
            showSplash();
            QApplication::exec();
        }
    } catch (const std::exception& e) {
        vcl::showException(QString::fromUtf8(e.what()));
        status = 1;
    } catch (...) {
        vcl::showException(QString());
        status = 1;
    }
    // The program is ending already: a request from now on has nothing left to close.
    QObject::disconnect(&terminations, nullptr, nullptr, nullptr);
    destroyWindows();
    compressorProbe->wait();
    // Every thread has joined and nothing is left to write: a request to end from here on
    // is met by the end under way rather than cutting it short, with no moment between the
    // handlers going and the end in which the default action could end the process.
    terminations.ignoreFromNowOn();
    return status;
}

bool startupClosed() {
    return (LogoForm && LogoForm->Closed) || (MainForm && MainForm->MainFormClosed);
}

void showSplash() {
    if (LogoForm) LogoForm->show();
}

void destroyWindows() {
    // The dialogs are children of the main window and go with it.
    delete MainForm;
    AboutQZDlg = nullptr;
    CompressorFilterDlg = nullptr;
    ImageViewForm = nullptr;
    SetRulerDlg = nullptr;
    NewScaleNameDlg = nullptr;
    ShowMeasureInfoDlg = nullptr;
    MessageBoxDlg = nullptr;
    CalibrateWindow = nullptr;
    MeasInfoForm = nullptr;
    RemoteControl_Dlg = nullptr;
    delete LogoForm;
    LogoForm = nullptr;
}

}  // namespace ravo::app
