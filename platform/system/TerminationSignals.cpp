/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal requested(). The handler writes the signal
 * number into a non-blocking pipe, and a notifier on the read end drains it. The pipe and the
 * saved handlers are file-level, so only one object listens at a time.
 */
#include "platform/system/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

#include "core/Log.h"

namespace ravo::sys {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe between the handler and the notifier; one watcher at a time.
int pipeFds[2] = {-1, -1};
struct sigaction previous[kSignals.size()];

extern "C" void onTerminationSignal(int signo) {
    // write may change errno, which the interrupted code may be reading.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe means a request is waiting already.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // An open pipe means another instance is listening. This one then gets no notifier, so its
    // destructor touches nothing.
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        log::append("Termination signals: cannot listen");
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    if (restore_)
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &previous[i], nullptr);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::ignoreFromNowOn() {
    for (const int s : kSignals) std::signal(s, SIG_IGN);
    // Keeps the destructor from reinstalling the earlier handlers over SIG_IGN.
    restore_ = false;
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    int last = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) last = byte;
    if (last != 0) emit requested(last);
}

}  // namespace ravo::sys
