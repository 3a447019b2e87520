// Widgets of the three list tabs that the component set has no stand-in for:
// the horizontal page stepper and the mouse handling of the thumbnails.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <string>

#include "core/BlockAverage.h"
#include "core/Image24.h"

class QToolButton;

// Horizontal up-down stepper (two arrow buttons). Position is kept in 0..999
// but the list tabs page by the arrow pressed, not by the position.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);
    int Position() const { return position_; }
    void setPosition(int position);
    // Presses an arrow as the user would: next = the right arrow.
    void click(bool next);

signals:
    void arrowClicked(bool next);

private:
    QToolButton* prev_ = nullptr;
    QToolButton* next_ = nullptr;
    int position_ = 0;
};

namespace ravo::stills::ui {

// Routes a thumbnail's double-click and right-click to the main window's
// handlers (tab 0..2, slot 1..5).
class ThumbnailMouse : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int tab, int slot, QPoint globalPos)>;
    ThumbnailMouse(int tab, int slot, Handler doubleClick, Handler contextMenu, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int tab_, slot_;
    Handler doubleClick_, contextMenu_;
};

// A file just written from picture (tab 0 BMP, 1 JPEG): its list thumbnail is made from the
// picture in memory instead of being read back from the file. It stands for the file as
// long as the file keeps the identity and time stamps it has now.
void rememberThumbnail(int tab, const std::string& path, const ravo::Image24& picture);
// The same from the width x height picture's copy reduced by the thumbnail's factor (made
// while it was grabbed); false, and nothing kept, for a copy of another factor or size.
bool rememberThumbnail(int tab, const std::string& path, int width, int height,
                       const ravo::ReducedPicture& reduced);

}  // namespace ravo::stills::ui
