// Looks at a shown window as a reader does: every visible text (label, button, check
// box, radio item, group title, tab, header section, line edit, combo-box item) must be
// shown whole by its widget and by every widget around it, and no visible text may lie
// under another text or under a control stacked above it.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace ravo::test {

// One finding: the window name given to check, the widget's object name (or its class name), the
// text concerned, and what is wrong with it.
struct FitProblem {
    QString window;
    QString widget;
    QString text;
    QString what;
    // For window "Settings", widget "ok", text "OK" and what "cut by QFrame", this gives: Settings
    // / ok "OK": cut by QFrame.
    QString describe() const { return window + " / " + widget + " \"" + text + "\": " + what; }
};

// The constructor is private, so check is the only way in, and each call works on a fresh instance
// whose vectors live only for that call.
class FitCheck {
public:
    // Checks the shown top-level window `top`; `name` names it in the problems.
    static std::vector<FitProblem> check(QWidget* top, const QString& name) {
        FitCheck c(top, name);
        // collect must run before compare, because compare reads the texts_ and all_ that collect
        // fills. Size problems therefore come before overlap problems in the result.
        c.collect(top);
        c.compare();
        return c.problems_;
    }

    // The words a reader sees in the shown window: its title, labels, buttons, group
    // titles, tabs and menu items (not the data in lists, boxes and edits).
    static void collectTexts(QWidget* top, QSet<QString>& out) {
        // Ampersands are removed and whitespace is trimmed before insertion, so "&Open " and
        // "Open" give one entry, and texts that end up empty are dropped.
        auto add = [&](const QString& t) {
            const QString s = plain(t).trimmed();
            if (!s.isEmpty()) out.insert(s);
        };
        add(top->windowTitle());
        // Action texts are added only when top is itself a menu, and hidden actions and separators
        // are left out.
        if (auto* menu = qobject_cast<QMenu*>(top))
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) add(a->text());
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Widgets belonging to another top-level window (such as a dialog parented here) are
            // skipped, so only this window's words are gathered.
            if (!w->isVisible() || w->window() != top) continue;
            if (auto* l = qobject_cast<QLabel*>(w))
                add(l->text());
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                add(b->text());
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                add(g->title());
            else if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
        }
    }

private:
    // rect holds only the part still in view after ancestors have clipped it, so boxes of
    // unrelated widgets can be compared directly.
    struct TextBox {
        QWidget* widget;
        QString text;
        QRect rect;  // in top's coordinates
    };

    FitCheck(QWidget* top, const QString& name) : top_(top), name_(name) {}

    // Every ampersand is removed, so a doubled "&&" that would show as one ampersand vanishes too.
    static QString plain(QString text) {
        text.remove(QLatin1Char('&'));
        return text;
    }
    static QString id(QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }
    // Only the corner is mapped and the size is kept, since mapTo only translates a point.
    QRect toTop(QWidget* w, const QRect& r) const {
        return QRect(w->mapTo(top_, r.topLeft()), r.size());
    }
    void problem(QWidget* w, const QString& text, const QString& what) {
        problems_.push_back({name_, id(w), text, what});
    }

    // A text of w needs `need` pixels and is shown in `room` (w's coordinates).
    void textIn(QWidget* w, const QString& text, const QRect& room, QSize need) {
        // Texts made only of whitespace are neither measured nor entered for overlap.
        if (text.trimmed().isEmpty()) return;
        // There is a slack of one pixel in width and two in height. With a room 100 px wide, a
        // need of 101 px passes and 102 px is reported, and with a room 16 px high, a need of 18
        // px passes and 19 px is reported.
        if (need.width() > room.width() + 1)
            problem(
                w, text,
                QStringLiteral("needs %1 px wide, shown %2").arg(need.width()).arg(room.width()));
        else if (need.height() > room.height() + 2)
            problem(
                w, text,
                QStringLiteral("needs %1 px high, shown %2").arg(need.height()).arg(room.height()));
        // The drawn area is the need clamped to the room and centred in it. A label uses its own
        // alignment instead, so a left-aligned label's text occupies only the left part of its
        // room.
        QRect shown = QStyle::alignedRect(w->layoutDirection(), Qt::AlignCenter,
                                          need.boundedTo(room.size()), room);
        if (auto* label = qobject_cast<QLabel*>(w))
            shown = QStyle::alignedRect(w->layoutDirection(), label->alignment(),
                                        need.boundedTo(room.size()), room);
        // A text size problem does not stop the text from entering texts_, as long as some part of
        // it is in view for the overlap pass.
        const QRect visible = clipByAncestors(w, text, shown);
        if (!visible.isEmpty()) texts_.push_back({w, text, visible});
    }

    // A text is cut when a widget around it does not show the whole of it; the viewport
    // of a scroll area shows the rest by scrolling. Returns the part of the text in
    // view (in top's coordinates).
    QRect clipByAncestors(QWidget* w, const QString& text, const QRect& shown) {
        QRect r = toTop(w, shown);
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect box = toTop(p, p->rect());
            // When p is the viewport of a scroll area, the walk ends there with no problem
            // reported, because content beyond the viewport is reached by scrolling. Only the part
            // inside the viewport counts.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
                area && area->viewport() == p)
                return r.intersected(box);
            // There is one pixel of slack on every side. The walk stops at the first ancestor that
            // does not hold the text, so a cut text gives at most one "cut by" problem, and the
            // clipped part is what is kept.
            if (!box.adjusted(-1, -1, 1, 1).contains(r)) {
                problem(w, text, QStringLiteral("cut by %1").arg(id(p)));
                return r.intersected(box);
            }
            // The walk ends at top, and nothing outside the checked window is considered.
            if (p == top_) return r;
        }
        return r;
    }

    void collect(QWidget* w) {
        // top is always visited. Hidden widgets and separate windows are skipped together with
        // everything beneath them.
        if (w != top_ && (!w->isVisible() || w->isWindow())) return;
        inspect(w);
        for (QObject* o : w->children())
            if (auto* child = qobject_cast<QWidget*>(o)) collect(child);
        // A widget is appended after its children, so all_ holds every visited widget with
        // children before parents. Stacking is decided later by above, not by this order.
        all_.push_back(w);
    }

    void inspect(QWidget* w) {
        // Measured with the widget's own font, which may differ from the window's.
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label showing a pixmap, or one without text, has nothing to measure.
            if (label->text().isEmpty() || !label->pixmap().isNull()) return;
            const QRect room = label->contentsRect();
            QSize need;
            // Rich text is laid out in a QTextDocument with the label's font and no margin. With
            // word wrap its width is fixed to the room, so only its height can overflow, and the
            // document's plain text is what gets recorded.
            if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(label->font());
                doc.setHtml(label->text());
                doc.setDocumentMargin(0);
                if (label->wordWrap()) doc.setTextWidth(room.width());
                need = doc.size().toSize();
                textIn(w, doc.toPlainText(), room, need);
            } else {
                // All alignment bits except left and top are masked off, so the bounding rectangle
                // is measured from the origin and only its size is used. Without word wrap, a
                // width of 100000 px means a line never breaks.
                const int flags =
                    int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
                need =
                    fm.boundingRect(QRect(0, 0, label->wordWrap() ? room.width() : 100000, 100000),
                                    flags & ~(Qt::AlignRight | Qt::AlignHCenter | Qt::AlignBottom |
                                              Qt::AlignVCenter),
                                    plain(label->text()))
                        .size();
                textIn(w, plain(label->text()), room, need);
            }
            return;
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = box->text();
            // The style's contents rectangle lies beside the check indicator, so the indicator
            // square is not counted as room for the text.
            const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
            textIn(w, plain(box->text()), room,
                   {fm.horizontalAdvance(plain(box->text())), fm.height()});
            return;
        }
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            const QRect room =
                radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
            textIn(w, plain(radio->text()), room,
                   {fm.horizontalAdvance(plain(radio->text())), fm.height()});
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty()) return;
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            // The need is the text advance plus 4 px. An icon adds its width plus another 4 px.
            int need = fm.horizontalAdvance(plain(button->text())) + 4;
            if (!button->icon().isNull()) need += button->iconSize().width() + 4;
            textIn(w, plain(button->text()), room, {need, fm.height()});
            return;
        }
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            // A tool button shows its text unless it shows only its icon.
            if (tool->text().isEmpty()) return;
            // A tool button with an icon counts as icon-only under ToolButtonFollowStyle as well.
            if (!tool->icon().isNull() && (tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
                                           tool->toolButtonStyle() == Qt::ToolButtonFollowStyle))
                return;
            // The need comes from the size hint minus 6 px rather than from the measured text, so
            // an icon beside the text counts too. The room is the whole button.
            const QSize hint = tool->sizeHint();
            textIn(w, plain(tool->text()), tool->rect(), {hint.width() - 6, fm.height()});
            return;
        }
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty()) return;
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.subControls =
                QStyle::SC_GroupBoxLabel |
                (group->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
            opt.lineWidth = 1;
            const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                               QStyle::SC_GroupBoxLabel, group);
            const int need = fm.horizontalAdvance(plain(group->title()));
            // The room runs from the label's left edge to 2 px short of the group's right edge, so
            // a title may grow past the style's label rectangle while it still fits the frame.
            const QRect room(label.left(), label.top(), qMax(0, group->width() - 2 - label.left()),
                             label.height());
            // The needed height is capped at the label height, so a title can only be reported for
            // its width.
            textIn(w, plain(group->title()), room, {need, qMin(fm.height(), label.height())});
            return;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                const QString text = plain(tabs->tabText(i));
                const QRect r = tabs->tabRect(i);
                // Such a tab is reported and not entered for overlap. This happens when its
                // rectangle, inset by 1 px, leaves the bar, or when it is more than 1 px narrower
                // than its text: with an 80 px text, a 79 px tab passes and a 78 px tab is
                // reported.
                if (!tabs->rect().contains(r.adjusted(1, 1, -1, -1)) ||
                    r.width() + 1 < fm.horizontalAdvance(text)) {
                    problem(w, text, QStringLiteral("tab not shown whole"));
                    continue;
                }
                // The area is inset by 4 px on each side and 2 px at the top and bottom, so
                // neighbouring tabs' boxes do not count as overlapping.
                const QRect visible = clipByAncestors(w, text, r.adjusted(4, 2, -4, -2));
                if (!visible.isEmpty()) texts_.push_back({w, text, visible});
            }
            return;
        }
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // Only horizontal headers with a model are checked. Their texts never enter texts_, so
            // headers take no part in the overlap test.
            if (!header->model() || header->orientation() != Qt::Horizontal) return;
            const int margin =
                header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i)) continue;
                const QString text =
                    header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                if (text.isEmpty()) continue;
                // For a 60 px text with a header margin of 4, the need is 68 px: a 67 px section
                // passes and a 66 px section is reported.
                const int need = fm.horizontalAdvance(text) + 2 * margin;
                if (need > header->sectionSize(i) + 1)
                    problem(w, text,
                            QStringLiteral("needs %1 px wide, column %2")
                                .arg(need)
                                .arg(header->sectionSize(i)));
                // A column that starts out of sight, or runs past the list's right edge,
                // is cut until the user scrolls sideways.
                else if (header->sectionPosition(i) + std::min(need, header->sectionSize(i)) >
                         header->viewport()->width() + 1)
                    problem(w, text,
                            QStringLiteral("column ends at %1 px, the list shows %2")
                                .arg(header->sectionPosition(i) +
                                     std::min(need, header->sectionSize(i)))
                                .arg(header->viewport()->width()));
            }
            return;
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // Every item of a menu bar stands on the bar, none behind its overflow arrow.
            for (QAction* a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator() || a->text().isEmpty()) continue;
                const QRect r = bar->actionGeometry(a);
                if (r.isEmpty() || !bar->rect().contains(r))
                    problem(w, plain(a->text()),
                            QStringLiteral("behind the menu bar's overflow arrow (bar %1 px)")
                                .arg(bar->width()));
            }
            return;
        }
        if (auto* tree = qobject_cast<QTreeView*>(w)) {
            // The cells of a detailed list: each shows its text whole (an elided "Ver…nis"
            // is a column too narrow for its words).
            QAbstractItemModel* model = tree->model();
            if (!model || tree->isHeaderHidden()) return;
            const QModelIndex root = tree->rootIndex();
            const QFontMetrics cellFm(tree->font());
            // Only the first 20 top-level rows under the root are measured, and child rows are
            // never visited.
            for (int row = 0; row < std::min(model->rowCount(root), 20); ++row)
                for (int col = 0; col < model->columnCount(root); ++col) {
                    if (tree->isColumnHidden(col)) continue;
                    const QModelIndex index = model->index(row, col, root);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (text.isEmpty()) continue;
                    const QRect cell = tree->visualRect(index);
                    // Each cell gets 8 px of padding. A decoration adds the icon width plus 4 px,
                    // or 20 px when the tree's icon size has no width.
                    int need = cellFm.horizontalAdvance(text) + 8;
                    if (!index.data(Qt::DecorationRole).isNull())
                        need += tree->iconSize().width() > 0 ? tree->iconSize().width() + 4 : 20;
                    // A cell wide enough on its own is still reported when it runs past the
                    // viewport's right edge.
                    if (need > cell.width() + 1 ||
                        cell.left() + need > tree->viewport()->width() + 1)
                        problem(w, text,
                                QStringLiteral("needs %1 px in its column, shown %2")
                                    .arg(need)
                                    .arg(std::min(cell.width(),
                                                  tree->viewport()->width() - cell.left())));
                }
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString text = edit->text();
            // A path scrolls within its field: any path may be longer than a field.
            if (text.isEmpty() || edit->echoMode() != QLineEdit::Normal ||
                text.contains(QLatin1Char('/')))
                return;
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            opt.lineWidth = edit->hasFrame() ? 1 : 0;
            QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
            const QMargins m = edit->textMargins();
            // The room excludes the edit's text margins and 2 px more on each side.
            room = room.marginsRemoved(m).adjusted(2, 0, -2, 0);
            textIn(w, text, room, {fm.horizontalAdvance(text), fm.height()});
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable()) return;  // its line edit is looked at
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = false;
            const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                              QStyle::SC_ComboBoxEditField, combo);
            QString widest;
            int need = 0;
            // Only the widest item is checked, icon included. With items of 50 px and 70 px
            // advance and no icons, the need is 74 px for the second one.
            for (int i = 0; i < combo->count(); ++i) {
                int n = fm.horizontalAdvance(combo->itemText(i)) + 4;
                if (!combo->itemIcon(i).isNull()) n += combo->iconSize().width() + 4;
                if (n > need) {
                    need = n;
                    widest = combo->itemText(i);
                }
            }
            // Nothing is checked when the combo box has no items or when the widest item has an
            // empty text.
            if (!widest.isEmpty()) textIn(w, widest, room, {need, fm.height()});
            return;
        }
    }

    // A widget and its ancestor or descendant are never compared, because a child's text normally
    // lies inside its parent's box.
    static bool related(QWidget* a, QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

    // True when b is painted over a: of their branches under the closest common
    // ancestor, b's comes later.
    static bool above(QWidget* b, QWidget* a) {
        // The loop climbs from b's parent to the first ancestor that also contains a, then finds
        // that ancestor's direct children on each branch and compares their order in children().
        // For example, if p's children are [X, Y] with a under X and b under Y, then Y's index 1
        // is greater than 0, so b is above.
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
            if (!p->isAncestorOf(a)) continue;
            QWidget* bb = b;
            while (bb->parentWidget() != p) bb = bb->parentWidget();
            QWidget* aa = a;
            while (aa->parentWidget() != p) aa = aa->parentWidget();
            const QObjectList& kids = p->children();
            return kids.indexOf(bb) > kids.indexOf(aa);
        }
        return false;
    }

    // Draws something of its own over what lies beneath: a control without visible
    // children, or any widget that fills its background.
    static bool paintsOver(QWidget* w) {
        // A widget that fills its background hides what lies beneath it, whether or not it has
        // children.
        if (w->autoFillBackground()) return true;
        // An empty label without a pixmap draws nothing, even though it is a QFrame.
        if (qobject_cast<QLabel*>(w) && qobject_cast<QLabel*>(w)->text().isEmpty() &&
            qobject_cast<QLabel*>(w)->pixmap().isNull())
            return false;
        // A widget with a visible child counts as a container, and its children are judged on
        // their own.
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisible() && !c->isWindow())
                return false;
        // Only these kinds draw over others, so a plain container without a filled background
        // never hides a text.
        return w->inherits("QAbstractButton") || w->inherits("QAbstractSlider") ||
               w->inherits("QLabel") || w->inherits("QAbstractScrollArea") ||
               w->inherits("QLineEdit") || w->inherits("QComboBox") || w->inherits("QFrame");
    }

    void compare() {
        // Pairs are taken with j > i, so each pair of texts is compared once and reported under
        // the earlier text.
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const TextBox& a = texts_[i];
            for (std::size_t j = i + 1; j < texts_.size(); ++j) {
                const TextBox& b = texts_[j];
                if (a.widget == b.widget || related(a.widget, b.widget)) continue;
                const QRect both = a.rect.intersected(b.rect);
                // The overlap must be at least 2 px by 2 px, so boxes that merely share an edge
                // are not reported.
                if (both.width() > 1 && both.height() > 1)
                    problem(a.widget, a.text,
                            QStringLiteral("overlaps \"%1\" of %2").arg(b.text, id(b.widget)));
            }
            // A text gets one problem for each unrelated visited widget that paints over it, is
            // stacked above it, and covers at least 2 px by 2 px of it.
            for (QWidget* w : all_) {
                if (w == a.widget || related(w, a.widget) || !paintsOver(w) || !above(w, a.widget))
                    continue;
                const QRect both = a.rect.intersected(toTop(w, w->rect()));
                if (both.width() > 1 && both.height() > 1)
                    problem(a.widget, a.text, QStringLiteral("lies under %1").arg(id(w)));
            }
        }
    }

    QWidget* top_;
    QString name_;
    // Filled by the inspect pass, through textIn and the tab branch, and read only by compare.
    std::vector<TextBox> texts_;
    // Filled by collect with every visited widget, including top.
    std::vector<QWidget*> all_;
    std::vector<FitProblem> problems_;
};

}  // namespace ravo::test
