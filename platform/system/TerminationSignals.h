// The requests to end the program that come as signals: SIGTERM (what a desktop session
// sends at log-out), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal going away).
//
// The signal handler itself only writes the signal's number into a pipe, the one thing
// safe to do there; a notifier on the pipe's other end reports it on the thread that
// owns this object, where the program can end as the user closing its window would.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace ravo::sys {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; they stay until this object goes, which puts back the ones
    // before, unless ignoreFromNowOn() was called.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The program's end is under way and nothing is left for a request to close: the
    // signals are ignored from here on, also after this object has gone, so that a late
    // request never ends the process in the middle of its end.
    void ignoreFromNowOn();

    bool isListening() const { return notifier_ != nullptr; }

signals:
    // One of the signals arrived (its number).
    void requested(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
    bool restore_ = true;
};

}  // namespace ravo::sys
