/*
 * Implements the list tabs' page stepper and the thumbnails' mouse filter. The stepper's two arrow
 * buttons step a position that is clamped to 0..999 and signal which arrow was pressed. The filter
 * turns a left double-click and a context-menu request on a thumbnail into calls of the two
 * handlers, passing the tab, the slot and the global position.
 */
#include "stills/ListTabs.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    prev_ = new QToolButton(this);
    prev_->setArrowType(Qt::LeftArrow);
    next_ = new QToolButton(this);
    next_->setArrowType(Qt::RightArrow);
    row->addWidget(prev_);
    row->addWidget(next_);
    connect(prev_, &QToolButton::clicked, this, [this] { click(false); });
    connect(next_, &QToolButton::clicked, this, [this] { click(true); });
}

void TUpDown::setPosition(int position) {
    // An out-of-range position is pinned, so a press at 0 or at 999 still signals without moving.
    position_ = std::clamp(position, 0, 999);
}

void TUpDown::click(bool next) {
    setPosition(position_ + (next ? 1 : -1));
    // The signal carries the arrow, not the position; listeners page by it.
    emit arrowClicked(next);
}

namespace ravo::stills::ui {

ThumbnailMouse::ThumbnailMouse(int tab, int slot, Handler doubleClick, Handler contextMenu,
                               QObject* parent)
    : QObject(parent),
      tab_(tab),
      slot_(slot),
      doubleClick_(std::move(doubleClick)),
      contextMenu_(std::move(contextMenu)) {}

bool ThumbnailMouse::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            doubleClick_(tab_, slot_, e->globalPosition().toPoint());
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        contextMenu_(tab_, slot_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // Double-clicks of other buttons and all other events go on to the thumbnail.
    return QObject::eventFilter(watched, event);
}

}  // namespace ravo::stills::ui
