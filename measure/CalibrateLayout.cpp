// The control panel of the calibration window in the language in use. The window is as
// wide as its picture (640 pixels): when longer words would widen it, the controls of the
// first row are set closer together, and when they still do not fit, the check box and the
// Quit button take a second row and the panel grows downward instead.
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "measure/CalibrateWindow.h"
#include "platform/vcl/FitTexts.h"

namespace ravo::calib::ui {

void keepPictureWidth(TCalibrateWindow& w) {
    constexpr int kLeft = 8, kRight = ViewWidth - 8, kGap = 6, kRowHeight = 28;
    const int pictureHeight = ViewHeight;
    auto textWidth = [](QWidget* c, const QString& text) {
        return QFontMetrics(c->font()).horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    };
    // Each control at the width its text needs (at least its English width for the boxes).
    const int lengthLabel = textWidth(w.Lab_Lenght, w.Lab_Lenght->text()) + 4;
    const int distanceLabel = textWidth(w.Lab_MoveDistance, w.Lab_MoveDistance->text()) + 4;
    const int check = std::max(w.CB_DisplayRuler->sizeHint().width() + 2, 40);
    const int quit = std::max(w.Btn_QuitDlg->sizeHint().width(), 81);
    const int spin = w.CSpinEdit_RealLength->width();
    const int length = w.ST_Length->width();
    const int distance = w.ST_Distance->width();
    const int measures = lengthLabel + spin + length + distanceLabel + distance + 4 * kGap;
    const bool oneRow = measures + kGap + check + kGap + quit <= kRight - kLeft;

    // First row: the length label takes what is left (its text stands right-aligned, as in
    // the English layout), then the boxes and the distance.
    const int spare = oneRow ? (kRight - kLeft) - (measures + kGap + check + kGap + quit)
                             : std::max(0, (kRight - kLeft) - measures);
    int x = kLeft;
    auto put = [&](QWidget* c, int width, int y, int height) {
        ravo::vcl::placeFitted(c, QRect(x, y, width, height));
        x += width + kGap;
    };
    put(w.Lab_Lenght, lengthLabel + spare, 12, 17);
    put(w.CSpinEdit_RealLength, spin, 8, 22);
    put(w.ST_Length, length, 10, 17);
    put(w.Lab_MoveDistance, distanceLabel, 12, 17);
    put(w.ST_Distance, distance, 10, 17);
    int y = 6;
    if (!oneRow) {
        y += kRowHeight;
        x = kLeft;
    }
    put(w.CB_DisplayRuler, check, y + 4, 17);
    ravo::vcl::placeFitted(w.Btn_QuitDlg, QRect(kRight - quit, y, quit, 25));

    // The axis group as tall as its title and buttons need in this language's font (40 in
    // the English layout), with the panel's margin of 4 below it kept.
    const int groupTop = y + 30;
    const int groupHeight = std::max(40, w.RG_FixedAxis->minimumSizeHint().height());
    ravo::vcl::placeFitted(w.RG_FixedAxis, QRect(kLeft, groupTop, kRight - kLeft, groupHeight));
    const int panelHeight = groupTop + groupHeight + 4;
    ravo::vcl::placeFitted(w.TntPanel1, QRect(0, pictureHeight, ViewWidth, panelHeight));
    ravo::vcl::resizeFitted(&w, QSize(ViewWidth, pictureHeight + panelHeight));
}

}  // namespace ravo::calib::ui
