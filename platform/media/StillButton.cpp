/*
 * Watches an evdev node on the UI thread and turns each camera key press into one pressed()
 * signal. open() sets up the descriptor and a read notifier, readEvents() drains the node, and
 * close() removes both.
 */
#include "platform/media/StillButton.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace ravo::media {

StillButton::StillButton(QObject* parent) : QObject(parent) {}

StillButton::~StillButton() {
    close();
}

bool StillButton::open(const QString& node) {
    close();
    if (node.isEmpty()) return false;
    // Non-blocking, so readEvents can read until the node is empty without stalling the UI thread.
    fd_ = ::open(node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StillButton::readEvents);
    return true;
}

void StillButton::close() {
    // The notifier is deleted before its descriptor is closed, so it never watches a closed
    // descriptor.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void StillButton::readEvents() {
    input_event events[16];
    for (;;) {
        // Reads up to 16 events per call and repeats until the read would block, so one activation
        // empties the node.
        const ssize_t n = ::read(fd_, events, sizeof events);
        if (n <= 0) {
            // On any error other than EAGAIN or EINTR, the notifier is disabled so it stops
            // firing; those two only end this round.
            if (n < 0 && errno != EAGAIN && errno != EINTR) notifier_->setEnabled(false);
            return;
        }
        // Only whole events are handled.
        for (std::size_t i = 0; i < std::size_t(n) / sizeof(input_event); ++i)
            if (events[i].type == EV_KEY && events[i].code == KEY_CAMERA && events[i].value == 1)
                emit pressed();
    }
}

}  // namespace ravo::media
