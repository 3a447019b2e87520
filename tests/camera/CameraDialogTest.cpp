// The camera's modal dialogs answered as a person answers them, while their exec()
// runs: the compressor choice (what each showing shows is what is in use, and what
// OK records), the compressor's settings (a setting the encoder refuses is named and
// not kept), and the format and source dialogs when the camera goes away while they
// are open. Recordings are checked on disk by the codec their AVI names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/CompressorConfigDlg.h"
#include "camera/PropertyDialog.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/core/Globalvar.h"
#include "core/Log.h"
#include "platform/avi/AviReader.h"
#include "platform/media/Compressors.h"
#include "platform/media/Media.h"
#include "stills/StillsController.h"
#include "stills/StillsSettings.h"
#include "tests/support/GlobalsAccess.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::lang::messageText;
using ravo::media::VirtualCamera;
using ravo::test::waitFor;

namespace {

// Runs act once pred holds, polled from the event loop that runs at that time (the
// modal dialog's own exec() while one is open).
void once(std::function<bool()> pred, std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, pred = std::move(pred), act = std::move(act)] {
                         if (!pred()) return;
                         timer->stop();
                         timer->deleteLater();
                         act();
                     });
    timer->start();
}

// The modal dialog of that object name, when its exec() shows it.
QDialog* shownDialog(const QString& kind) {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() && d->objectName() == kind ? d : nullptr;
}

void whenShown(const QString& kind, std::function<void(QDialog*)> act) {
    once([kind] { return shownDialog(kind) != nullptr; },
         [kind, act = std::move(act)] { act(shownDialog(kind)); });
}

// Picks an entry of a list box with the arrow keys, as a person does from the keyboard;
// false when the box or the entry is not there.
bool pick(QComboBox* box, const QString& text) {
    const int target = box ? box->findText(text) : -1;
    EXPECT_GE(target, 0) << text.toStdString();
    if (target < 0) return false;
    box->setFocus();
    while (box->currentIndex() != target) {
        const int before = box->currentIndex();
        QKeyEvent press(QEvent::KeyPress, target > before ? Qt::Key_Down : Qt::Key_Up,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier);
        QCoreApplication::sendEvent(box, &release);
        if (box->currentIndex() == before) return false;
    }
    return true;
}

QPushButton* okButton(QDialog* d) {
    return d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

class CameraDialogTest : public ravo::test::WindowTest {
protected:
    void TearDown() override {
        for (const auto& c : ravo::media::allCompressors())
            ravo::media::resetEncoderProperties(c.element);
        setGlobal(SelectedCompressorIndex, 0);  // the choice lasts as long as the program: reset it
        WindowTest::TearDown();
    }
    void connectWithVideoFolder() {
        connectCamera();
        ravo::stills::ui::setListFolder(CaptureAvi, home.filePath(QStringLiteral("Video")));
    }
    static const ravo::media::ListedCompressor* listed(const char* element) {
        static const auto all = ravo::media::listedCompressors();
        for (const auto& c : all)
            if (c.info.element == QLatin1String(element)) return &c;
        return nullptr;
    }
    static bool loggedPart(const std::string& part) {
        for (const std::string& line : ravo::log::lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    bool asked(const QString& kind, const QString& text) const {
        for (const auto& q : script().asked())
            if (q.kind == kind && q.text.contains(text)) return true;
        return false;
    }
    // Records a few frames under the automatic name and returns the clip's codec code
    // as its AVI names it ("" when nothing was recorded).
    std::string recordClipCodec() {
        MainForm->Stills().SetAutoSave(true);
        MainForm->RecordVideo_BtnClick();
        if (!Globals.VideoRecording) return {};
        const QString clip = MainForm->Camera().SaveDialog1FileName;
        EXPECT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
        MainForm->RecordVideo_BtnClick();
        EXPECT_FALSE(Globals.VideoRecording);
        ravo::avi::AviFrameIndex avi;
        if (!avi.open(clip.toStdString())) return "unreadable";
        ravo::avi::ChunkEntry first;
        EXPECT_TRUE(avi.frame(0, first)) << clip.toStdString();
        return avi.stream().compression;
    }
};

// Each showing of the compressor dialog starts at the compressor in use; Cancel applies
// nothing, OK applies what is shown, and the next clip is recorded with it.
TEST_F(CameraDialogTest, TheCompressorDialogShowsTheCompressorInUseAndOkRecordsWithIt) {
    connectWithVideoFolder();
    const auto* vp8 = listed("vp8enc");
    if (!vp8) GTEST_SKIP() << "the VP8 encoder is not installed";
    const QString none = ravo::lang::text("NoCompressor_Dlg");
    const QString vp8Name = vp8->info.friendlyName;
    script().showForReal(QStringLiteral("CompressorFilterDlg"));

    struct Step {
        const char* what;
        QString pick;  // empty: the entry shown is left as it is
        bool ok;
        QString shown;      // what the dialog shows when it opens
        std::string codec;  // the next clip's codec
    };
    const Step steps[] = {
        {"picked, then cancelled", vp8Name, false, none, "YUY2"},
        {"opened again and confirmed", {}, true, none, "YUY2"},
        {"picked and confirmed", vp8Name, true, none, "VP80"},
        {"another picked, then cancelled", none, false, vp8Name, "VP80"},
        {"opened again and confirmed", {}, true, vp8Name, "VP80"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QString shown;
        bool answered = false;
        whenShown(QStringLiteral("CompressorFilterDlg"), [&](QDialog*) {
            shown = CompressorFilterDlg->ComboBox1->currentText();
            if (!step.pick.isEmpty()) pick(CompressorFilterDlg->ComboBox1, step.pick);
            (step.ok ? CompressorFilterDlg->OKBtn : CompressorFilterDlg->CancelBtn)->click();
            answered = true;
        });
        MainForm->VideoCompressClick();
        ASSERT_TRUE(answered);
        EXPECT_EQ(shown.toStdString(), step.shown.toStdString());
        EXPECT_EQ(recordClipCodec(), step.codec);
    }
}

// The settings form labels each setting in words: the encoder's own label where it has one,
// else its description or its name in words, never a bare property name.
TEST_F(CameraDialogTest, CompressorSettingsAreLabelledInWords) {
    const struct {
        const char* element;
        const char* property;
        const char* label;  // nullptr: any label but the bare name
    } cases[] = {
        {"jpegenc", "qos", nullptr},                            // nick "Qos"
        {"jpegenc", "idct-method", "IDCT Method"},              // a label of its own
        {"avenc_mpeg4", "rc-eq", "Set rate control equation"},  // nick "rc_eq"
        {"avenc_mpeg4", "quantizer-noise-shaping", "Quantizer noise shaping"},  // no description
    };
    int seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.property);
        if (!ravo::media::encoderHasSettings(QString::fromLatin1(c.element))) continue;
        TCompressorConfigDlg config(QString::fromLatin1(c.element));
        auto* editor = config.findChild<QWidget*>(QString::fromLatin1(c.property));
        ASSERT_NE(editor, nullptr);
        auto* form = qobject_cast<QFormLayout*>(editor->parentWidget()->layout());
        ASSERT_NE(form, nullptr);
        auto* label = qobject_cast<QLabel*>(form->labelForField(editor));
        ASSERT_NE(label, nullptr);
        const QString shown = label->text();
        if (c.label)
            EXPECT_EQ(shown, QString::fromUtf8(c.label));
        else
            EXPECT_NE(shown, QStringLiteral("Qos"));
        // No label of the form is a raw name.
        for (QLabel* l : config.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QLatin1Char('_'))) << l->text().toStdString();
        ++seen;
    }
    if (seen == 0) GTEST_SKIP() << "none of the encoders is installed";
}

// A setting the encoder refuses (MPEG-4's second pass needs a first pass's statistics
// file): OK in the settings dialog names it with the encoder's own reason, puts it back
// to the default and keeps the dialog open; the next OK records.
TEST_F(CameraDialogTest, ASettingTheEncoderRefusesIsNamedAtOkAndNotKept) {
    connectWithVideoFolder();
    const auto* mpeg4 = listed("avenc_mpeg4");
    if (!mpeg4) GTEST_SKIP() << "the MPEG-4 encoder is not installed";
    script().pushText(mpeg4->info.friendlyName);
    MainForm->VideoCompressClick();
    ASSERT_EQ(view()->CompressorIndex, mpeg4->index);
    script().showForReal(QStringLiteral("CompressorConfigDlg"));

    bool refusedShownInDialog = false, answered = false;
    QString passAfterRefusal;
    whenShown(QStringLiteral("CompressorConfigDlg"), [&](QDialog* d) {
        auto* pass = d->findChild<QComboBox*>(QStringLiteral("pass"));
        if (!pick(pass, QStringLiteral("pass2"))) return d->reject();
        okButton(d)->click();
        auto* config = qobject_cast<TCompressorConfigDlg*>(d);
        once([config] { return !config->isChecking(); },
             [&, d, pass] {
                 refusedShownInDialog = d->isVisible();
                 passAfterRefusal = pass->currentText();
                 if (d->isVisible()) okButton(d)->click();
                 answered = true;
             });
    });
    const QString clip = home.filePath(QStringLiteral("mpeg4.avi"));
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(refusedShownInDialog) << "the dialog stays open after a refused setting";
    EXPECT_EQ(passAfterRefusal, QStringLiteral("cbr")) << "the refused value is not kept";
    EXPECT_TRUE(asked(QStringLiteral("message"), QStringLiteral("\"Encoding pass/type\" = pass2")));
    EXPECT_TRUE(asked(QStringLiteral("message"), QStringLiteral("stats.log")))
        << "the encoder's own reason is given";
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    ravo::avi::AviFrameIndex avi;
    ASSERT_TRUE(avi.open(clip.toStdString()));
    ravo::avi::ChunkEntry first;
    EXPECT_TRUE(avi.frame(0, first));
}

// OK in the compressor's settings tries them on a picture of the camera's size away from
// the window: right after the click the dialog is still open, says what it does, and
// neither its buttons nor Esc can close it half-way; once the encoder took the values,
// the dialog closes, the values are kept and the recording starts with them.
TEST_F(CameraDialogTest, TheSettingsAreTriedWhileTheDialogStaysResponsiveAndCannotBeClosed) {
    connectWithVideoFolder();
    const auto* jpeg = listed("jpegenc");
    if (!jpeg) GTEST_SKIP() << "the JPEG encoder is not installed";
    script().pushText(jpeg->info.friendlyName);
    MainForm->VideoCompressClick();
    script().showForReal(QStringLiteral("CompressorConfigDlg"));

    struct Seen {
        bool open = false, noteShown = false, okEnabled = true, cancelEnabled = true;
        bool openAfterEsc = false;
    } seen;
    bool answered = false;
    whenShown(QStringLiteral("CompressorConfigDlg"), [&](QDialog* d) {
        auto* quality = d->findChild<QSpinBox*>(QStringLiteral("quality"));
        if (!quality) return d->reject();
        quality->setValue(55);
        okButton(d)->click();
        auto* note = d->findChild<QLabel*>(QStringLiteral("CheckingNote"));
        seen.open = d->isVisible();
        seen.noteShown = note && note->isVisible();
        seen.okEnabled = okButton(d)->isEnabled();
        auto* cancel = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        seen.cancelEnabled = cancel->isEnabled();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &esc);
        cancel->click();
        seen.openAfterEsc = d->isVisible();
        answered = true;
    });
    const QString clip = home.filePath(QStringLiteral("tried.avi"));
    script().pushText(clip);
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(seen.open) << "OK does not wait for the encoder before it returns";
    EXPECT_TRUE(seen.noteShown);
    EXPECT_FALSE(seen.okEnabled);
    EXPECT_FALSE(seen.cancelEnabled);
    EXPECT_TRUE(seen.openAfterEsc) << "the dialog cannot be closed while its values are tried";
    EXPECT_EQ(ravo::media::encoderSettings(QStringLiteral("jpegenc")),
              (ravo::media::EncoderSettings{{QStringLiteral("quality"), 55}}));
    ASSERT_TRUE(Globals.VideoRecording);
    ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 5; }));
    MainForm->RecordVideo_BtnClick();
    EXPECT_TRUE(QFileInfo(clip).size() > 0);
}

// A refused setting kept from before (the recording's size is the one it fails at) is
// named at Record with the encoder's reason, in the message and in the log, and is not
// kept: the next Record records.
TEST_F(CameraDialogTest, ARefusedSettingFailsOneRecordingWithTheRealReasonNotEveryLaterOne) {
    connectWithVideoFolder();
    const auto* mpeg4 = listed("avenc_mpeg4");
    if (!mpeg4) GTEST_SKIP() << "the MPEG-4 encoder is not installed";
    script().pushText(mpeg4->info.friendlyName);
    MainForm->VideoCompressClick();
    ASSERT_TRUE(ravo::media::setEncoderProperty(QStringLiteral("avenc_mpeg4"),
                                                QStringLiteral("pass"), 1024));  // pass2

    EXPECT_EQ(recordClipCodec(), "");
    EXPECT_TRUE(asked(QStringLiteral("message"), messageText("CannotRecordVideo_MsgBox")));
    EXPECT_TRUE(asked(QStringLiteral("message"), QStringLiteral("\"Encoding pass/type\" = pass2")));
    EXPECT_TRUE(asked(QStringLiteral("message"), QStringLiteral("stats.log")));
    EXPECT_TRUE(loggedPart("stats.log"));
    EXPECT_FALSE(loggedPart("cannot record pictures"));
    EXPECT_TRUE(Globals.CameraConnected);

    EXPECT_EQ(recordClipCodec(), "DIVX") << "the next recording uses the encoder's default";
}

// The camera goes away (and, in one row, comes back) while the format dialog is open:
// OK then opens no pipeline behind the logo and says why nothing was done.
TEST_F(CameraDialogTest, AFormatChosenAfterTheCameraWentAwayIsNotApplied) {
    for (const bool replug : {false, true}) {
        SCOPED_TRACE(replug ? "unplugged and plugged again" : "unplugged");
        VirtualCamera cam = VirtualCamera::plug();
        if (!MainForm) ravo::app::createWindows();
        ASSERT_TRUE(waitFor([] { return Globals.DevicePresent.get(); }));
        MainForm->Connect_BtnClick();
        ASSERT_TRUE(Globals.CameraConnected);
        script().reset();
        script().showForReal(QStringLiteral("VideoFormatDlg"));

        bool answered = false;
        whenShown(QStringLiteral("VideoFormatDlg"), [&](QDialog*) {
            cam.unplug();
            once([] { return !Globals.CameraConnected; },
                 [&] {
                     if (replug) cam = VirtualCamera::plug();
                     once([&] { return Globals.DevicePresent == replug; },
                          [&] {
                              QDialog* d = shownDialog(QStringLiteral("VideoFormatDlg"));
                              if (!d) return;
                              if (!pick(d->findChild<QComboBox*>(QStringLiteral("FormatBox")),
                                        QStringLiteral("MJPG 1280x720")))
                                  return d->reject();
                              okButton(d)->click();
                              answered = true;
                          });
                 });
        });
        MainForm->VideoFormatClick();
        ASSERT_TRUE(answered);
        EXPECT_TRUE(asked(QStringLiteral("message"), TVideoCameraDS::CameraGoneText()));
        EXPECT_FALSE(Globals.CameraConnected);
        EXPECT_FALSE(view()->Connected);
        EXPECT_FALSE(view()->FilterGraph->isOpen()) << "no capture pipeline runs unseen";
        EXPECT_FALSE(MainForm->LogoPanel->isHidden());
        VirtualCamera::unplugAll();
        ASSERT_TRUE(waitFor([] { return !Globals.DevicePresent; }));
    }
}

// A format the camera lists but will not take: OK brings back the format that ran and
// says so, instead of closing as if the chosen format were in use.
TEST_F(CameraDialogTest, AFormatTheCameraRefusesIsToldAndThePreviousOneGoesOn) {
    connectCamera();
    const QString before = view()->FilterGraph->format().describe();
    VirtualCamera cam = VirtualCamera::plugged().front();
    bool listed = false;
    for (const auto& f : ravo::media::deviceFormats(cam.devicePath())) {
        if (f.describe() != QLatin1String("MJPG 1280x720")) continue;
        cam.refuseOneFormat(f);
        listed = true;
    }
    ASSERT_TRUE(listed);
    script().pushText(QStringLiteral("MJPG 1280x720"));
    MainForm->VideoFormatClick();
    EXPECT_TRUE(Globals.CameraConnected);
    EXPECT_EQ(view()->FilterGraph->format().describe(), before);
    EXPECT_TRUE(
        asked(QStringLiteral("message"), ravo::lang::languageText("FormatRefused_MsgBox", "")
                                             .arg(QStringLiteral("MJPG 1280x720"), before)));
}

// The camera goes away while the compressor's settings are open at Record: nothing is
// recorded, the message says why and that the answer was not applied, and the settings
// changed in the dialog are indeed not kept.
TEST_F(CameraDialogTest, ARecordingIsNotStartedWhenTheCameraWentAwayDuringTheSettings) {
    connectWithVideoFolder();
    const auto* jpeg = listed("jpegenc");
    if (!jpeg) GTEST_SKIP() << "the JPEG encoder is not installed";
    script().pushText(jpeg->info.friendlyName);
    MainForm->VideoCompressClick();
    ASSERT_TRUE(
        ravo::media::setEncoderProperty(QStringLiteral("jpegenc"), QStringLiteral("quality"), 70));
    script().showForReal(QStringLiteral("CompressorConfigDlg"));
    bool answered = false;
    whenShown(QStringLiteral("CompressorConfigDlg"), [&](QDialog* d) {
        if (auto* quality = d->findChild<QSpinBox*>(QStringLiteral("quality")))
            quality->setValue(40);
        VirtualCamera::unplugAll();
        once([] { return !Globals.CameraConnected; },
             [&answered, d] {
                 okButton(d)->click();
                 answered = true;
             });
    });
    script().pushText(home.filePath(QStringLiteral("gone.avi")));
    MainForm->RecordVideo_BtnClick();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(Globals.VideoRecording);
    EXPECT_TRUE(asked(QStringLiteral("message"), TVideoCameraDS::CameraGoneText()));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("gone.avi"))));
    EXPECT_FALSE(view()->FilterGraph->isOpen());
    EXPECT_EQ(ravo::media::encoderSettings(QStringLiteral("jpegenc")),
              (ravo::media::EncoderSettings{{QStringLiteral("quality"), 70}}))
        << "the settings are as they were before the dialog";
}

// The compressor's settings offer nothing that writes outside the program's own folders
// (a statistics file's name, the codec library's own option text) and nothing that ends
// the recording by itself; a two-pass setting that does write statistics keeps them in
// the program's private folder: a user's own "stats.log" in the working folder is left
// as it was by the try at OK and by the recording.
TEST_F(CameraDialogTest, TheSettingsWriteNoFileOfTheUsersAndCannotEndTheRecording) {
    connectWithVideoFolder();
    struct Case {
        const char* element;
        QStringList leftOut;
        QString pass;  // a two-pass setting picked at OK, when the encoder has one
    };
    const Case cases[] = {
        {"avenc_mpeg4", {"multipass-cache-file"}, QStringLiteral("pass1")},
        {"vp8enc", {"multipass-cache-file", "multipass-mode"}, {}},
        {"jpegenc", {"snapshot"}, {}},
        {"x264enc", {"multipass-cache-file", "option-string"}, QStringLiteral("pass1")},
    };
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const QString userStats = working.filePath(QStringLiteral("stats.log"));
    {
        QFile f(userStats);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own notes\n");
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{before};
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const auto* compressor = listed(c.element);
        if (!compressor) continue;
        ++tried;
        script().pushText(compressor->info.friendlyName);
        MainForm->VideoCompressClick();
        script().showForReal(QStringLiteral("CompressorConfigDlg"));
        QStringList offered;
        bool answered = false;
        whenShown(QStringLiteral("CompressorConfigDlg"), [&](QDialog* d) {
            for (const QString& name : c.leftOut)
                if (d->findChild<QWidget*>(name)) offered << name;
            if (!c.pass.isEmpty() &&
                !pick(d->findChild<QComboBox*>(QStringLiteral("pass")), c.pass))
                return d->reject();
            okButton(d)->click();
            answered = true;
        });
        const QString clip = home.filePath(QString::fromLatin1(c.element) + ".avi");
        script().pushText(clip);
        MainForm->RecordVideo_BtnClick();
        ASSERT_TRUE(answered);
        EXPECT_TRUE(offered.isEmpty()) << offered.join(' ').toStdString();
        ASSERT_TRUE(Globals.VideoRecording);
        ASSERT_TRUE(waitFor([&] { return view()->FilterGraph->recordedFrames() >= 10; }));
        MainForm->RecordVideo_BtnClick();
        // A compressor behind the camera finishes the clip after the stop returns.
        ASSERT_TRUE(waitFor([] { return !MainForm->Camera().ClipFinishing(); }, 60000));
        ravo::avi::AviFrameIndex avi;
        ASSERT_TRUE(avi.open(clip.toStdString()));
        ravo::avi::ChunkEntry second;
        EXPECT_TRUE(avi.frame(1, second)) << "the recording did not end by itself";
        script().reset();
    }
    if (tried == 0) GTEST_SKIP() << "none of the encoders is installed";
    QFile f(userStats);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own notes\n"));
    EXPECT_EQ(QDir(working.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("stats.log")});
}

// The camera goes away while the Video Source dialog is open: its controls are disabled
// and a note says why, instead of sliders that move and reach nothing.
TEST_F(CameraDialogTest, TheVideoSourceDialogDisablesItsControlsWhenTheCameraGoes) {
    connectCamera();
    script().showForReal(QStringLiteral("VideoSourceDlg"));
    int enabledBefore = 0, enabledAfter = -1;
    bool noteShown = false;
    whenShown(QStringLiteral("VideoSourceDlg"), [&](QDialog* d) {
        for (QSlider* s : d->findChildren<QSlider*>()) enabledBefore += s->isEnabled();
        VirtualCamera::unplugAll();
        once([] { return !Globals.CameraConnected; },
             [&, d] {
                 enabledAfter = 0;
                 for (QSlider* s : d->findChildren<QSlider*>()) enabledAfter += s->isEnabled();
                 auto* note = d->findChild<QLabel*>(QStringLiteral("CameraGoneNote"));
                 noteShown = note && note->isVisible() &&
                             note->text() == ravo::lang::text("VideoSource_CameraGone");
                 d->reject();
             });
    });
    MainForm->VideoSourceClick();
    EXPECT_GT(enabledBefore, 0);
    EXPECT_EQ(enabledAfter, 0);
    EXPECT_TRUE(noteShown);
}

}  // namespace
