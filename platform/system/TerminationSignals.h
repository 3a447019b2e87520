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
    // Installs the handlers; they stay until this object goes.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isListening() const { return notifier_ != nullptr; }

signals:
    // One of the signals arrived (its number).
    void requested(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ravo::sys
