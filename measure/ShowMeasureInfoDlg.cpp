/*
 * Holds the dialog that chooses which measurement is labelled on each of six figure kinds, with
 * the labels' decimal count, colour and whether the unit is shown. Every control writes only into
 * the working copy MeasureInfoEdit. Each showing first has the controller run
 * ShowMeasureInfoDlg_InfoSet, then copies the shared MeasureInfo into the copy and the controls.
 * OK copies the working copy into both MeasureInfo and MeasureInfoBackup. Cancel sets the controls
 * back from MeasureInfo, and through their handlers the copy too. A group's chosen item is stored
 * as its radio button's id, which is its position in that group's item list.
 */
#include "measure/ShowMeasureInfoDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "common/core/LangRecords.h"
#include "core/Image24.h"
#include "measure/MeasureController.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/FitTexts.h"
#include "platform/vcl/HeldKeys.h"
#include "platform/vcl/ScriptedAnswers.h"

using ravo::vcl::make;

TShowMeasureInfoDlg* ShowMeasureInfoDlg = nullptr;

namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kNearWhite = 0xFFFFFE;  // labels are never pure white

// Names and English titles are indexed by group 0 to 5, in the same order as the cases of
// kindField.
const char* const kGroupNames[6] = {"LineInfo_GB",    "PolygonInfo_GB", "CircleInfo_GB",
                                    "EllipseInfo_GB", "ArcInfo_GB",     "ArchInfo_GB"};
const char* const kGroupTitles[6] = {"Line", "Square and Rectangle", "Circle", "Ellipse", "Arc",
                                     "Arch"};

// Items of each group as slots of the label-settings texts (and their English words).
struct Item {
    int slot;
    const char* english;
};
// Each group's items are listed in button order, and an item's position is both its button id and
// the value stored for the group. For the Arc group, 1 means Arc Length and 5 means Angle. Slot 8,
// None, comes first in every group, so 0 always means None.
const std::vector<Item> kGroupItems[6] = {
    {{8, "None"}, {9, "Length"}},
    {{8, "None"}, {10, "Perimeter"}, {11, "Area"}},
    {{8, "None"}, {12, "Circumference"}, {11, "Area"}, {13, "Radius"}, {14, "Diameter"}},
    {{8, "None"}, {12, "Circumference"}, {11, "Area"}, {13, "Radius"}, {14, "Diameter"}},
    {{8, "None"},
     {20, "Arc Length"},
     {10, "Perimeter"},
     {11, "Area"},
     {13, "Radius"},
     {19, "Angle"}},
    {{8, "None"}, {10, "Perimeter"}, {11, "Area"}},
};

// Maps a group number to its field in MeasureInfoData; any number other than 0 to 4 falls to
// ArchInfo, so callers keep to 0 to 5.
std::int32_t& kindField(MeasureInfoData& m, int group) {
    switch (group) {
        case 0:
            return m.LineInfo;
        case 1:
            return m.PolygonInfo;
        case 2:
            return m.CircleInfo;
        case 3:
            return m.EllipseInfo;
        case 4:
            return m.ArcInfo;
        default:
            return m.ArchInfo;
    }
}

std::int32_t kindOf(const MeasureInfoData& m, int group) {
    // Reads through the same switch; the cast only lets the non-const function be reused, and
    // nothing is written.
    return kindField(const_cast<MeasureInfoData&>(m), group);
}

// A language text, or the English one when the language gives none.
QString text(int slot, const char* english) {
    // Slots of ShowDrawInfoDialogData read in this file: 0 the title, 1 to 6 the group titles, 7
    // the option box, the items' slots, and 22 to 24 the option controls.
    const QString t = ShowDrawInfoDialogData[std::size_t(slot)];
    return t.isEmpty() ? QString::fromUtf8(english) : t;
}

QColor toQColor(std::int32_t c) {
    const auto v = ravo::Colour(c);
    return QColor(ravo::colourRed(v), ravo::colourGreen(v), ravo::colourBlue(v));
}

}  // namespace

TShowMeasureInfoDlg::TShowMeasureInfoDlg(QWidget* parent, MeasureController& controller)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("ShowMeasureInfoDlg"));
    setWindowTitle(QStringLiteral("Setting Measure Information"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);
    // A dialog of fixed size: always as large as its contents ask, in every language and at
    // every opening (its radio buttons are made anew each time it is labelled).
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    for (int g = 0; g < 6; ++g) {
        groups[g] = make<TTntRadioGroup>(this, kGroupNames[g]);
        groups[g]->setTitle(QString::fromUtf8(kGroupTitles[g]));
        // The box gets its layout here; setItems adds each radio button to it.
        new QVBoxLayout(groups[g]);
        buttons_[g] = new QButtonGroup(groups[g]);
        QStringList items;
        for (const Item& i : kGroupItems[g]) items << QString::fromUtf8(i.english);
        setItems(g, items);
        // The clicked id is not passed on, because groupClicked reads the checked id itself.
        connect(buttons_[g], &QButtonGroup::idClicked, this, [this, g] { groupClicked(g); });
        // Two rows of three: groups 0 to 2 on the first row, 3 to 5 on the second.
        grid->addWidget(groups[g], g / 3, g % 3, Qt::AlignTop);
    }
    top->addLayout(grid);

    OptionSeting_GB = make<TTntGroupBox>(this, "OptionSeting_GB");
    OptionSeting_GB->setTitle(QStringLiteral("Option"));
    auto* option = new QHBoxLayout(OptionSeting_GB);
    Precision_ST = make<TTntStaticText>(OptionSeting_GB, "Precision_ST");
    Precision_ST->setText(QStringLiteral("Precision"));
    Percision_CSpinEdit = make<TCSpinEdit>(OptionSeting_GB, "Percision_CSpinEdit");
    // Decimals from 1 to 9; the starting 3 matches the 0.001 text set below.
    Percision_CSpinEdit->setRange(1, 9);
    Percision_CSpinEdit->setValue(3);
    PrecisionStr_ST = make<TTntStaticText>(OptionSeting_GB, "PrecisionStr_ST");
    PrecisionStr_ST->setText(QStringLiteral("0.001"));
    PrecisionStr_ST->setMinimumWidth(90);
    ChoiceColor_Btn = make<TTntButton>(OptionSeting_GB, "ChoiceColor_Btn");
    ChoiceColor_Btn->setText(QStringLiteral("Choice Color"));
    Color_Edit = make<TTntEdit>(OptionSeting_GB, "Color_Edit");
    Color_Edit->setReadOnly(true);
    Color_Edit->setFixedWidth(40);
    DisplayUnit_CB = make<TTntCheckBox>(OptionSeting_GB, "DisplayUnit_CB");
    DisplayUnit_CB->setText(QStringLiteral("Display Unit "));
    DisplayUnit_CB->setChecked(true);
    for (QWidget* w :
         {static_cast<QWidget*>(Precision_ST), static_cast<QWidget*>(Percision_CSpinEdit),
          static_cast<QWidget*>(PrecisionStr_ST), static_cast<QWidget*>(ChoiceColor_Btn),
          static_cast<QWidget*>(Color_Edit), static_cast<QWidget*>(DisplayUnit_CB)})
        option->addWidget(w);
    top->addWidget(OptionSeting_GB);

    auto* row = new QHBoxLayout;
    row->addStretch();
    OKBtn = make<TTntButton>(this, "OKBtn");
    OKBtn->setText(QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = make<TTntButton>(this, "CancelBtn");
    CancelBtn->setText(QStringLiteral("Cancel"));
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    top->addLayout(row);

    connect(Percision_CSpinEdit, &QSpinBox::valueChanged, this,
            [this] { Percision_CSpinEditChange(); });
    connect(DisplayUnit_CB, &QCheckBox::toggled, this, [this] { DisplayUnit_CBClick(); });
    connect(ChoiceColor_Btn, &QPushButton::clicked, this, [this] { ChoiceColor_BtnClick(); });
    // OK first copies the working values into the shared records, then closes with accept; Cancel
    // resets the controls before reject.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        CancelBtnClick();
        reject();
    });

    ravo::vcl::actOncePerPress(this);
    // FormCreate already shows the live settings, so the controller's ShowMeasureInfoDlg_InfoSet
    // also runs once during construction.
    FormCreate();
}

void TShowMeasureInfoDlg::FormCreate() {
    MeasureInfoEdit = MeasureInfoData{};
    FormShow();
}

void TShowMeasureInfoDlg::setVisible(bool visible) {
    // Only a change from hidden to visible reloads the settings; showing an already open dialog
    // again keeps the user's unconfirmed choices.
    if (visible && !isVisible()) FormShow();
    QDialog::setVisible(visible);
}

void TShowMeasureInfoDlg::FormShow() {
    controller_.ShowMeasureInfoDlg_InfoSet();
    const MeasureInfoData& live = ravo::measure::sharedRecords().MeasureInfo;
    MeasureInfoEdit.Precision = live.Precision;
    MeasureInfoEdit.TextColor = live.TextColor;
    MeasureInfoEdit.DisplayUnit = live.DisplayUnit;
    for (int g = 0; g < 6; ++g) kindField(MeasureInfoEdit, g) = kindOf(live, g);
    setControlsFrom(MeasureInfoEdit);
}

void TShowMeasureInfoDlg::setControlsFrom(const MeasureInfoData& info) {
    // setValue emits valueChanged only when the value differs, so an equal value runs the handler
    // directly to set MeasureInfoEdit.Precision and the precision text all the same.
    if (Percision_CSpinEdit->value() == info.Precision)
        Percision_CSpinEditChange();  // the handler runs as if the value was set
    else
        Percision_CSpinEdit->setValue(info.Precision);
    colourDialogStart = info.TextColor;
    MeasureInfoEdit.TextColor = info.TextColor;
    showColour(info.TextColor);
    DisplayUnit_CB->setChecked(info.DisplayUnit);
    // Called directly because setChecked signals toggled only when the check state actually
    // changes.
    DisplayUnit_CBClick();
    // setItemIndex also stores each group's checked id into MeasureInfoEdit.
    for (int g = 0; g < 6; ++g) setItemIndex(g, kindOf(info, g));
}

void TShowMeasureInfoDlg::showColour(std::int32_t colour) {
    QPalette p = Color_Edit->palette();
    p.setColor(QPalette::Base, toQColor(colour));
    Color_Edit->setPalette(p);
}

// ---- Groups ----

int TShowMeasureInfoDlg::itemIndex(int group) const {
    // Gives -1 for a group out of range or for one with no button checked.
    return group >= 0 && group < 6 ? buttons_[group]->checkedId() : -1;
}

void TShowMeasureInfoDlg::setItemIndex(int group, int index) {
    if (group < 0 || group >= 6) return;
    if (QAbstractButton* b = buttons_[group]->button(index)) b->setChecked(true);
    // Stores whatever button is checked afterwards. An index with no button, such as -1, leaves
    // the previous check in place and stores that, or -1 when nothing is checked.
    groupClicked(group);
}

void TShowMeasureInfoDlg::setItems(int group, const QStringList& captions) {
    // The same items in other words keep their buttons: only the captions change, so the
    // dialog is laid out alike at every showing.
    const QList<QAbstractButton*> current = buttons_[group]->buttons();
    if (current.size() == captions.size()) {
        for (int i = 0; i < captions.size(); ++i)
            if (QAbstractButton* b = buttons_[group]->button(i)) b->setText(captions[i]);
        return;
    }
    // Any other count rebuilds the group: the old buttons are deleted and new ones get ids 0 to
    // n-1 in caption order. The former checked id is checked again only if it still exists; for
    // example, id 4 survives a change from five to six items but not from six to three.
    const int kept = buttons_[group]->checkedId();
    for (QAbstractButton* b : buttons_[group]->buttons()) {
        buttons_[group]->removeButton(b);
        delete b;
    }
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new TTntRadioButton(groups[group]);
        b->setText(captions[i]);
        groups[group]->layout()->addWidget(b);
        buttons_[group]->addButton(b, i);
    }
    if (QAbstractButton* b = buttons_[group]->button(kept)) b->setChecked(true);
}

void TShowMeasureInfoDlg::groupClicked(int group) {
    // Stores -1 when no button in the group is checked.
    kindField(MeasureInfoEdit, group) = buttons_[group]->checkedId();
}

// Does the same as a click in the group's button set, for callers that use the group names.
void TShowMeasureInfoDlg::LineInfo_GBClick() {
    groupClicked(0);
}
void TShowMeasureInfoDlg::PolygonInfo_GBClick() {
    groupClicked(1);
}
void TShowMeasureInfoDlg::CircleInfo_GBClick() {
    groupClicked(2);
}
void TShowMeasureInfoDlg::EllipseInfo_GBClick() {
    groupClicked(3);
}
void TShowMeasureInfoDlg::ArcInfo_GBClick() {
    groupClicked(4);
}
void TShowMeasureInfoDlg::ArchInfo_GBClick() {
    groupClicked(5);
}

void TShowMeasureInfoDlg::DisplayUnit_CBClick() {
    MeasureInfoEdit.DisplayUnit = DisplayUnit_CB->isChecked();
}

void TShowMeasureInfoDlg::Percision_CSpinEditChange() {
    int p = Percision_CSpinEdit->value();
    // Clamped to 0 to 9 although the box allows only 1 to 9. p is the number of decimals, so 3
    // shows 10^-3 as 0.001 and 1 shows 0.1.
    if (p > 9) p = 9;
    if (p <= 0) p = 0;
    MeasureInfoEdit.Precision = p;
    PrecisionStr_ST->setText(QString::asprintf("%.*f", p, std::pow(10.0, -p)));
}

void TShowMeasureInfoDlg::ChoiceColor_BtnClick() {
    // The colour dialog opens on pure white when the shared colour is 0xFFFFFE, the value white is
    // stored as; otherwise it opens on the working colour.
    const bool white = ravo::measure::sharedRecords().MeasureInfo.TextColor == kNearWhite;
    const QColor start = toQColor(white ? kWhite : MeasureInfoEdit.TextColor);
    const QColor chosen = ravo::vcl::askColour(this, start);
    // An invalid colour from askColour leaves the working colour and the swatch as they were.
    if (!chosen.isValid()) return;
    std::int32_t c = std::int32_t(ravo::makeColour(
        std::uint8_t(chosen.red()), std::uint8_t(chosen.green()), std::uint8_t(chosen.blue())));
    // Pure white is stored as 0xFFFFFE, one step short in blue, keeping the rule that labels are
    // never pure white.
    if (c == kWhite) c = kNearWhite;
    MeasureInfoEdit.TextColor = c;
    colourDialogStart = c;
    showColour(c);
}

void TShowMeasureInfoDlg::OKBtnClick() {
    auto copy = [this](MeasureInfoData& to) {
        to.Precision = MeasureInfoEdit.Precision;
        to.TextColor = MeasureInfoEdit.TextColor;
        to.DisplayUnit = MeasureInfoEdit.DisplayUnit;
        for (int g = 0; g < 6; ++g) kindField(to, g) = kindField(MeasureInfoEdit, g);
    };
    MeasureRecords& r = ravo::measure::sharedRecords();
    copy(r.MeasureInfo);
    showColour(r.MeasureInfo.TextColor);
    // The backup gets the same values, so both records agree after OK.
    copy(r.MeasureInfoBackup);
}

void TShowMeasureInfoDlg::CancelBtnClick() {
    // Resets the controls, whose handlers write the live values back into MeasureInfoEdit, so
    // Cancel discards the working copy.
    setControlsFrom(ravo::measure::sharedRecords().MeasureInfo);
}

// ---- Texts from the language records ----

void TShowMeasureInfoDlg::ApplyLanguageTexts() {
    TShowMeasureInfoDlg* d = this;
    d->setWindowTitle(text(0, "Setting Measure Information"));
    for (int g = 0; g < 6; ++g) {
        d->groups[g]->setTitle(text(g + 1, kGroupTitles[g]));
        QStringList items;
        for (const Item& i : kGroupItems[g]) items << text(i.slot, i.english);
        // With the same item counts, the buttons and their checked choices stay; only the captions
        // change.
        d->setItems(g, items);
    }
    d->OptionSeting_GB->setTitle(text(7, "Option"));
    d->Precision_ST->setText(text(22, "Precision"));
    d->ChoiceColor_Btn->setText(text(23, "Choice Color"));
    d->DisplayUnit_CB->setText(text(24, "Display Unit "));
    // DialogButtonData slots 0 and 1 give the OK and Cancel captions, falling back to English when
    // empty.
    d->OKBtn->setText(DialogButtonData[0].isEmpty() ? QStringLiteral("OK") : DialogButtonData[0]);
    d->CancelBtn->setText(DialogButtonData[1].isEmpty() ? QStringLiteral("Cancel")
                                                        : DialogButtonData[1]);
    ravo::vcl::fitTexts(this);
    // The Decimals box shows its value with room to spare beside its arrows, in this font.
    Percision_CSpinEdit->setMinimumWidth(
        Percision_CSpinEdit->sizeHint().width() +
        2 * Percision_CSpinEdit->fontMetrics().horizontalAdvance(QLatin1Char('0')));
}
