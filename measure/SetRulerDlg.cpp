/*
 * Edits the ruler scales: the records in ScaleData_Memo, presets first and the user's own after
 * them, backed by the scale file and shown in the list. CurrentRulerScale holds the scale in
 * force; ScaleRecordCommand moves data between the list, that scale and the controls. The
 * updating_ flag marks control changes made by code, so only user edits re-evaluate
 * IsScaleChanged, which drives the Save button. shownScale_ is copied when the dialog is shown,
 * and Cancel puts it back. Each file write that fails restores the list from a saved() copy taken
 * before the edit.
 */
#include "measure/SetRulerDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "measure/CalibrateWindow.h"
#include "measure/MeasureController.h"
#include "measure/NewScaleNameDlg.h"
#include "measure/core/MeasureRecords.h"
#include "measure/core/MeasureTypes.h"
#include "platform/system/ProgramFolder.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/HeldKeys.h"
#include "platform/vcl/ScriptedAnswers.h"

TSetRulerDlg* SetRulerDlg = nullptr;

using namespace ravo::ruler;
using ravo::measure::truncToInt;

namespace {

template <class T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    // Each control is named, which the language and test code can look up, and placed at fixed
    // coordinates inside a parent that owns it.
    auto* c = new T(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int x, int y, int w) {
    auto* s = make<QSpinBox>(parent, name, x, y, w, 23);
    s->setRange(-1, 2147483647);  // limits are applied by the handlers
    s->setKeyboardTracking(true);
    return s;
}

// The box gets a vertical layout and a button group; the buttons themselves come later from
// setItems.
RadioGroupItems makeGroup(QWidget* parent, const char* name, int x, int y, int w, int h) {
    RadioGroupItems g;
    g.box = make<TTntRadioGroup>(parent, name, x, y, w, h);
    g.group = new QButtonGroup(g.box);
    auto* layout = new QVBoxLayout(g.box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    return g;
}

// The unit combo's index is what is stored as the scale unit, so the order here fixes how each
// index is read.
const char* const kUnits[] = {"mm", "inch", "um", "mil"};

QPixmap linkPicture() {
    // A bracket 16 by 40 pixels high joins the two size boxes; it is shown while the ratio option
    // links them.
    QPixmap p(16, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::darkGray, 2));
    g.drawLine(2, 8, 10, 8);
    g.drawLine(10, 8, 10, 32);
    g.drawLine(2, 32, 10, 32);
    return p;
}

}  // namespace

// ---- radio groups ----

void RadioGroupItems::setItems(const QStringList& items) {
    // The button ids equal the item positions, so the choice checked before a language change is
    // checked again. A keep of -1, or one past the new count, leaves nothing checked.
    const int keep = itemIndex();
    for (QAbstractButton* b : group->buttons()) {
        group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        box->layout()->addWidget(b);
        group->addButton(b, i);
    }
    setItemIndex(keep);
}

int RadioGroupItems::itemIndex() const {
    // Returns -1 when nothing is checked, or when the group has not been made yet.
    return group ? group->checkedId() : -1;
}

void RadioGroupItems::setItemIndex(int index) {
    // An index with no button leaves the checks as they are.
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

// ---- construction ----

TSetRulerDlg::TSetRulerDlg(QWidget* parent, MeasureController& controller)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("SetRulerDlg"));
    setModal(true);
    setFixedSize(560, 470);

    WindowRulerFile_GB = make<TTntGroupBox>(this, "WindowRulerFile_GB", 8, 4, 544, 78);
    ScaleFile_CB = make<TTntComboBox>(WindowRulerFile_GB, "ScaleFile_CB", 10, 20, 330, 23);
    NewBtn = make<TTntButton>(WindowRulerFile_GB, "NewBtn", 350, 18, 90, 25);
    SaveBtn = make<TTntButton>(WindowRulerFile_GB, "SaveBtn", 445, 18, 90, 25);
    RenameBtn = make<TTntButton>(WindowRulerFile_GB, "RenameBtn", 350, 46, 90, 25);
    DeleteBtn = make<TTntButton>(WindowRulerFile_GB, "DeleteBtn", 445, 46, 90, 25);
    DefaultValue_CB = make<TTntCheckBox>(WindowRulerFile_GB, "DefaultValue_CB", 10, 48, 330, 21);

    ScaleUnit_CB = make<TTntComboBox>(this, "ScaleUnit_CB", 18, 92, 90, 23);
    for (const char* u : kUnits) ScaleUnit_CB->addItem(QString::fromLatin1(u));
    Horizontal_ST = make<TTntStaticText>(this, "Horizontal_ST", 120, 94, 80, 20);
    hCSpinEdit = makeSpin(this, "hCSpinEdit", 200, 92, 100);
    // The size texts stand right of the link picture that joins the two boxes.
    hSize_Label = make<TTntLabel>(this, "hSize_Label", 322, 94, 96, 20);
    Vertical_ST = make<TTntStaticText>(this, "Vertical_ST", 120, 122, 80, 20);
    vCSpinEdit = makeSpin(this, "vCSpinEdit", 200, 120, 100);
    vSize_Label = make<TTntLabel>(this, "vSize_Label", 322, 122, 96, 20);
    link = make<TImage>(this, "link", 302, 94, 16, 40);
    link->setPixmap(linkPicture());
    link->hide();
    RulerRatio_RG = makeGroup(this, "RulerRatio_RG", 420, 86, 132, 60);

    HorizontalPos_RG = makeGroup(this, "HorizontalPos_RG", 8, 152, 132, 100);
    VerticalPos_RG = makeGroup(this, "VerticalPos_RG", 146, 152, 132, 100);
    HorizontalOrigin_RG = makeGroup(this, "HorizontalOrigin_RG", 284, 152, 132, 100);
    VerticalOrigin_RG = makeGroup(this, "VerticalOrigin_RG", 420, 152, 132, 100);

    RulerColorBtn = make<TTntButton>(this, "RulerColorBtn", 8, 262, 120, 25);
    Edit_ShowColor = make<TTntEdit>(this, "Edit_ShowColor", 134, 263, 40, 23);
    Edit_ShowColor->setReadOnly(true);
    Edit_ShowColor->setFocusPolicy(Qt::NoFocus);
    SemiAutomaticBtn = make<TTntButton>(this, "SemiAutomaticBtn", 184, 262, 200, 25);
    DisplayMag_CB = make<TTntCheckBox>(this, "DisplayMag_CB", 392, 264, 160, 21);

    SettingMonitorDimension_GB =
        make<TTntGroupBox>(this, "SettingMonitorDimension_GB", 8, 294, 376, 100);
    AutoDetect_RB =
        make<TTntRadioButton>(SettingMonitorDimension_GB, "AutoDetect_RB", 10, 20, 150, 21);
    ManualAdjust_RB =
        make<TTntRadioButton>(SettingMonitorDimension_GB, "ManualAdjust_RB", 10, 46, 150, 21);
    // The two monitor options are not auto-exclusive, because the code sets both itself and may
    // disable and uncheck automatic detection. Each click handler has to keep them apart.
    AutoDetect_RB->setAutoExclusive(false);
    ManualAdjust_RB->setAutoExclusive(false);
    amdh_Label = make<TTntLabel>(SettingMonitorDimension_GB, "amdh_Label", 166, 20, 100, 21);
    mdh_CSE = makeSpin(SettingMonitorDimension_GB, "mdh_CSE", 166, 46, 90);
    Unit_CB = make<TTntComboBox>(SettingMonitorDimension_GB, "Unit_CB", 262, 46, 60, 23);
    Unit_CB->addItem(QStringLiteral("cm"));
    Unit_CB->addItem(QStringLiteral("inch"));
    mmdh_Label = make<TTntLabel>(SettingMonitorDimension_GB, "mmdh_Label", 166, 72, 150, 21);
    MagnificationDisplayMode_RG =
        makeGroup(this, "MagnificationDisplayMode_RG", 392, 294, 160, 100);

    OKBtn = make<TTntButton>(this, "OKBtn", 360, 432, 90, 27);
    CancelBtn = make<TTntButton>(this, "CancelBtn", 460, 432, 90, 27);
    OKBtn->setDefault(true);

    // activated fires only on a user pick and may load a record. currentIndexChanged also fires on
    // changes made by code and only updates which buttons may be used.
    connect(ScaleFile_CB, &QComboBox::activated, this, [this] { ScaleFile_CBChange(); });
    connect(ScaleFile_CB, &QComboBox::currentIndexChanged, this, [this] { followSelection(); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(RenameBtn, &QPushButton::clicked, this, [this] { RenameBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(DefaultValue_CB, &QCheckBox::clicked, this, [this] { DefaultValue_CBClick(); });
    connect(RulerColorBtn, &QPushButton::clicked, this, [this] { RulerColorBtnClick(); });
    connect(SemiAutomaticBtn, &QPushButton::clicked, this, [this] { SemiAutomaticBtnClick(); });
    connect(ScaleUnit_CB, &QComboBox::activated, this, [this] { ScaleUnit_CBChange(); });
    // Spin boxes set through setSpin raise updating_, so a value filled in by code is not taken as
    // an edit.
    connect(hCSpinEdit, &QSpinBox::valueChanged, this, [this] {
        if (!updating_) hCSpinEditChange();
    });
    connect(vCSpinEdit, &QSpinBox::valueChanged, this, [this] {
        if (!updating_) vCSpinEditChange();
    });
    connect(RulerRatio_RG.group, &QButtonGroup::idClicked, this, [this] { RulerRatio_RGClick(); });
    // These choices only change whether there is anything to save.
    for (RadioGroupItems* g : {&HorizontalPos_RG, &VerticalPos_RG, &HorizontalOrigin_RG,
                               &VerticalOrigin_RG, &MagnificationDisplayMode_RG})
        connect(g->group, &QButtonGroup::idClicked, this, [this] { ControlChanged(); });
    connect(DisplayMag_CB, &QCheckBox::clicked, this, [this] { ControlChanged(); });
    connect(AutoDetect_RB, &QRadioButton::clicked, this, [this] { AutoDetect_RBClick(); });
    connect(ManualAdjust_RB, &QRadioButton::clicked, this, [this] { ManualAdjust_RBClick(); });
    connect(Unit_CB, &QComboBox::activated, this, [this] { Unit_CBChange(); });
    connect(mdh_CSE, &QSpinBox::valueChanged, this, [this] {
        if (!updating_) mdh_CSEChange();
    });

    ravo::vcl::actOncePerPress(this);
    // FormCreate reads the scale file and loads the first record before the dialog is ever shown.
    FormCreate();
}

ravo::ruler::PresetWords TSetRulerDlg::presetWords() {
    return {RulerFileLang[1], RulerFileLang[2], RulerFileLang[3], RulerFileLang[5]};
}

// Several groups reuse the same texts, for example t[15] heads the first item of four groups.
// setItems keeps each group's checked position through the change.
void TSetRulerDlg::ApplyLanguage() {
    const auto& t = RulerScaleDialogData;
    setWindowTitle(t[0]);
    WindowRulerFile_GB->setTitle(t[1]);
    NewBtn->setText(t[2]);
    SaveBtn->setText(t[3]);
    DeleteBtn->setText(t[4]);
    RenameBtn->setText(t[5]);
    RulerColorBtn->setText(t[6]);
    SemiAutomaticBtn->setText(t[7]);
    Horizontal_ST->setText(t[8]);
    Vertical_ST->setText(t[9]);
    DefaultValue_CB->setText(t[21]);
    DisplayMag_CB->setText(t[23]);
    SettingMonitorDimension_GB->setTitle(t[24]);
    AutoDetect_RB->setText(t[25]);
    ManualAdjust_RB->setText(t[26]);
    RulerRatio_RG.box->setTitle(t[10]);
    RulerRatio_RG.setItems({t[15], t[22]});
    HorizontalPos_RG.box->setTitle(t[11]);
    HorizontalPos_RG.setItems({t[15], t[16], t[20], t[17]});
    VerticalPos_RG.box->setTitle(t[12]);
    VerticalPos_RG.setItems({t[15], t[18], t[20], t[19]});
    HorizontalOrigin_RG.box->setTitle(t[13]);
    HorizontalOrigin_RG.setItems({t[18], t[20], t[19]});
    VerticalOrigin_RG.box->setTitle(t[14]);
    VerticalOrigin_RG.setItems({t[16], t[20], t[17]});
    MagnificationDisplayMode_RG.box->setTitle(t[27]);
    MagnificationDisplayMode_RG.setItems({t[15], t[28], t[29], t[30]});
    OKBtn->setText(DialogButtonData[0]);
    CancelBtn->setText(DialogButtonData[1]);
}

void TSetRulerDlg::refillList(int select) {
    // The previous flag is put back rather than cleared, so a refill inside another guarded update
    // leaves that update guarded.
    const bool was = updating_;
    updating_ = true;
    ScaleFile_CB->clear();
    ScaleFile_CB->addItems(ScaleData_Memo.names());
    if (ScaleFile_CB->count() > 0)
        ScaleFile_CB->setCurrentIndex(std::clamp(select, 0, ScaleFile_CB->count() - 1));
    updating_ = was;
}

void TSetRulerDlg::FormCreate() {
    ApplyLanguage();
    RulerRatio_RG.setItemIndex(0);
    CurrentRulerScale.DisplayMagnification = true;
    ScaleFilePath = scaleFilePath(UserDataDir);
    DefScaleMarkerPath = defScaleMarkerPath(ravo::sys::programFolder());
    bool damaged = false;
    // Missing: the presets, saved (a failure told unless its folder was named at start).
    if (!readFileIntoMemo(&damaged) && !damaged) SaveScaleFile(UserDataProblem.isEmpty());
    CurrentRulerScale.RecordNumber = ScaleData_Memo.recordCount();
    refillList(0);
    ScaleRecordCommand(2);
    DeleteBtn->setEnabled(false);  // index 0 is a preset
    RenameBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    DefaultValue_CB->setChecked(false);
    defaultPresetsShown_ = false;
    defaultClearedByTest_ = false;
    // The first snapshot for Cancel, in case the dialog is cancelled before any showing has taken
    // one.
    shownScale_ = CurrentRulerScale;
}

void TSetRulerDlg::LoadScaleFile() {
    ScaleFilePath = scaleFilePath(UserDataDir);
    DefScaleMarkerPath = defScaleMarkerPath(ravo::sys::programFolder());
    const int keep = ScaleFile_CB->currentIndex();
    bool damaged = false;
    // The selection is kept across the re-read. A missing file is rewritten, while a damaged one
    // is left on disk and the list stays as it was.
    if (readFileIntoMemo(&damaged))
        refillList(keep);
    else if (!damaged)
        SaveScaleFile();
    ScaleRecordCommand(2);
}

void TSetRulerDlg::BuildPresetScales(bool rename) {
    // This branch rebuilds the preset records in memory only, from the scale in force and the
    // wide-video flag, and selects the first one.
    if (!rename) {
        ScaleData_Memo.buildPresets(CurrentRulerScale, presetWords(), Globals.WideVideo);
        refillList(0);
        return;
    }
    const int keep = ScaleFile_CB->currentIndex();
    // With the file missing or fewer records than presets, the presets are rebuilt and written
    // first, so the renaming below has records to name.
    if (!QFile::exists(ScaleFilePath) || ScaleData_Memo.recordCount() < kPresetCount) {
        BuildPresetScales(false);
        SaveScaleFile();
    }
    const PresetWords words = presetWords();
    // Only the presets take the new language's names; the user's records keep theirs.
    for (int i = 0; i < kPresetCount; ++i) ScaleData_Memo.setName(i, presetName(i, words));
    SaveScaleFile();
    refillList(keep);
    ScaleRecordCommand(2);
}

void TSetRulerDlg::SetLensPresetScale(bool keepSelection, int lensType, int width, int height,
                                      float distance) {
    if (ScaleData_Memo.recordCount() < kPresetCount) {
        BuildPresetScales(false);
    }
    // Records are kLinesPerRecord lines each, the name first. The lens preset takes the width and
    // height at offsets 3 and 4, the same values used below as the scale's millimetre sizes.
    const int first = kLensPresetIndex * kLinesPerRecord;
    ScaleData_Memo.lines[first] = lensPresetName(lensType, distance, presetWords());
    ScaleData_Memo.lines[first + 3] = QString::number(width);
    ScaleData_Memo.lines[first + 4] = QString::number(height);
    // The head rewrites the preset on its own, at every lens range: a failed write is told once,
    // then only logged until a write succeeds again.
    const bool written = SaveScaleFile(!lensSaveFailureTold_);
    // Remembers whether this failure was told, so the next failed write is only logged.
    lensSaveFailureTold_ = !written;
    const int select = keepSelection ? ScaleFile_CB->currentIndex() : kLensPresetIndex;
    refillList(select);
    // RecordNumber counts from 1, the list from 0.
    CurrentRulerScale.RecordNumber = ScaleFile_CB->currentIndex() + 1;
    if (!keepSelection) {
        CurrentRulerScale.ScaleName = ScaleData_Memo.recordName(kLensPresetIndex);
        CurrentRulerScale.StoredWidthMm = width;
        CurrentRulerScale.StoredHeightMm = height;
        // Kind 4 works out the other units from the millimetres; kind 3 then sets only the view
        // sizes for the scale's own unit.
        ConvertScaleUnits(RulerUnitMm, 4);
        ConvertScaleUnits(CurrentRulerScale.ScaleUnit, 3);
    }
}

// ---- records ----

void TSetRulerDlg::clearWorkingTexts() {
    hSize_Label->clear();
    vSize_Label->clear();
}

// Modes: 1 appends the scale in force as a new record, 2 loads the selected record, 3 takes the
// controls into the scale in force, 4 deletes the selected record, 5 replaces it with the scale in
// force, and 6 follows a change of unit.
void TSetRulerDlg::ScaleRecordCommand(int mode) {
    // Loading shows the record's size afresh; the other modes leave the shown texts alone.
    if (mode == 2) clearWorkingTexts();
    RulerScaleControl& s = CurrentRulerScale;
    const int index = ScaleFile_CB->currentIndex();
    switch (mode) {
        case 1:
            ScaleData_Memo.append(s);
            break;
        case 2:
            loadRecord();
            break;
        case 3:
            takeDialog();
            break;
        case 4: {
            if (index < 0) break;
            ScaleData_Memo.remove(index);
            // Selects the record before the deleted one; deleting row 0 selects the new first row.
            refillList(index - 1);
            const bool user = ScaleFile_CB->currentIndex() >= kPresetCount;
            DeleteBtn->setEnabled(user);
            RenameBtn->setEnabled(user);
            break;
        }
        case 5:
            ScaleData_Memo.replace(index, s);
            break;
        case 6: {
            // Checked before the new unit is written into the scale, so a unit other than the
            // stored one counts as a change.
            const bool changed = IsScaleChanged();
            s.ScaleUnit = static_cast<std::int16_t>(std::max(0, ScaleUnit_CB->currentIndex()));
            ConvertScaleUnits(s.ScaleUnit, 2);
            // The size texts tell what the boxes now hold.
            ShowScaleSizeLabel(s.ScaleUnit, 0,
                               static_cast<float>(hCSpinEdit->value() * storedStep(s.ScaleUnit)));
            ShowScaleSizeLabel(s.ScaleUnit, 1,
                               static_cast<float>(vCSpinEdit->value() * storedStep(s.ScaleUnit)));
            SaveBtn->setEnabled(changed);
            break;
        }
        default:
            break;
    }
    // The link picture is shown only for ratio item 1, the linked sizes.
    link->setVisible(RulerRatio_RG.itemIndex() == 1);
}

void TSetRulerDlg::loadRecord() {
    RulerScaleControl& s = CurrentRulerScale;
    // With no selection the first record is loaded.
    int index = std::max(0, ScaleFile_CB->currentIndex());
    bool restarted = false;
    for (int i = 0; i < kPresetCount && i < ScaleData_Memo.recordCount(); ++i) {
        if (!ScaleData_Memo.presetMarkLost(i)) continue;
        // After one reset the presets are not reset again, even if a mark is still lost, so the
        // loop cannot go on for ever.
        if (restarted) break;
        // A preset lost its mark: with the marker file the presets are put back, and the user's
        // own records after them stay; without it the record is used as it is. The file itself
        // is never deleted for it.
        if (!QFile::exists(DefScaleMarkerPath)) break;
        // A snapshot for a failed write, which puts the list back as it was.
        const Saved before = saved();
        ScaleData_Memo.resetPresets(presetWords(), Globals.WideVideo);
        refillList(0);
        if (!SaveScaleFile()) {
            restore(before);
            break;
        }
        restarted = true;
        // Goes back over every preset after a reset, since the reset may have changed any of them.
        i = -1;
    }
    // A reset can shorten the list; a selection past its end falls back to the first record.
    if (index >= ScaleData_Memo.recordCount()) index = 0;
    // A record that cannot be read leaves the scale in force and the controls unchanged.
    if (!readRecord(ScaleData_Memo.lines, index, s)) return;
    // Guards the controls filled in below from being taken as edits.
    updating_ = true;
    // The record holds the size as it was set in its own unit; the other units follow from it.
    ConvertScaleUnits(s.ScaleUnit, 4);
    ScaleUnit_CB->setCurrentIndex(s.ScaleUnit);
    ConvertScaleUnits(s.ScaleUnit, 0);
    HorizontalPos_RG.setItemIndex(s.HorizontalPos);
    VerticalPos_RG.setItemIndex(s.VerticalPos);
    HorizontalOrigin_RG.setItemIndex(s.HorizontalOrigin);
    VerticalOrigin_RG.setItemIndex(s.VerticalOrigin);
    updating_ = false;
    loading_ = true;  // the load itself is no edit that could end the Ruler Default view
    if (static_cast<std::int32_t>(ScaleColor_Dlg) != s.RulerColor) followChanged();
    loading_ = false;
    ScaleColor_Dlg = static_cast<ravo::Colour>(s.RulerColor);
    showColour();

    // Monitor.
    if (s.EdidWidthCm != 0.0f) {
        AutoDetect_RB->setEnabled(true);
        AutoDetect_RB->setChecked(true);
    } else {
        AutoDetect_RB->setEnabled(false);
        AutoDetect_RB->setChecked(false);
        s.MonitorSizeMode = 1;
    }
    // Saved copies equal to the working values mean IsScaleChanged sees no monitor edit right
    // after a load.
    s.SavedMonitorSizeMode = s.MonitorSizeMode;
    // A record without its own monitor width falls back to the detected one.
    if (s.SavedMonitorWidth == 0.0f) s.SavedMonitorWidth = s.EdidWidthCm;
    s.ManualMonitorWidth = s.SavedMonitorWidth;
    updating_ = true;
    DisplayMag_CB->setChecked(s.DisplayMagnification);
    MagnificationDisplayMode_RG.setItemIndex(s.MagnificationDisplayMode);
    updating_ = false;
    showMonitorWidth();
    AutoDetect_RB->setChecked(s.MonitorSizeMode == 0);
    ManualAdjust_RB->setChecked(s.MonitorSizeMode == 1);
    mdh_CSE->setEnabled(s.MonitorSizeMode == 1);
}

void TSetRulerDlg::takeDialog() {
    RulerScaleControl& s = CurrentRulerScale;
    // Records count from 1 in the scale and from 0 in the list. A group with nothing checked (-1)
    // stores 0.
    s.RecordNumber = ScaleFile_CB->currentIndex() + 1;
    s.ScaleUnit = static_cast<std::int16_t>(std::max(0, ScaleUnit_CB->currentIndex()));
    ConvertScaleUnits(s.ScaleUnit, 1);
    s.HorizontalPos = std::max(0, HorizontalPos_RG.itemIndex());
    s.VerticalPos = std::max(0, VerticalPos_RG.itemIndex());
    s.HorizontalOrigin = std::max(0, HorizontalOrigin_RG.itemIndex());
    s.VerticalOrigin = std::max(0, VerticalOrigin_RG.itemIndex());
    s.RulerColor = static_cast<std::int32_t>(ScaleColor_Dlg);
    // With neither monitor option checked, the mode stays as it was.
    if (AutoDetect_RB->isChecked()) s.MonitorSizeMode = 0;
    if (ManualAdjust_RB->isChecked()) s.MonitorSizeMode = 1;
    s.MonitorUnit = std::max(0, Unit_CB->currentIndex());
    s.SavedMonitorWidth = s.ManualMonitorWidth;
    s.SavedMonitorSizeMode = s.MonitorSizeMode;
    s.DisplayMagnification = DisplayMag_CB->isChecked();
    s.MagnificationDisplayMode = std::max(0, MagnificationDisplayMode_RG.itemIndex());
}

void TSetRulerDlg::ConvertScaleUnits(int unit, int kind) {
    RulerScaleControl& s = CurrentRulerScale;
    // Kind 1 takes the boxes into the unit's stored sizes; kind 2 puts the stored sizes into the
    // boxes. Both then work out the other units.
    if (kind == 1) {
        storedWidth(s, unit) = hCSpinEdit->value();
        storedHeight(s, unit) = vCSpinEdit->value();
    } else if (kind == 2) {
        setSpin(hCSpinEdit, storedWidth(s, unit));
        setSpin(vCSpinEdit, storedHeight(s, unit));
    }
    setViewFromStored(s, unit);
    // Kind 3 sets only the view sizes, from the unit's stored sizes.
    if (kind == 3) return;
    if (kind == 1 || kind == 2 || kind == 4) {
        recomputeUnitsFrom(s, unit);
        return;
    }
    // Kind 0 shows the record without converting anything: the boxes and the size labels come from
    // the unit's stored and view sizes.
    if (kind == 0) {
        setSpin(hCSpinEdit, storedWidth(s, unit));
        setSpin(vCSpinEdit, storedHeight(s, unit));
        ShowScaleSizeLabel(unit, 0, s.ViewWidth);
        ShowScaleSizeLabel(unit, 1, s.ViewHeight);
    }
}

void TSetRulerDlg::ShowScaleSizeLabel(int unit, int axis, float value) {
    QString text;
    // The decimals follow the unit: 4 for inches, none for um and mil, 2 for mm and any other
    // value. 12.5 in millimetres shows as 12.50 mm.
    switch (unit) {
        case RulerUnitInch:
            text = QString::asprintf("%0.4f", value) + QStringLiteral(" in.");
            break;
        case RulerUnitUm:
            text = QString::asprintf("%0.0f", value) + QStringLiteral(" um");
            break;
        case RulerUnitMil:
            text = QString::asprintf("%0.0f", value) + QStringLiteral(" mil");
            break;
        default:
            text = QString::asprintf("%0.2f", value) + QStringLiteral(" mm");
            break;
    }
    (axis == 0 ? hSize_Label : vSize_Label)->setText(text);
}

void TSetRulerDlg::setSpin(QSpinBox* box, int value) {
    const bool was = updating_;
    // The previous flag is put back, so setting a box inside a guarded update keeps that update
    // guarded.
    updating_ = true;
    box->setValue(value);
    updating_ = was;
}

void TSetRulerDlg::showColour() {
    const QColor c(ravo::colourRed(ScaleColor_Dlg), ravo::colourGreen(ScaleColor_Dlg),
                   ravo::colourBlue(ScaleColor_Dlg));
    // The swatch shows the dialog's colour as the background of a read-only edit.
    Edit_ShowColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

bool TSetRulerDlg::IsScaleChanged() {
    // While the Default box is checked nothing counts as changed. Outside a load, any edit
    // unchecks the box and notes that this code cleared it, so the click handler does not re-read
    // the file.
    if (DefaultValue_CB->isChecked()) {
        if (loading_) return false;
        // Any edit ends the preset view; the presets stay in the list until the file is read.
        defaultClearedByTest_ = true;
        DefaultValue_CB->setChecked(false);
        return false;
    }
    // While the presets are only being shown, Save has nothing to write.
    if (defaultPresetsShown_) return false;
    RulerScaleControl& s = CurrentRulerScale;
    const int unit = ScaleUnit_CB->currentIndex();
    if (unit != s.ScaleUnit) return true;
    // The boxes are compared with the stored sizes in the unit chosen in the combo.
    if (hCSpinEdit->value() != storedWidth(s, unit) || vCSpinEdit->value() != storedHeight(s, unit))
        return true;
    if (HorizontalPos_RG.itemIndex() != s.HorizontalPos ||
        VerticalPos_RG.itemIndex() != s.VerticalPos ||
        HorizontalOrigin_RG.itemIndex() != s.HorizontalOrigin ||
        VerticalOrigin_RG.itemIndex() != s.VerticalOrigin)
        return true;
    if (static_cast<std::int32_t>(ScaleColor_Dlg) != s.RulerColor) return true;
    if (DisplayMag_CB->isChecked() != s.DisplayMagnification) return true;
    if (Unit_CB->currentIndex() != s.MonitorUnit) return true;
    if (MagnificationDisplayMode_RG.itemIndex() != s.MagnificationDisplayMode) return true;
    // The monitor width and mode are compared with their saved copies, which a load or a save
    // makes equal.
    if (s.ManualMonitorWidth != s.SavedMonitorWidth) return true;
    return s.MonitorSizeMode != s.SavedMonitorSizeMode;
}

void TSetRulerDlg::followChanged() {
    SaveBtn->setEnabled(IsScaleChanged());
}

// ---- handlers ----

void TSetRulerDlg::ScaleFile_CBChange() {
    const int index = ScaleFile_CB->currentIndex();
    const bool user = index >= kPresetCount;
    DeleteBtn->setEnabled(user);
    RenameBtn->setEnabled(user);
    // A record is loaded only when the pick differs from the scale in force. With RecordNumber 3,
    // picking row 2 reloads nothing.
    if (index + 1 != CurrentRulerScale.RecordNumber) {
        ScaleRecordCommand(2);
        followChanged();
    }
}

void TSetRulerDlg::NewBtnClick() {
    RulerScaleControl& s = CurrentRulerScale;
    const int count = ScaleData_Memo.recordCount();
    s.RenameMode = false;
    // A cancelled name leaves the list, the scale and the controls untouched.
    if (!NewScaleNameDlg || !NewScaleNameDlg->askName()) return;
    const Saved before = saved();
    updating_ = true;
    setSpin(hCSpinEdit, 0);
    setSpin(vCSpinEdit, 0);
    ScaleUnit_CB->setCurrentIndex(0);
    HorizontalPos_RG.setItemIndex(2);
    VerticalPos_RG.setItemIndex(2);
    HorizontalOrigin_RG.setItemIndex(1);
    VerticalOrigin_RG.setItemIndex(1);
    AutoDetect_RB->setChecked(true);
    // The monitor box counts hundredths of a centimetre, so a detected 52.7 cm shows as 5270.
    setSpin(mdh_CSE, truncToInt(s.EdidWidthCm * 100.0));
    Unit_CB->setCurrentIndex(0);
    DisplayMag_CB->setChecked(true);
    updating_ = false;
    // All four units' stored sizes and every view and derived size start at zero.
    for (int u = 0; u < 4; ++u) storedWidth(s, u) = storedHeight(s, u) = 0;
    s.ViewWidth = s.ViewHeight = 0;
    s.WidthMm = s.HeightMm = s.WidthInch = s.HeightInch = 0;
    s.WidthUm = s.HeightUm = s.WidthMil = s.HeightMil = 0;
    hSize_Label->setText(QStringLiteral("0.00 mm"));
    vSize_Label->setText(QStringLiteral("0.00 mm"));

    s.ScaleName = NewScaleName;
    // The new record is appended after the count existing ones, so it becomes number count + 1 and
    // list row count.
    s.RecordNumber = count + 1;
    s.ScaleUnit = 0;
    s.HorizontalPos = 2;
    s.VerticalPos = 2;
    s.HorizontalOrigin = 1;
    s.VerticalOrigin = 1;
    s.RulerColor = static_cast<std::int32_t>(ScaleColor_Dlg);
    s.MonitorSizeMode = 0;
    // Without a detected width the new scale can only use a manually entered monitor size.
    if (s.EdidWidthCm == 0.0f) {
        s.MonitorSizeMode = 1;
        AutoDetect_RB->setEnabled(false);
        AutoDetect_RB->setChecked(false);
        ManualAdjust_RB->setChecked(true);
    }
    s.SavedMonitorSizeMode = s.MonitorSizeMode;
    s.ManualMonitorWidth = s.SavedMonitorWidth = s.EdidWidthCm;
    s.MonitorUnit = 0;
    s.DisplayMagnification = true;
    s.MagnificationDisplayMode = std::max(0, MagnificationDisplayMode_RG.itemIndex());
    UpdateMonitorDimension();
    mdh_CSE->setEnabled(s.MonitorSizeMode == 1);
    ScaleRecordCommand(1);
    refillList(count);
    if (!SaveScaleFile()) {
        // Only what the file holds stays listed.
        restore(before);
        showScale();
        return;
    }
    followChanged();
    DeleteBtn->setEnabled(true);
    RenameBtn->setEnabled(true);
}

void TSetRulerDlg::SaveBtnClick() {
    const Saved before = saved();
    // Takes the controls into the scale in force, then writes it over the selected record.
    ScaleRecordCommand(3);
    ScaleRecordCommand(5);
    // A failed write leaves the record as the file has it; the edits stay in the controls.
    if (!SaveScaleFile()) restore(before);
    followChanged();
}

void TSetRulerDlg::DeleteBtnClick() {
    const int index = ScaleFile_CB->currentIndex();
    // Presets sit in the first kPresetCount rows and cannot be deleted.
    if (index < kPresetCount) return;  // presets cannot be deleted
    ScaleFilePath = scaleFilePath(UserDataDir);
    const Saved before = saved();
    SaveBtn->setEnabled(false);
    ScaleRecordCommand(4);
    // Deleting selects the record before; loading it brings the scale in force and the controls to
    // that record.
    ScaleRecordCommand(2);
    if (!SaveScaleFile()) {
        restore(before);
        showScale();
        return;
    }
    // Cancel brings back the scale in force when the dialog was shown, as the file now holds
    // it: a record deleted before it moves it up one; deleted itself, the record the dialog
    // went to takes its place.
    const int inForce = shownScale_.RecordNumber - 1;
    if (index == inForce)
        shownScale_ = CurrentRulerScale;
    else if (index < inForce)
        --shownScale_.RecordNumber;
}

void TSetRulerDlg::RenameBtnClick() {
    const int index = ScaleFile_CB->currentIndex();
    if (index < kPresetCount) return;  // presets keep their names
    // Rename mode makes the name dialog start from the current name. The mode is cleared straight
    // after, so a later New starts from the default text.
    CurrentRulerScale.RenameMode = true;
    const bool named = NewScaleNameDlg && NewScaleNameDlg->askName();
    CurrentRulerScale.RenameMode = false;
    if (!named) return;
    const Saved before = saved();
    CurrentRulerScale.ScaleName = NewScaleName;
    // The name changes in the list and in the combo; a failed write puts both back.
    ScaleData_Memo.setName(index, NewScaleName);
    ScaleFile_CB->setItemText(index, NewScaleName);
    if (!SaveScaleFile()) {
        restore(before);
        return;
    }
    // The scale in force renamed: Cancel keeps the name the file now holds.
    if (index == shownScale_.RecordNumber - 1) shownScale_.ScaleName = NewScaleName;
}

void TSetRulerDlg::OKBtnClick() {
    // A write is needed when the file is missing, when there are unsaved edits, or when the
    // restored presets are being shown.
    if (!QFile::exists(ScaleFilePath) || SaveBtn->isEnabled() || DefaultValue_CB->isChecked()) {
        ScaleRecordCommand(3);
        ScaleRecordCommand(5);
        // A scale file that cannot be read or written (another user's, a full disk, a
        // read-only home) does not keep the user from measuring: the scale is used for this
        // session, the user is told it is not stored, and the dialog closes. The list keeps
        // the edit, so the dialog shows the scale in force when it is opened again.
        SaveScaleFile(true, notStoredText());
        followChanged();
    }
    DefaultValue_CB->setChecked(false);
    defaultPresetsShown_ = false;
    accept();
}

void TSetRulerDlg::CancelBtnClick() {
    DefaultValue_CB->setChecked(false);
    // The restored presets were only shown. A file that is readable and holds at least one record
    // replaces them; otherwise the list stays as it is.
    if (defaultPresetsShown_) {
        // The presets were only shown: the file's records come back.
        QStringList lines;
        if (readScaleFile(ScaleFilePath, lines) && lines.size() >= kLinesPerRecord)
            ScaleData_Memo.lines = lines;
        defaultPresetsShown_ = false;
    }
    // Everything in force before the dialog was shown comes back: the scale the view still
    // shows is the scale that measures, names saved pictures and is burnt into them.
    CurrentRulerScale = shownScale_;
    const auto own = recordLines(shownScale_);
    for (int i = 0; i < ScaleData_Memo.recordCount(); ++i) {
        bool same = true;
        for (int l = 0; l < kLinesPerRecord && same; ++l)
            same = l == 1 || ScaleData_Memo.lines.at(i * kLinesPerRecord + l) == own[l];
        if (same) {
            CurrentRulerScale.RecordNumber = i + 1;
            break;
        }
    }
    refillList(CurrentRulerScale.RecordNumber - 1);
    showScale();
    // Calls the base class, since this class's own reject would call CancelBtnClick again.
    QDialog::reject();
}

void TSetRulerDlg::reject() {
    // Escape and the close button go the same way as Cancel, so the scale in force is put back.
    CancelBtnClick();
}

void TSetRulerDlg::DefaultValue_CBClick() {
    if (DefaultValue_CB->isChecked()) {
        // Without the marker file nothing is reset, though the box stays checked.
        if (!QFile::exists(DefScaleMarkerPath)) return;
        // The built-in presets come back; the user's own records after them stay.
        ScaleData_Memo.resetPresets(presetWords(), Globals.WideVideo);
        refillList(0);
        defaultPresetsShown_ = true;
        ScaleRecordCommand(2);
        return;
    }
    // The box was cleared by an edit in IsScaleChanged, and the edit is kept: the file is not read
    // again.
    if (defaultClearedByTest_) {
        defaultClearedByTest_ = false;
        defaultPresetsShown_ = false;
        return;
    }
    defaultPresetsShown_ = false;
    // Unchecking by the user brings the file's records back and loads the first one.
    QStringList lines;
    if (readScaleFile(ScaleFilePath, lines) && lines.size() >= kLinesPerRecord)
        ScaleData_Memo.lines = lines;
    refillList(0);
    ScaleRecordCommand(2);
}

void TSetRulerDlg::RulerColorBtnClick() {
    // The near-white that stands for white is offered in the picker as pure white.
    const ravo::Colour shown = ScaleColor_Dlg == 0xFFFFFE ? 0xFFFFFFu : ScaleColor_Dlg;
    const QColor chosen = ravo::vcl::askColour(
        this, QColor(ravo::colourRed(shown), ravo::colourGreen(shown), ravo::colourBlue(shown)));
    // A cancelled picker returns an invalid colour and changes nothing.
    if (!chosen.isValid()) return;
    ravo::Colour c = ravo::makeColour(chosen.red(), chosen.green(), chosen.blue());
    // Pure white is the overlay's transparent key; the ruler takes the near-white.
    if (c == 0xFFFFFF) c = 0xFFFFFE;
    ScaleColor_Dlg = c;
    showColour();
    followChanged();
}

void TSetRulerDlg::ScaleUnit_CBChange() {
    const int unit = std::max(0, ScaleUnit_CB->currentIndex());
    // The boxes show the new unit's stored sizes as they are; nothing is converted until the scale
    // is taken.
    setSpin(hCSpinEdit, storedWidth(CurrentRulerScale, unit));
    setSpin(vCSpinEdit, storedHeight(CurrentRulerScale, unit));
    ShowScaleSizeLabel(unit, 0, static_cast<float>(hCSpinEdit->value() * storedStep(unit)));
    ShowScaleSizeLabel(unit, 1, static_cast<float>(vCSpinEdit->value() * storedStep(unit)));
    followChanged();
}

namespace {

// The box's value kept within 0 .. the unit's limit.
int clampBox(QSpinBox* box, int unit) {
    // For example, the -1 the box allows becomes 0.
    return std::clamp(box->value(), 0, sizeLimit(unit));
}

}  // namespace

void TSetRulerDlg::hCSpinEditChange() {
    const int unit = std::max(0, ScaleUnit_CB->currentIndex());
    const int v = clampBox(hCSpinEdit, unit);
    if (v != hCSpinEdit->value()) setSpin(hCSpinEdit, v);
    ShowScaleSizeLabel(unit, 0, static_cast<float>(v * storedStep(unit)));
    // Linked sizes: the vertical box follows as horizontal times 0.5625 for wide video, otherwise
    // 0.75, truncated, so 1600 gives 900 for wide video. ratioEcho_ keeps the vertical handler
    // from writing back to this box.
    if (!ratioEcho_ && RulerRatio_RG.itemIndex() == 1) {
        ratioEcho_ = true;
        vCSpinEdit->setValue(truncToInt(v * (Globals.WideVideo ? 0.5625 : 0.75)));
        ratioEcho_ = false;
    }
    followChanged();
}

void TSetRulerDlg::vCSpinEditChange() {
    const int unit = std::max(0, ScaleUnit_CB->currentIndex());
    const int v = clampBox(vCSpinEdit, unit);
    if (v != vCSpinEdit->value()) setSpin(vCSpinEdit, v);
    ShowScaleSizeLabel(unit, 1, static_cast<float>(v * storedStep(unit)));
    if (!ratioEcho_ && RulerRatio_RG.itemIndex() == 1) {
        ratioEcho_ = true;
        // The inverse of the factors in hCSpinEditChange, a little above the exact value so
        // truncation does not lose 1. For example 900 times 1.7777778 gives 1600.0002, which
        // truncates to 1600.
        const float f = Globals.WideVideo ? 1.7777778f : 1.3333334f;
        hCSpinEdit->setValue(truncToInt(static_cast<float>(v) * f));
        ratioEcho_ = false;
    }
    followChanged();
}

void TSetRulerDlg::RulerRatio_RGClick() {
    // Running the horizontal handler makes the vertical box follow at once when the link is
    // chosen.
    hCSpinEditChange();
    link->setVisible(RulerRatio_RG.itemIndex() == 1);
}

void TSetRulerDlg::ControlChanged() {
    if (!updating_) followChanged();
}

void TSetRulerDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A show made by the program prepares the dialog and allows one activation for this showing. A
    // spontaneous show, from the window system, only activates if that has not happened yet.
    if (!e->spontaneous()) {
        FormShow();
        activated_ = false;
    }
    if (!activated_) {
        activated_ = true;
        TntFormActivate();
    }
}

void TSetRulerDlg::FormShow() {
    controller_.RulerScaleDlg_InfoSet();
    CalibrationReconnect = false;
    // The snapshot Cancel brings back, taken each time the dialog is shown.
    shownScale_ = CurrentRulerScale;
    showScale();
}

void TSetRulerDlg::followSelection() {
    const bool user = ScaleFile_CB->currentIndex() >= kPresetCount;
    DeleteBtn->setEnabled(user);
    RenameBtn->setEnabled(user);
}

void TSetRulerDlg::showScale() {
    // With no record selected there is nothing to show.
    if (ScaleFile_CB->currentIndex() < 0) return;
    RulerScaleControl& s = CurrentRulerScale;
    updating_ = true;
    ScaleFile_CB->setCurrentIndex(std::clamp(s.RecordNumber - 1, 0, ScaleFile_CB->count() - 1));
    ScaleUnit_CB->setCurrentIndex(s.ScaleUnit);
    ConvertScaleUnits(s.ScaleUnit, 0);
    HorizontalPos_RG.setItemIndex(s.HorizontalPos);
    VerticalPos_RG.setItemIndex(s.VerticalPos);
    HorizontalOrigin_RG.setItemIndex(s.HorizontalOrigin);
    VerticalOrigin_RG.setItemIndex(s.VerticalOrigin);
    ScaleColor_Dlg = static_cast<ravo::Colour>(s.RulerColor);
    showColour();
    // Unsaved monitor edits are dropped: the working values go back to the saved copies.
    s.MonitorSizeMode = s.SavedMonitorSizeMode;
    s.ManualMonitorWidth = s.SavedMonitorWidth;
    DisplayMag_CB->setChecked(s.DisplayMagnification);
    MagnificationDisplayMode_RG.setItemIndex(s.MagnificationDisplayMode);
    updating_ = false;
    showMonitorWidth();
    AutoDetect_RB->setChecked(s.MonitorSizeMode == 0);
    ManualAdjust_RB->setChecked(s.MonitorSizeMode == 1);
    mdh_CSE->setEnabled(s.MonitorSizeMode == 1);
    const bool user = ScaleFile_CB->currentIndex() >= kPresetCount;
    DeleteBtn->setEnabled(user);
    RenameBtn->setEnabled(user);
    // The controls now match the scale in force, so there is nothing to save.
    SaveBtn->setEnabled(false);
}
