#include "platform/system/WorkingSet.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QTimer>

namespace ravo::sys {

namespace {
// How long the program must be quiet before the trim runs.
constexpr int kQuietMs = 1000;
}  // namespace

void trimWorkingSet() { malloc_trim(0); }

void trimWorkingSetSoon() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        trimWorkingSet();
        return;
    }
    static const QString name = QStringLiteral("ravoWorkingSetTrim");
    auto* timer = app->findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(app);
        timer->setObjectName(name);
        timer->setSingleShot(true);
        timer->setInterval(kQuietMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] { trimWorkingSet(); });
    }
    timer->start();
}

}  // namespace ravo::sys
