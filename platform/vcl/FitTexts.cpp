/*
 * Widens the fixed-placed controls of a dialog to fit their translated texts and moves their
 * neighbours along. textShortfall measures how far a control's own text overflows its box.
 * growthOf adds what its children need, and growthOf and reflow call each other down the widget
 * tree. reflow resets a parent's children to their base geometry, takes each one's growth, shifts
 * the controls to their right and widens enclosing bare frames. The shared state lives in widget
 * properties: the base geometry, and the geometry place last gave, so a geometry set any other way
 * becomes the new base. capToScreen and addScrollArea serve dialogs whose layout Qt manages.
 */
#include "platform/vcl/FitTexts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace ravo::vcl {
namespace {

// Widget property holding the QRect that every fitting starts from.
constexpr const char* kBase = "ravoEnglishGeometry";

// Mnemonic ampersands are not drawn, so they are removed before measuring; "&Open" measures as
// "Open".
QString plain(QString text) {
    text.remove(QLatin1Char('&'));
    return text;
}

// Holds the geometry that place last gave; baseGeometry compares it with the present geometry to
// tell whether anything else has moved the widget since.
constexpr const char* kApplied = "ravoFittedGeometry";
// Flag set by keepCentred and read by fitTexts when it recentres groups.
constexpr const char* kCentred = "ravoKeepCentred";

// The English geometry of w: as it stood before the first fitting, or as the program
// placed it since (a geometry other than the one the last fitting gave it).
QRect baseGeometry(QWidget* w) {
    const QVariant base = w->property(kBase);
    const QVariant applied = w->property(kApplied);
    // The stored base stands while the widget still has the geometry last applied. For example, a
    // base of 80x20 fitted to 110x20 and still at 110x20 gives back the 80-wide base.
    if (base.isValid() && (!applied.isValid() || applied.toRect() == w->geometry()))
        return base.toRect();
    // The present geometry is stored as both base and applied, so the next call finds them equal
    // and keeps this base.
    w->setProperty(kBase, w->geometry());
    w->setProperty(kApplied, w->geometry());
    return w->geometry();
}

void place(QWidget* w, const QRect& r) {
    w->setGeometry(r);
    // The geometry is read back after setGeometry rather than taken from r, so a size clamped by
    // the widget's limits still compares equal in baseGeometry.
    w->setProperty(kApplied, w->geometry());
}

// How many pixels wider w must be to show its own text whole (0 when it fits).
int textShortfall(QWidget* w) {
    const QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Empty labels, pixmap labels and word-wrapped labels are not measured as a single line
        // and report no shortfall.
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap()) return 0;
        // Rich text is skipped because measuring the raw string would count its markup.
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) return 0;
        int need = 0;
        for (const QString& line : plain(label->text()).split(QLatin1Char('\n')))
            need = std::max(need, fm.horizontalAdvance(line));
        // The widest line plus 2 pixels is compared with the contents width; lines of 40 and 70
        // against a width of 60 give 70+2-60 = 12.
        return std::max(0, need + 2 - label->contentsRect().width());
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        // Check boxes and radio buttons both derive from QAbstractButton, so one path measures
        // them against the style's text area beside the indicator.
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty()) return 0;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room =
            b->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_RadioButtonContents,
                                       &opt, b);
        return std::max(0, fm.horizontalAdvance(plain(b->text())) + 3 - room.width());
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty()) return 0;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // The text gets 8 pixels of padding, and an icon adds its width plus a 4-pixel gap.
        int need = fm.horizontalAdvance(plain(b->text())) + 8;
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        return std::max(0, need - room.width());
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty()) return 0;
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel;
        opt.lineWidth = 1;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                           QStyle::SC_GroupBoxLabel, group);
        // A group box title starts at the label's left edge, so the need is that offset plus the
        // text plus 8, measured against the whole box width.
        const int need = label.left() + fm.horizontalAdvance(plain(group->title())) + 8;
        return std::max(0, need - group->width());
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable combo shows typed text, so only fixed combos are measured, and their edit
        // field must hold the widest item.
        if (combo->isEditable()) return 0;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                          QStyle::SC_ComboBoxEditField, combo);
        int need = 0;
        for (int i = 0; i < combo->count(); ++i) {
            int n = fm.horizontalAdvance(combo->itemText(i)) + 6;
            if (!combo->itemIcon(i).isNull()) n += combo->iconSize().width() + 4;
            need = std::max(need, n);
        }
        return std::max(0, need - room.width());
    }
    if (auto* tool = qobject_cast<QToolButton*>(w)) {
        if (tool->text().isEmpty()) return 0;
        // A tool button that shows only its icon draws no text and needs no extra room.
        if (!tool->icon().isNull() && (tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                                       tool->toolButtonStyle() == Qt::ToolButtonFollowStyle))
            return 0;
        // Other tool buttons compare their own size hint with their present width.
        return std::max(0, tool->sizeHint().width() - tool->width());
    }
    return 0;
}

// Declared ahead because growthOf and reflow recurse into each other.
int reflow(QWidget* parent);

// The width w's box layout needs for its controls, counting controls added while w is
// shown, which Qt shows a moment later.
int layoutWidth(QWidget* w) {
    auto* box = qobject_cast<QBoxLayout*>(w->layout());
    if (!box) return w->sizeHint().width();
    const bool across =
        box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
    int content = 0, count = 0;
    for (int i = 0; i < box->count(); ++i) {
        QWidget* c = box->itemAt(i)->widget();
        // Spacers and nested layouts have no widget and count for nothing. A widget hidden on
        // purpose carries the explicit show/hide attribute and is skipped, while one that is
        // merely not shown yet still counts.
        if (!c || (c->isHidden() && c->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
        const int hint = c->sizeHint().width();
        content = across ? content + hint : std::max(content, hint);
        ++count;
    }
    // Items in a row have one gap fewer than there are items; hints of 50, 60 and 70 with spacing
    // 6 give 180+12 = 192 before margins.
    if (across && count > 1) content += box->spacing() * (count - 1);
    const QMargins lm = box->contentsMargins();
    const QMargins wm = w->contentsMargins();
    return content + lm.left() + lm.right() + wm.left() + wm.right();
}

// The pixels w grows by: its own text, and what its children need.
int growthOf(QWidget* w) {
    int grow = textShortfall(w);
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        int pages = 0;
        // Each page is fitted, and the tab widget grows by the most any page needs.
        for (int i = 0; i < tabs->count(); ++i) pages = std::max(pages, reflow(tabs->widget(i)));
        int bar = 0;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                bar +=
                    tabs->tabBar()->fontMetrics().horizontalAdvance(plain(tabs->tabText(i))) + 26;
        return std::max({grow, pages, bar + 4 - baseGeometry(w).width()});
    }
    // Containers hold fixed-placed controls of their own; Qt's compound controls place
    // their parts themselves.
    const bool compound = w->inherits("QAbstractSpinBox") || w->inherits("QComboBox") ||
                          w->inherits("QAbstractScrollArea") || w->inherits("QLineEdit") ||
                          w->inherits("QAbstractButton") || w->inherits("QLabel") ||
                          w->inherits("QAbstractSlider") || w->inherits("QTabBar") ||
                          w->inherits("QStackedWidget");
    // A plain container places its children itself, so it grows by what reflow reports for them.
    if (!compound && !w->layout()) grow = std::max(grow, reflow(w));
    // A container whose controls a layout places needs its layout's minimum width.
    if (!compound && w->layout()) {
        // reflow returns 0 for a layout but still fits the fixed-placed widgets deeper down; the
        // growth comes from comparing the layout's width with the base width.
        reflow(w);
        grow = std::max(grow, layoutWidth(w) - baseGeometry(w).width());
    }
    return grow;
}

// Lays out the fixed-placed children of parent for their texts; returns how much wider
// parent must be than its English width.
int reflow(QWidget* parent) {
    // Qt places the children of a layout, so only their own descendants are fitted here.
    if (parent->layout()) {
        for (QObject* o : parent->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) reflow(c);
        return 0;
    }
    // For each child: base is its English rect, grow its own growth, shift how far it moves right,
    // and widen how much wider it ends up.
    struct Item {
        QWidget* w;
        QRect base;
        int grow = 0;
        int shift = 0;
        int widen = 0;
    };
    std::vector<Item> items;
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow()) continue;
        // A tab widget's own bar and page stack are handled by growthOf through the tabs, so they
        // are not fitted as children.
        if (qobject_cast<QTabBar*>(c) && qobject_cast<QTabWidget*>(parent)) continue;
        if (qobject_cast<QStackedWidget*>(c) && qobject_cast<QTabWidget*>(parent)) continue;
        items.push_back({c, baseGeometry(c)});
    }
    if (items.empty()) return 0;
    for (Item& it : items) {
        // Resetting to the base first makes the measurements run against English sizes, so
        // repeated calls do not add up.
        place(it.w, it.base);
        it.grow = growthOf(it.w);
    }
    // A control that ends left of another starts left of it and so sorts earlier; its shift is
    // final by the time the later control is visited.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.base.left() < b.base.left(); });
    // Row by row: a control moves right by the largest shift-plus-growth of the
    // controls on its left that share some of its height; a tall control (a list) carries
    // the shift into every row it spans.
    for (std::size_t j = 0; j < items.size(); ++j) {
        Item& b = items[j];
        for (std::size_t i = 0; i < j; ++i) {
            const Item& a = items[i];
            // A control that neither grew nor moved pushes nothing along.
            if (a.grow + a.shift == 0) continue;
            // Vertical overlap test: rows 10 to 29 and 25 to 40 share rows 25 to 29.
            const bool sameRows =
                a.base.top() <= b.base.bottom() && b.base.top() <= a.base.bottom();
            // Up to two pixel columns of overlap still count as standing left. Shifts chain: if a
            // grows 12, then b moves 12; if b also grows 5, then c beyond b moves 17.
            if (sameRows && a.base.right() <= b.base.left() + 1)
                b.shift = std::max(b.shift, a.shift + a.grow);
        }
        b.widen = b.grow;
    }
    // A bare frame drawn around controls (a bevel) keeps holding them: it widens with the
    // widest of the controls it encloses.
    for (Item& f : items) {
        const auto* frame = qobject_cast<QFrame*>(f.w);
        // Only a plain QFrame is matched, not a subclass such as QLabel.
        if (!frame || frame->metaObject() != &QFrame::staticMetaObject) continue;
        for (const Item& b : items)
            if (&b != &f && f.base.contains(b.base))
                f.widen = std::max(f.widen, b.shift + b.widen - f.shift);
    }
    int baseRight = 0, right = 0;
    for (const Item& it : items) {
        baseRight = std::max(baseRight, it.base.right());
        // Controls with no change keep the base placement they got before measuring.
        if (it.shift || it.widen)
            place(it.w, QRect(it.base.x() + it.shift, it.base.y(), it.base.width() + it.widen,
                              it.base.height()));
        right = std::max(right, it.base.right() + it.shift + it.widen);
    }
    // This is how far the rightmost edge moved past the English one; 300 moving to 320 gives 20.
    return std::max(0, right - baseRight);
}

}  // namespace

void fitTexts(QWidget* window) {
    if (!window) return;
    // A window whose minimum size equals its maximum size would have plain resize clamped by those
    // limits, so it gets setFixedSize instead.
    const bool fixed = window->minimumSize() == window->maximumSize();
    const QVariant english = window->property("ravoEnglishSize");
    const QVariant applied = window->property("ravoFittedSize");
    QSize baseSize = window->size();
    // The same rule as baseGeometry, applied to the window size.
    if (english.isValid() && (!applied.isValid() || applied.toSize() == window->size()))
        baseSize = english.toSize();
    window->setProperty("ravoEnglishSize", baseSize);
    const int grow = reflow(window);
    // A laid-out window is sized by its layout, so it is neither resized nor recentred here.
    if (window->layout()) return;
    // Only the width grows; the height stays at the English height.
    const QSize size(baseSize.width() + grow, baseSize.height());
    if (size != window->size()) {
        if (fixed)
            window->setFixedSize(size);
        else
            window->resize(size);
    }
    window->setProperty("ravoFittedSize", window->size());
    // Controls marked to stay centred (a row of dialog buttons) are centred again as a group
    // in their parent's new width.
    QList<QWidget*> parents = window->findChildren<QWidget*>();
    parents << window;
    for (QWidget* parent : parents) {
        QRect group;
        std::vector<QWidget*> members;
        for (QObject* o : parent->children())
            if (auto* c = qobject_cast<QWidget*>(o);
                c && !c->isWindow() && c->property(kCentred).toBool()) {
                members.push_back(c);
                // The union of the marked controls is centred as one block: in a parent 400 wide,
                // a group at 150 and 160 wide gives (400-160)/2-150 = -30.
                group |= c->geometry();
            }
        if (members.empty()) continue;
        const int dx = (parent->width() - group.width()) / 2 - group.left();
        if (dx == 0) continue;
        // Moving the controls through place keeps the applied geometry current, so the next
        // fitting still starts from their base.
        for (QWidget* c : members) place(c, c->geometry().translated(dx, 0));
    }
}

void placeFitted(QWidget* control, const QRect& geometry) {
    baseGeometry(control);  // remembers the English geometry before the first placing
    place(control, geometry);
}

void resizeFitted(QWidget* window, const QSize& size) {
    // The English size is stored only if the window has none yet.
    if (!window->property("ravoEnglishSize").isValid())
        window->setProperty("ravoEnglishSize", window->size());
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
    // Storing the fitted size lets the next fitTexts recognise it and start again from the English
    // size.
    window->setProperty("ravoFittedSize", window->size());
}

void keepCentred(QWidget* control) {
    control->setProperty(kCentred, true);
}

namespace {
// Keeps the scroll area as wide as its contents, so only the height scrolls.
class WidthFollower : public QObject {
public:
    // Parented to the area, so the follower is deleted with the area.
    WidthFollower(QScrollArea* area) : QObject(area), area_(area) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // The contents send these events when their layout changes or they appear; the width adds
        // the scroll bar's extent so the vertical bar does not cover them. Returning false lets
        // every event go on.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
            area_->setMinimumWidth(area_->widget()->sizeHint().width() +
                                   area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        return false;
    }

private:
    QScrollArea* area_;
};
}  // namespace

QWidget* addScrollArea(QBoxLayout* layout, QWidget* owner) {
    auto* area = new QScrollArea(owner);
    area->setObjectName(QStringLiteral("ScrollArea"));
    // A resizable widget lets the contents take the area's width, and the horizontal bar stays
    // off, so only the height scrolls.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contents = new QWidget(area);
    contents->setObjectName(QStringLiteral("ScrollContents"));
    area->setWidget(contents);
    // Installed on the contents, because that is where their layout's requests arrive.
    contents->installEventFilter(new WidthFollower(area));
    layout->addWidget(area);
    return contents;
}

void capToScreen(QWidget* window) {
    if (!window) return;
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // The window frame takes some room of its own.
    const QMargins frame(window->frameGeometry().left() - window->geometry().left(),
                         window->frameGeometry().top() - window->geometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    const int maxW = avail.width() - std::max(0, -frame.left()) - std::max(0, frame.right());
    const int maxH = avail.height() - std::max(0, -frame.top()) - std::max(0, frame.bottom());
    QSize want = window->size();
    // A laid-out window asks for at least its size hint, so cutting it back to the screen also
    // covers a hint larger than the current size.
    if (window->layout()) want = want.expandedTo(window->sizeHint());
    const QSize capped(std::min(want.width(), maxW), std::min(want.height(), maxH));
    // The maximum stops the layout from growing the window past the screen again.
    if (window->layout()) window->setMaximumSize(maxW, maxH);
    if (capped != window->size()) window->resize(capped);
    QRect g = window->geometry();
    // Right and bottom are pulled in before left and top, so a window still larger than the area
    // keeps its top-left corner visible.
    if (g.right() > avail.right()) g.moveRight(avail.right());
    if (g.bottom() > avail.bottom()) g.moveBottom(avail.bottom());
    if (g.left() < avail.left()) g.moveLeft(avail.left());
    if (g.top() < avail.top()) g.moveTop(avail.top());
    if (g.topLeft() != window->geometry().topLeft()) window->move(g.topLeft());
}

}  // namespace ravo::vcl
