#include "app/LogoForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPixmap>
#include <QScreen>

#include "app/MainForm.h"
#include "common/ProgramPicture.h"
#include "core/Log.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkWithProgress.h"

TLogoForm* LogoForm = nullptr;

TLogoForm::TLogoForm(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window) {
    LogoForm = this;
    setObjectName(QStringLiteral("LogoForm"));
    setWindowTitle(QStringLiteral("Quilmo USB Microscope"));
    setFixedSize(300, 200);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize screen = s->geometry().size();
        move((screen.width() - 300) / 2, (screen.height() - 200) / 2);
    }
    Image1 = ravo::vcl::make<TImage>(this, "Image1");
    Image1->setGeometry(0, 0, 300, 200);
    Image1->setScaledContents(true);
    const QString picture = ravo::sys::programFolder() + QStringLiteral("Bitmap/Splash.bmp");
    const QPixmap pix = ravo::common::loadProgramPicture(picture);
    if (pix.isNull())
        ravo::log::append("Load Splash Error");
    else
        Image1->setPixmap(pix);

    VersionInfo_Lab = ravo::vcl::make<TTntLabel>(this, "VersionInfo_Lab");
    VersionInfo_Lab->setGeometry(184, 176, 115, 24);
    VersionInfo_Lab->setAlignment(Qt::AlignCenter);
    QFont f = VersionInfo_Lab->font();
    f.setPixelSize(19);
    VersionInfo_Lab->setFont(f);
    VersionInfo_Lab->setStyleSheet(QStringLiteral("color: red; background: transparent;"));

    LogoTimer = new QTimer(this);
    LogoTimer->setObjectName(QStringLiteral("LogoTimer"));
    LogoTimer->setInterval(1000);
    connect(LogoTimer, &QTimer::timeout, this, &TLogoForm::LogoTimerTimer);
    LogoTimer->start();
    FormCreate();
}

void TLogoForm::FormCreate() {
    VersionInfo_Lab->setText(QStringLiteral("Version 2.5"));
    repaint();
}

void TLogoForm::LogoTimerTimer() {
    // A main window closed while the program was still starting (a close asked during a
    // start-up message, before the hand-over) ends the program at once; it is never shown.
    if (MainForm && MainForm->MainFormClosed) {
        // A clip still being finished behind the close (its progress window up) is waited
        // for, a tick at a time.
        if (ravo::sys::Job::anyRunning()) return;
        LogoTimer->stop();
        close();
        return;
    }
    if (SplashTickCount < 3) {
        ++SplashTickCount;
        return;
    }
    if (isVisible()) {
        hide();
        if (MainForm) MainForm->showFromSplash();
    }
}

void TLogoForm::TntFormClose() {}

void TLogoForm::closeEvent(QCloseEvent* event) {
    TntFormClose();
    event->accept();
    Closed = true;
    // The splash window owns the program's life.
    QCoreApplication::quit();
    // Before the program's own loop runs (a close during a start-up message) quit() does
    // nothing: the messages still open are closed instead, the building of the windows runs
    // to its end and runProgram does not start the loop.
    for (int open = 0; open < 16; ++open) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close()) break;
    }
}
