// The shell's menu commands (JPEG quality, auto save, printer set-up, the shell's Tool menu
// entries, About), the wiring of the Window menu, and the main window's hot keys with the
// device information on F12.
//
// Hot keys: the form sees every key press and release of its own widgets before the focused
// control does. A handled press raises HotKeyLatch; presses that arrive while it is up (the
// keyboard's auto-repeat) are passed on untouched, and the release lowers it again, so a
// held key acts once.
//
// The keyboard's auto-repeat comes as a release and a press of the held key, both stamped
// with the same time. The window system marks them as auto-repeat only sometimes (under X
// often just the first pair), so a release of a latched key is held back for a moment: a
// press of the same key with the release's time stamp shows it was a repeat, and both are
// dropped; anything else, or the moment passing, makes it a real release.
//
// A repeat never acts a second time, also where no latch is up: the menu short-cuts (a
// held Ctrl+S would save a picture per repeat), a key whose press opened a message box
// that has been closed while the key is still down.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "app/AboutDlg.h"
#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "measure/MeasInfoForm.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsController.h"

namespace {

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// The image text box of the still editor, while it is being edited, gets every key.
bool textBoxVisible(const TMainForm& f) {
    const auto* box = f.findChild<QWidget*>(QStringLiteral("RichEdit_TextOut"));
    return box && !box->isHidden();
}

// A key that clicks a button: Space on a focused button, Enter on a focused button or on a
// dialog, whose default button it clicks (a text box that takes Enter keeps it to itself).
bool pressesButton(const QWidget* widget, int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (qobject_cast<const QAbstractButton*>(widget))
        return enter || key == Qt::Key_Space || key == Qt::Key_Select;
    return enter && qobject_cast<const QDialog*>(widget);
}

// Key preview of the main window: key events addressed to any widget of the window go
// through FormKeyDown / FormKeyUp first; a key they handle does not reach the widget.
class HotKeyFilter : public QObject {
public:
    explicit HotKeyFilter(TMainForm* form) : QObject(form), form_(form) {
        releaseTimer_.setSingleShot(true);
        releaseTimer_.setInterval(RepeatPairWindowMs);
        connect(&releaseTimer_, &QTimer::timeout, this, [this] { releaseHeldBack(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The window lost the keyboard (a message box came up, the user went to another
        // program): a key held in it is released elsewhere, so it ends here.
        if (type == QEvent::WindowDeactivate && watched == form_) {
            keyLeftWindow();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        const KeyStroke stroke{ke->key(), ke->modifiers().testFlag(Qt::KeypadModifier),
                               ke->timestamp()};
        // Every release is noted, whichever window had it (a message box the key opened
        // among them), so the press of a repeat pair is known when it comes here.
        if (type == QEvent::KeyRelease) lastRelease_ = stroke;
        const bool repeat = ke->isAutoRepeat() || (lastRelease_ && stroke.repeats(*lastRelease_));
        if (widget->window() != form_) {
            if (type == QEvent::KeyRelease && !ke->isAutoRepeat() &&
                ((pressing_ && pressing_->sameKey(stroke)) ||
                 (latched_ && latched_->sameKey(stroke))))
                keyLeftWindow();
            if (type != QEvent::KeyPress) return false;
            // A new press of the key there is the user's own: its repeats are theirs too.
            if (!repeat) {
                if (opener_ && opener_->sameKey(stroke)) opener_.reset();
                return false;
            }
            // In the other windows (message boxes, dialogs) a held key acts once: its
            // repeats neither click a button again, nor answer a box the key opened, nor
            // type into a dialog the key of this window opened (a held V would fill the
            // record dialog's name with "vvvv").
            if (!pressesButton(widget, ke->key()) && !(opener_ && opener_->sameKey(stroke)))
                return false;
            event->accept();
            return true;
        }
        // The last key pressed here: what it opens in another window gets none of its
        // repeats.
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && !repeat &&
            !isModifierKey(ke->key()))
            opener_ = stroke;
        if (type == QEvent::ShortcutOverride) {
            // The window claims a held key's repeat for itself, so no short-cut of the menu
            // or of a button acts on it; the press then comes here and is dropped.
            if (!repeat || isModifierKey(ke->key())) return false;
            event->accept();
            return true;
        }
        // The menu bar's own keyboard navigation stays with it.
        if (qobject_cast<QMenuBar*>(widget)) return false;
        // Modifiers alone stay with the menu bar and the short-cuts.
        if (isModifierKey(ke->key())) return false;
        // A release the window system marks as auto-repeat never ends a held key.
        if (type == QEvent::KeyRelease && ke->isAutoRepeat()) return false;
        const bool consumed = type == QEvent::KeyPress ? press(stroke, repeat) : release(stroke);
        // A consumed key is accepted, so it does not travel on to the widget's parents
        // and pass through here a second time.
        if (consumed) event->accept();
        return consumed;
    }

private:
    // The time between the release and the press of one auto-repeat that a held-back
    // release waits for; both leave the window system together, so a short wait covers
    // the way to the program.
    static constexpr int RepeatPairWindowMs = 50;

    struct KeyStroke {
        int key = 0;
        bool keypad = false;
        quint64 time = 0;  // 0: the sender gave no time stamp
        bool sameKey(const KeyStroke& o) const { return key == o.key && keypad == o.keypad; }
        // The press of an auto-repeat carries the time of the release just before it.
        bool repeats(const KeyStroke& release) const {
            return time != 0 && sameKey(release) && time == release.time;
        }
    };

    bool press(const KeyStroke& stroke, bool repeat) {
        if (heldBack_ && stroke.repeats(*heldBack_)) {
            // A release and press of a held key: no release happened.
            heldBack_.reset();
            releaseTimer_.stop();
            return true;
        }
        if (heldBack_) releaseHeldBack();
        if (repeat && !Globals.HotKeyLatch && !textBoxVisible(*form_)) {
            // A repeat with no latch up: its release was taken as real already (the program
            // was too busy to see the press in time), or the key's press was a short-cut's
            // or opened a message box that took the release. The key acts only once.
            return true;
        }
        int key = stroke.key;
        pressing_ = stroke;
        releasedElsewhere_ = false;
        const bool latchedBefore = Globals.HotKeyLatch;
        form_->FormKeyDown(key, stroke.keypad);
        pressing_.reset();
        if (!latchedBefore && Globals.HotKeyLatch) latched_ = stroke;
        // The key opened a message box, which took the keyboard: the key's action is over,
        // and the next press of it acts again.
        if (releasedElsewhere_ && Globals.HotKeyLatch) {
            int up = stroke.key;
            form_->FormKeyUp(up, stroke.keypad);
        }
        return key == 0;
    }

    bool release(const KeyStroke& stroke) {
        if (heldBack_) releaseHeldBack();
        // Only the release of a latched key acts; any other goes on at once.
        if (Globals.HotKeyLatch && !textBoxVisible(*form_)) {
            heldBack_ = stroke;
            releaseTimer_.start();
            return true;
        }
        int key = stroke.key;
        form_->FormKeyUp(key, stroke.keypad);
        return key == 0;
    }

    // The keyboard went to another window while a key of this one was down: a press being
    // handled ends when its handler returns; a latched key (a zoom of the head held) is
    // released now, as its real release will not come here.
    void keyLeftWindow() {
        if (pressing_) {
            releasedElsewhere_ = true;
            return;
        }
        releaseHeldBack();
        if (!Globals.HotKeyLatch || !latched_ || textBoxVisible(*form_)) return;
        int key = latched_->key;
        form_->FormKeyUp(key, latched_->keypad);
    }

    void releaseHeldBack() {
        releaseTimer_.stop();
        if (!heldBack_) return;
        const KeyStroke stroke = *heldBack_;
        heldBack_.reset();
        int key = stroke.key;
        form_->FormKeyUp(key, stroke.keypad);
    }

    TMainForm* form_;
    QTimer releaseTimer_;
    std::optional<KeyStroke> heldBack_;     // a release waiting to be told from a repeat
    std::optional<KeyStroke> lastRelease_;  // the last release of any window
    std::optional<KeyStroke> pressing_;     // the press FormKeyDown is handling
    bool releasedElsewhere_ = false;        // the keyboard went elsewhere while handling it
    std::optional<KeyStroke> latched_;      // the press that raised the latch
    std::optional<KeyStroke> opener_;       // the last key pressed in this window
};

using HotKey = TMainForm::QZ32HotKey;

// Remote keys of the QZ32 head that act on a press.
std::optional<HotKey> remotePressKey(int key, bool keypad) {
    switch (key) {
        case Qt::Key_1:
            if (!keypad) return HotKey::LensType4X;
            break;
        case Qt::Key_2:
            if (!keypad) return HotKey::LensType10X;
            break;
        case Qt::Key_4:
            if (!keypad) return HotKey::ManualFocus;
            break;
        case Qt::Key_5:
        case Qt::Key_6:
            if (!keypad) return HotKey::SingleAutoFocus;
            break;
        case Qt::Key_7:
            if (!keypad) return HotKey::MotorRouteCalib;
            break;
        case Qt::Key_8:
            if (!keypad) return HotKey::MotorOriPosiCalib;
            break;
        case Qt::Key_S:
            return HotKey::Snapshot;
        default:
            break;
    }
    return std::nullopt;
}

// Remote keys of the QZ32 head that are held: pressed and released.
std::optional<HotKey> remoteHoldKey(int key, bool keypad) {
    switch (key) {
        case Qt::Key_I:
        case Qt::Key_Up:
            return HotKey::ZoomIn;
        case Qt::Key_Plus:
            if (keypad) return HotKey::ZoomIn;
            break;
        case Qt::Key_O:
        case Qt::Key_Down:
            return HotKey::ZoomOut;
        case Qt::Key_Minus:
            if (keypad) return HotKey::ZoomOut;
            break;
        case Qt::Key_W:
            return HotKey::StepZoomIn;
        case Qt::Key_E:
            return HotKey::StepZoomOut;
        case Qt::Key_Right:
        case Qt::Key_PageUp:
            return HotKey::LightInc;
        case Qt::Key_Left:
        case Qt::Key_PageDown:
            return HotKey::LightDec;
        default:
            break;
    }
    return std::nullopt;
}

// The head command of a remote key, run by the head controller.
void runHeadKey(TMainForm& f, HotKey key, bool pressed) {
    f.Head().RunHotKey(key, pressed);
}

void applyJpegQuality(TMainForm& f, TTntMenuItem* item, int quality, int index) {
    if (item->isChecked()) return;
    f.MainCameraView->SetCompressionQ(quality);
    for (TTntMenuItem* i : {f.NHeight_Q, f.NMiddle_Q, f.NLow_Q}) i->setChecked(i == item);
    f.Stills().SetJpegQuality(quality, index);
}

}  // namespace

void TMainForm::WireShellHandlers() {
    // Window menu.
    const std::pair<TTntMenuItem*, void (TMainForm::*)()> sizes[] = {
        {NNormal_Screen, &TMainForm::NNormal_ScreenClick},
        {N640_480_Screen, &TMainForm::N640_480_ScreenClick},
        {N800_600_Screen, &TMainForm::N800_600_ScreenClick},
        {N1024_576_Screen, &TMainForm::N1024_576_ScreenClick},
        {N1024_768_Screen, &TMainForm::N1024_768_ScreenClick},
        {N1280_720_Screen, &TMainForm::N1280_720_ScreenClick},
        {N1280_800_Screen, &TMainForm::N1280_800_ScreenClick},
        {N1280_960_Screen, &TMainForm::N1280_960_ScreenClick},
        {N1600_1200_Screen, &TMainForm::N1600_1200_ScreenClick},
        {NFull_Screen_4_3, &TMainForm::NFull_Screen_4_3Click},
        {NFull_Screen, &TMainForm::NFull_ScreenClick},
        {NBy_Resolution, &TMainForm::NBy_ResolutionClick},
        {NDevCtrlToolbar, &TMainForm::NDevCtrlToolbarClick},
    };
    for (const auto& [item, handler] : sizes)
        connect(item, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });

    // JPEG quality: the menu checks the item before it reports the click; the handlers
    // decide themselves, from the check as it was.
    const std::pair<TTntMenuItem*, void (TMainForm::*)()> qualities[] = {
        {NHeight_Q, &TMainForm::NHeight_QClick},
        {NMiddle_Q, &TMainForm::NMiddle_QClick},
        {NLow_Q, &TMainForm::NLow_QClick},
    };
    for (const auto& [item, handler] : qualities)
        connect(item, &QAction::triggered, this, [this, h = handler] {
            NHeight_Q->setChecked(Globals.JpegQualityIndex == 0);
            NMiddle_Q->setChecked(Globals.JpegQualityIndex == 1);
            NLow_Q->setChecked(Globals.JpegQualityIndex == 2);
            (this->*h)();
        });
    connect(AutoSave, &QAction::triggered, this, [this](bool checked) {
        AutoSave->setChecked(!checked);  // the handler toggles
        AutoSaveClick();
    });
    connect(PrintSet, &QAction::triggered, this, [this] { PrintSetClick(); });

    // Tool menu entries of the shell.
    connect(MotionCapture_Tool, &QAction::triggered, this, [this] { MotionCapture_ToolClick(); });
    connect(MeasurementInfo_Tool, &QAction::triggered, this,
            [this] { MeasurementInfo_ToolClick(); });
    connect(ImageViewer_Tool, &QAction::triggered, this, [this] { ImageViewer_ToolClick(); });

    connect(About, &QAction::triggered, this, [this] { AboutClick(); });

    qApp->installEventFilter(new HotKeyFilter(this));
}

// ---- Setting menu ----

void TMainForm::NHeight_QClick() {
    applyJpegQuality(*this, NHeight_Q, 100, 0);
}
void TMainForm::NMiddle_QClick() {
    applyJpegQuality(*this, NMiddle_Q, 90, 1);
}
void TMainForm::NLow_QClick() {
    applyJpegQuality(*this, NLow_Q, 80, 2);
}

void TMainForm::AutoSaveClick() {
    AutoSave->setChecked(!AutoSave->isChecked());
    stills_->SetAutoSave(AutoSave->isChecked());
    ravo::settings::SettingsOwner::setAutoSave(AutoSave->isChecked());
}

void TMainForm::PrintSetClick() {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (script.enabled()) {
        script.record({QStringLiteral("PrinterSetupDialog1"), QString(), QString(), 0, 0});
        script.take();
        return;
    }
    // The printer, its paper and the other options are chosen here and kept for printing;
    // nothing is printed.
    QPrinter& printer = SetupPrinter();
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setPrinterName(printer.printerName());
    chosen.setPageLayout(printer.pageLayout());
    chosen.setCopyCount(printer.copyCount());
    chosen.setColorMode(printer.colorMode());
    chosen.setDuplex(printer.duplex());
    if (!ShowPrinterSetup(chosen)) return;
    printer.setPrinterName(chosen.printerName());
    printer.setPageLayout(chosen.pageLayout());
    printer.setCopyCount(chosen.copyCount());
    printer.setColorMode(chosen.colorMode());
    printer.setDuplex(chosen.duplex());
}

QPrinter& TMainForm::SetupPrinter() {
    if (!PrinterSettings) {
        PrinterSettings = std::make_shared<QPrinter>(QPrinter::HighResolution);
        PrinterSettings->setFullPage(true);  // the picture sits at the paper's corner
    }
    return *PrinterSettings;
}

bool TMainForm::ShowPrinterSetup(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(PrintSet ? QString(PrintSet->text()).remove(QLatin1Char('&'))
                                   : QString());
    // A set-up chooses where (a printer, or a PDF file) and how to print, not what: no page
    // range, and OK in place of the print button.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(DialogButtonData[0].isEmpty() ? QStringLiteral("OK") : DialogButtonData[0]);
    return dialog.exec() == QDialog::Accepted;
}

// ---- Tool menu ----

void TMainForm::MotionCapture_ToolClick() {}

void TMainForm::MeasurementInfo_ToolClick() {
    if (!MeasInfoForm) return;
    MeasInfoForm->show();
    MeasInfoForm->raise();
    MeasInfoForm->activateWindow();
}

void TMainForm::ImageViewer_ToolClick() {
    ExitAllImageProcess();
    if (ImageViewForm) ImageViewForm->ShowViewImage(TempImagePath, 2);
}

void TMainForm::AboutClick() {
    if (AboutQZDlg) AboutQZDlg->run();
}

// ---- Hot keys ----

void TMainForm::FormKeyDown(int& Key, bool keypad) {
    // 1. The text box types every key; a held key acts once.
    if (textBoxVisible(*this) || Globals.HotKeyLatch) return;

    // 2. Space: a still, as the capture button takes it (an edited still asked about first).
    if (Key == Qt::Key_Space && Globals.CameraConnected) CaptureImage_BtnClick();
    // 3. V: start or stop recording.
    if (Key == Qt::Key_V && Globals.CameraConnected) RecordVideo_BtnClick();
    // 4. C: the head's remote mode on or off.
    if (Key == Qt::Key_C && QZ32_DevCtrl_ToolBar && !QZ32_DevCtrl_ToolBar->isHidden())
        runHeadKey(*this, HotKey::RemoteToggle, true);
    // 5. The head's remote keys.
    if (Globals.QZ32RemoteMode) {
        if (const auto k = remotePressKey(Key, keypad))
            runHeadKey(*this, *k, true);
        else if (const auto h = remoteHoldKey(Key, keypad))
            runHeadKey(*this, *h, true);
    }
    // 6. F12: the head's firmware and the bridge's strings.
    bool informationShown = false;
    if (Key == Qt::Key_F12 && (Globals.QZ32Enabled || Globals.QZ33Enabled))
        informationShown = ShowDeviceInformation();
    // 7. The message box took the key's release, so no latch is left behind.
    Key = 0;
    Globals.HotKeyLatch = !informationShown;
}

void TMainForm::FormKeyUp(int& Key, bool keypad) {
    if (textBoxVisible(*this) || !Globals.HotKeyLatch) return;
    if (Globals.QZ32RemoteMode)
        if (const auto h = remoteHoldKey(Key, keypad)) runHeadKey(*this, *h, false);
    Key = 0;
    Globals.HotKeyLatch = false;
}
