#include "measure/MeasInfoForm.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/LangRecords.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "measure/MeasureController.h"
#include "platform/profile/ProfileFile.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "platform/system/DeleteWithProgress.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Shell.h"
#include "platform/system/WorkWithProgress.h"
#include "platform/vcl/FitTexts.h"
#include "platform/vcl/HeldKeys.h"
#include "stills/StillsDialogs.h"

using ravo::measure::MeasTable;
using ravo::vcl::make;

TMeasInfoForm* MeasInfoForm = nullptr;

namespace {

const char* const kExtensions[3] = {".txt", ".xls", ".xlsx"};
const int kColumnWidths[5] = {29, 167, 162, 103, 25};

QString tableBase(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > 0 ? path.left(path.size() - (name.size() - dot)) : path;
}

// Opens a file with the program the desktop associates with it; false when none took it.
bool openExternally(const QString& path) {
    return ravo::sys::openInShell(path);
}

}  // namespace

TMeasInfoForm::TMeasInfoForm(QWidget* parent, MeasureController& controller)
    : QDialog(parent),
      controller_(controller),
      fileJob_(new ravo::sys::Job(this)),
      loadJob_(new ravo::sys::Job(this)) {
    setObjectName(QStringLiteral("MeasInfoForm"));
    ravo::vcl::actOncePerPress(this);
    setWindowTitle(QStringLiteral("Measurement Info"));
    buildComponents();
    TntFormCreate();
    attachToMainView();
}

TMeasInfoForm::~TMeasInfoForm() {
    // The main window's controller may be gone already; the view's layers are watched.
    if (attached_ && attached_->tableSink == this) attached_->tableSink = nullptr;
    // The grid outlives the table it shows (the dialog's base deletes its children later).
    if (MI_MeasTable) MI_MeasTable->setTable(nullptr);
}

void TMeasInfoForm::attachToMainView() {
    attached_ = controller_.MainMeasure;
    if (attached_) attached_->tableSink = this;
}

void TMeasInfoForm::buildComponents() {
    resize(560, 470);
    auto* top = new QVBoxLayout(this);

    MI_MeasTable = make<TTntStringGrid>(this, "MI_MeasTable");
    MI_MeasTable->setTable(&table_);
    MI_MeasTable->verticalHeader()->hide();
    MI_MeasTable->verticalHeader()->setDefaultSectionSize(18);
    MI_MeasTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < 5; ++i) MI_MeasTable->setColumnWidth(i, kColumnWidths[i]);
    MI_MeasTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    MI_MeasTable->setSelectionMode(QAbstractItemView::SingleSelection);
    MI_MeasTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MI_MeasTable->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(MI_MeasTable, 3);

    PM_MeasureTable = new QMenu(this);
    MI_MT_DeleteItem = make<TTntMenuItem>(this, "MI_MT_DeleteItem");
    MI_MT_DeleteItem->setText(QStringLiteral("Delete"));
    PM_MeasureTable->addAction(MI_MT_DeleteItem);
    connect(MI_MeasTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        MI_MeasTableMouseDown(p);
        PM_MeasureTable->exec(MI_MeasTable->viewport()->mapToGlobal(p));
    });
    connect(MI_MT_DeleteItem, &QAction::triggered, this, [this] { MI_MT_DeleteItemClick(); });

    auto* middle = new QHBoxLayout;
    FunctionOption_GB = make<TTntGroupBox>(this, "FunctionOption_GB");
    FunctionOption_GB->setTitle(QStringLiteral("Function Option"));
    auto* options = new QVBoxLayout(FunctionOption_GB);
    MI_WithInfoSelect = make<TTntCheckBox>(FunctionOption_GB, "MI_WithInfoSelect");
    MI_WithInfoSelect->setText(QStringLiteral("Saving measure info"));
    MI_ExtraInfoSelect = make<TTntCheckBox>(FunctionOption_GB, "MI_ExtraInfoSelect");
    MI_ExtraInfoSelect->setText(QStringLiteral("Extra info"));
    MI_StayOnTopSelect = make<TTntCheckBox>(FunctionOption_GB, "MI_StayOnTopSelect");
    MI_StayOnTopSelect->setText(QStringLiteral("Dialog stay on top"));
    for (QWidget* w :
         {static_cast<QWidget*>(MI_WithInfoSelect), static_cast<QWidget*>(MI_ExtraInfoSelect),
          static_cast<QWidget*>(MI_StayOnTopSelect)})
        options->addWidget(w);
    middle->addWidget(FunctionOption_GB);

    MI_OutputFormat = make<TTntRadioGroup>(this, "MI_OutputFormat");
    MI_OutputFormat->setTitle(QStringLiteral("Output Format"));
    auto* formats = new QVBoxLayout(MI_OutputFormat);
    for (int i = 0; i < 3; ++i) {
        MI_OutputFormatItems[i] = new TTntRadioButton(MI_OutputFormat);
        MI_OutputFormatItems[i]->setText(QString::fromLatin1(kExtensions[i]));
        formats->addWidget(MI_OutputFormatItems[i]);
        connect(MI_OutputFormatItems[i], &QRadioButton::clicked, this,
                [this] { MI_OutputFormatClick(); });
    }
    MI_OutputFormatItems[0]->setChecked(true);
    middle->addWidget(MI_OutputFormat);

    auto* buttons = new QVBoxLayout;
    MI_Refresh = make<TTntBitBtn>(this, "MI_Refresh");
    MI_Refresh->setText(QStringLiteral("Refresh"));
    MI_Close = make<TTntBitBtn>(this, "MI_Close");
    MI_Close->setText(QStringLiteral("Close"));
    buttons->addWidget(MI_Refresh);
    buttons->addWidget(MI_Close);
    buttons->addStretch();
    middle->addLayout(buttons);
    top->addLayout(middle);

    MI_FileListTable = make<TTntListView>(this, "MI_FileListTable");
    MI_FileListTable->setRootIsDecorated(false);
    MI_FileListTable->setColumnCount(2);
    MI_FileListTable->setHeaderLabels({QStringLiteral("Files"), QStringLiteral("Path")});
    MI_FileListTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MI_FileListTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    MI_FileListTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MI_FileListTable->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(MI_FileListTable, 2);

    PM_MeasureFileList = new QMenu(this);
    MI_FL_LoadItem = make<TTntMenuItem>(this, "MI_FL_LoadItem");
    MI_FL_LoadItem->setText(QStringLiteral("Load"));
    MI_FL_OpenItem = make<TTntMenuItem>(this, "MI_FL_OpenItem");
    MI_FL_OpenItem->setText(QStringLiteral("Open"));
    MI_FL_DeleteItem = make<TTntMenuItem>(this, "MI_FL_DeleteItem");
    MI_FL_DeleteItem->setText(QStringLiteral("Delete"));
    MI_FL_DeleteAllItem = make<TTntMenuItem>(this, "MI_FL_DeleteAllItem");
    MI_FL_DeleteAllItem->setText(QStringLiteral("Delete All"));
    for (QAction* a : {MI_FL_LoadItem, MI_FL_OpenItem, MI_FL_DeleteItem, MI_FL_DeleteAllItem})
        PM_MeasureFileList->addAction(a);
    connect(MI_FileListTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PM_MeasureFileList->exec(MI_FileListTable->viewport()->mapToGlobal(p));
    });
    connect(MI_FileListTable, &QTreeWidget::itemDoubleClicked, this,
            [this] { MI_FileListTableDblClick(); });
    connect(MI_FL_LoadItem, &QAction::triggered, this, [this] { MI_FL_LoadItemClick(); });
    connect(MI_FL_OpenItem, &QAction::triggered, this, [this] { MI_FL_OpenItemClick(); });
    connect(MI_FL_DeleteItem, &QAction::triggered, this, [this] { MI_FL_DeleteItemClick(); });
    connect(MI_FL_DeleteAllItem, &QAction::triggered, this, [this] { MI_FL_DeleteAllItemClick(); });

    connect(MI_WithInfoSelect, &QCheckBox::clicked, this, [this] { MI_WithInfoSelectClick(); });
    connect(MI_ExtraInfoSelect, &QCheckBox::clicked, this, [this] { MI_ExtraInfoSelectClick(); });
    connect(MI_StayOnTopSelect, &QCheckBox::clicked, this, [this] { MI_StayOnTopSelectClick(); });
    connect(MI_Refresh, &QPushButton::clicked, this, [this] { MI_RefreshClick(); });
    connect(MI_Close, &QPushButton::clicked, this, [this] { MI_CloseClick(); });
}

// ---- Creation, showing, options ------------------------------------------------------

void TMeasInfoForm::TntFormCreate() {
    LastFileOp = 0;
    FileListFolder.clear();
    CheckSpreadsheetApp();
    LoadOptions();
    ApplyHeaderTexts();
    showTable();
}

void TMeasInfoForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) TntFormShow();
}

void TMeasInfoForm::TntFormShow() {
    attachToMainView();
    controller_.MeasureInfoDlg_InfoSet();
    RefreshFileList(FileListFolder);
}

void TMeasInfoForm::CheckSpreadsheetApp() {
    // The spreadsheet files are written by the program itself, so they are always offered.
    SpreadsheetAvailable = true;
    MI_OutputFormat->setEnabled(true);
}

void TMeasInfoForm::LoadOptions() {
    loadingOptions_ = true;
    MI_WithInfoSelect->setChecked(DefData.MI_ImaWithInfo);
    MI_WithInfoSelectClick();
    MI_ExtraInfoSelect->setChecked(DefData.MI_ExtraInfo);
    MI_ExtraInfoSelectClick();
    MI_StayOnTopSelect->setChecked(DefData.MI_OnTop);
    MI_StayOnTopSelectClick();
    const int format =
        DefData.MI_OutputFmt >= 0 && DefData.MI_OutputFmt <= 2 ? DefData.MI_OutputFmt : 0;
    MI_OutputFormatItems[format]->setChecked(true);
    LastOutputFormat = short(format);
    MI_OutputFormatClick();
    loadingOptions_ = false;
}

void TMeasInfoForm::StoreOptions() {
    ravo::settings::SettingsOwner::setMI_ImaWithInfo(MI_WithInfoSelect->isChecked());
    ravo::settings::SettingsOwner::setMI_ExtraInfo(MI_ExtraInfoSelect->isChecked());
    ravo::settings::SettingsOwner::setMI_OnTop(MI_StayOnTopSelect->isChecked());
    ravo::settings::SettingsOwner::setMI_OutputFmt(std::int16_t(outputFormat()));
}

int TMeasInfoForm::outputFormat() const {
    for (int i = 0; i < 3; ++i)
        if (MI_OutputFormatItems[i]->isChecked()) return i;
    return 0;
}

void TMeasInfoForm::setOutputFormat(int format) {
    if (format < 0 || format > 2) return;
    MI_OutputFormatItems[format]->setChecked(true);
    MI_OutputFormatClick();
}

void TMeasInfoForm::MI_WithInfoSelectClick() {
    ravo::settings::SettingsOwner::setMI_ImaWithInfo(MI_WithInfoSelect->isChecked());
}

void TMeasInfoForm::MI_StayOnTopSelectClick() {
    ravo::settings::SettingsOwner::setMI_OnTop(MI_StayOnTopSelect->isChecked());
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, MI_StayOnTopSelect->isChecked());
    if (visible) show();  // changing the flags hides a shown window
}

void TMeasInfoForm::MI_ExtraInfoSelectClick() {
    table_.setDecimals(ravo::measure::sharedRecords().MeasureInfo.Precision);
    table_.setExtraInfo(MI_ExtraInfoSelect->isChecked());
    showTable();
    ravo::settings::SettingsOwner::setMI_ExtraInfo(table_.extraInfo());
}

void TMeasInfoForm::MI_OutputFormatClick() {
    int format = outputFormat();
    if (format != 0 && !SpreadsheetAvailable) {
        format = 0;
        MI_OutputFormatItems[0]->setChecked(true);
    }
    if (format != LastOutputFormat) {
        LastOutputFormat = short(format);
        FillFileList(FileListFolder);
    }
    ravo::settings::SettingsOwner::setMI_OutputFmt(LastOutputFormat);
}

void TMeasInfoForm::MI_RefreshClick() {
    RefreshFileList(FileListFolder);
}

void TMeasInfoForm::MI_CloseClick() {
    StoreOptions();
    hide();
}

void TMeasInfoForm::ApplyHeaderTexts() {
    QStringList header;
    for (int i = 0; i < 5; ++i) header << MeasurmentInfoLang[i];
    table_.setHeader(header);
    table_.setSummaryTitles(MeasurmentInfoLang[5], MeasurmentInfoLang[6], MeasurmentInfoLang[7]);
    MI_FileListTable->setHeaderLabels({MeasurmentInfoLang[8], MeasurmentInfoLang[9]});
    const int half = (MI_FileListTable->width() - 4) / 2;
    MI_FileListTable->setColumnWidth(0, half);
    MI_FileListTable->setColumnWidth(1, half);
    showTable();
}

// ---- The grid ----------------------------------------------------------------------------

void TMeasInfoForm::showTable() {
    const int rows = table_.rowCount() - MeasTable::FixedRows;
    MI_MeasTable->showTable();
    // The narrow tag and unit columns widen to their texts (never narrower than set). Only
    // the texts at least as long as the longest seen so far are measured: a table of tens of
    // thousands of short tags costs a few measurements, not one per row.
    const QFontMetrics metrics = MI_MeasTable->fontMetrics();
    for (int c : {0, table_.colCount() - 1}) {
        int need = 0;
        qsizetype longest = 0;
        for (int r = 0; r < table_.rowCount(); ++r) {
            const QString text = table_.cell(c, r);
            if (text.size() < longest) continue;
            longest = text.size();
            need = std::max(need, metrics.horizontalAdvance(text));
        }
        if (MI_MeasTable->columnWidth(c) < need + 10) MI_MeasTable->setColumnWidth(c, need + 10);
    }
    const int selected = table_.selectedRow() - MeasTable::FixedRows;
    if (selected >= 0 && selected < rows) MI_MeasTable->selectRow(selected);
    syncExtraInfoBox();
}

void TMeasInfoForm::syncExtraInfoBox() {
    const QSignalBlocker block(MI_ExtraInfoSelect);
    MI_ExtraInfoSelect->setChecked(table_.extraInfo());
    MI_ExtraInfoSelect->setEnabled(table_.extraInfoEnabled());
}

void TMeasInfoForm::NewRow() {
    table_.NewRow();
    showTable();
}

void TMeasInfoForm::SetCell(int column, const QString& text) {
    table_.SetCell(column, text);
    showTable();
}

void TMeasInfoForm::UpdateSummary() {
    table_.setDecimals(ravo::measure::sharedRecords().MeasureInfo.Precision);
    table_.UpdateSummary();
    showTable();
    ravo::settings::SettingsOwner::setMI_ExtraInfo(table_.extraInfo());
}

void TMeasInfoForm::ClearTable() {
    const bool large = table_.rowCount() > 1000;
    table_.ClearTable();
    showTable();
    // The memory of a large table goes back to the system, not only to the allocator.
    if (large) controller_.seams().window.trimProcessMemory();
}

void TMeasInfoForm::SetCurrentRow(int row) {
    table_.SetCurrentRow(row);
}

void TMeasInfoForm::DeleteRow(int row) {
    table_.DeleteRow(row);
    showTable();
}

void TMeasInfoForm::tableRowAdded(const MeasureRowTexts& row) {
    if (table_.cell(0, 0).isEmpty()) ApplyHeaderTexts();
    table_.setDecimals(ravo::measure::sharedRecords().MeasureInfo.Precision);
    table_.addMeasurement(row);
    showTable();
    ravo::settings::SettingsOwner::setMI_ExtraInfo(table_.extraInfo());
}

void TMeasInfoForm::tableCleared() {
    ClearTable();
}

void TMeasInfoForm::tableWriteRowReset() {
    SetCurrentRow(0);
}

void TMeasInfoForm::viewPressed() {
    ClearAfterFileOperation();
}

void TMeasInfoForm::MI_MeasTableMouseDown(const QPoint& pos) {
    const int viewRow = MI_MeasTable->rowAt(pos.y());
    if (viewRow >= 0) {
        MI_MeasTable->selectRow(viewRow);
        table_.selectRow(viewRow + MeasTable::FixedRows);
    }
    const int row = viewRow >= 0 ? viewRow + MeasTable::FixedRows : 0;
    MI_MT_DeleteItem->setEnabled(
        table_.rowDeletable(row, ravo::measure::sharedRecords().DrawOverlapMode));
}

void TMeasInfoForm::MI_MT_DeleteItemClick() {
    const int current = MI_MeasTable->currentRow();
    const int row = current >= 0 ? current + MeasTable::FixedRows : table_.selectedRow();
    if (!table_.rowDeletable(row, ravo::measure::sharedRecords().DrawOverlapMode)) return;
    table_.setDecimals(ravo::measure::sharedRecords().MeasureInfo.Precision);
    // The walk to the figure's first row is logged before the rows go.
    const QString tag = table_.cell(0, row);
    int first = row;
    while (first - 1 >= MeasTable::FixedRows && row - first < MeasTable::MaxFigureRows &&
           table_.cell(0, first - 1) == tag)
        --first;
    appendLog(QStringLiteral("r=") + QString::number(first));
    table_.deleteFigureRows(row);
    showTable();
}

// ---- Files -----------------------------------------------------------------------------

void TMeasInfoForm::appendLog(const QString& line) {
    controller_.seams().window.appendLog(line);
}

void TMeasInfoForm::reportFailure(const QString& text) {
    TMessageBoxDlg::ShowMessageDlg(text, windowTitle(), MsgBoxOK, MsgIconError);
}

QString TMeasInfoForm::FindMeasureFile(const QString& picturePath) {
    const QString base = tableBase(picturePath);
    for (const char* ext : kExtensions) {
        const QString path = base + QLatin1String(ext);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QString TMeasInfoForm::FindPairedImage(const QString& tablePath) {
    const QString base = tableBase(tablePath);
    for (const char* ext : {".bmp", ".jpg"})
        if (QFileInfo(base + QLatin1String(ext)).isFile()) return base + QLatin1String(ext);
    return {};
}

bool TMeasInfoForm::MayReplaceMeasureFile(const QString& base) {
    replacedOtherTables_.clear();
    replacedOtherBase_.clear();
    if (!MI_WithInfoSelect->isChecked()) return true;
    const QString path = MeasureFilePath(base);
    // Tables of that name in the other formats: left beside the new picture they would be
    // taken for its table (the first one found is the one opened with it).
    QStringList others;
    for (const char* ext : kExtensions) {
        const QString other = base + QLatin1String(ext);
        if (other != path && QFileInfo(other).isFile()) others << other;
    }
    // A table of that name is the user's file (a picture's own name was confirmed in the save
    // dialog, not the table's): it is replaced only when the user says so.
    const bool same = QFileInfo::exists(path);
    if (!same && others.isEmpty()) return true;
    QString question;
    QStringList named;
    if (others.isEmpty()) {
        question = ravo::lang::languageText(
            "MeasTableExists_MsgBox",
            "A measurement table of this name exists already:\\n%1\\nReplace it?");
        named << path;
    } else {
        question = ravo::lang::languageText(
            "MeasTablesExist_MsgBox",
            "Measurement tables of this name exist already:\\n%1\\nThe new table replaces "
            "them; a table of another format goes to the trash. Replace them?");
        if (same) named << path;
        named << others;
    }
    question.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    for (QString& n : named) n = QDir::toNativeSeparators(n);
    const bool agreed =
        TMessageBoxDlg::ShowMessageDlg(question.arg(named.join(QLatin1Char('\n'))), windowTitle(),
                                       MsgBoxOKCancel, MsgIconQuestion) == 1;
    if (agreed) {
        replacedOtherTables_ = others;
        replacedOtherBase_ = base;
    }
    return agreed;
}

bool TMeasInfoForm::SaveMeasureFile(const QString& base, QString* error) {
    if (!MI_WithInfoSelect->isChecked()) return true;
    for (int c = 0; c < 5; ++c)
        if (table_.cell(c, 0).isEmpty()) {
            controller_.MeasureInfoDlg_InfoSet();
            ApplyHeaderTexts();
            break;
        }
    LastFileOp = 1;
    const QString path = MeasureFilePath(base);
    const QStringList others = base == replacedOtherBase_ ? replacedOtherTables_ : QStringList();
    replacedOtherTables_.clear();
    replacedOtherBase_.clear();
    if (!(outputFormat() == 0 ? TextFileIO(path, 1, error) : SpreadsheetIO(path, 1, error)))
        return false;
    // The new pair is whole: the tables of another format the user agreed to replace go to
    // the trash (never deleted for good; one that cannot go stays where it is).
    for (const QString& other : others) {
        const ravo::sys::DeleteResult gone = ravo::sys::deleteFile(other, true);
        if (!gone.ok)
            ravo::log::append("Table of another format kept: " + other.toStdString() + ": " +
                              gone.error.toStdString());
    }
    if (!others.isEmpty()) FillFileList(QFileInfo(path).absolutePath());
    return true;
}

QString TMeasInfoForm::MeasureFilePath(const QString& base) const {
    switch (outputFormat()) {
        case 1:
            return base + QStringLiteral(".xls");
        case 2:
            return base + QStringLiteral(".xlsx");
        default:
            return base + QStringLiteral(".txt");
    }
}

// The message for a table file beyond what the window loads; it names the file.
static QString tableTooLargeText(const QString& path) {
    return ravo::lang::languageText("TableTooLarge_MsgBox",
                                    "The table is too large for the measurement window and "
                                    "was not loaded.") +
           QStringLiteral("\n") + path;
}

bool TMeasInfoForm::TextFileIO(const QString& path, int mode, QString* error) {
    QString why;
    if (mode == 1) {
        const QByteArray bytes =
            ravo::measure::measTableText(controller_.seams().window.fontCharset(),
                                         MI_MeasTable->font().family(), table_.cells());
        const ravo::files::WriteResult written = ravo::files::replaceFile(path, bytes);
        if (!written) {
            why = path + QStringLiteral("\n") + written.error;
        } else {
            FillFileList(QFileInfo(path).absolutePath());
            return true;
        }
    } else if (mode == 2) {
        return applyTableRead(path, readTableFile(path, true), error);
    }
    if (error) *error = why;
    return false;
}

bool TMeasInfoForm::SpreadsheetIO(const QString& path, int mode, QString* error) {
    controller_.seams().window.clearLog();
    QString why;
    if (mode == 1) {
        // Cells (1, 1) and (2, 1) carry the font; the grid starts at the third row.
        ravo::sheet::Grid cells;
        cells.push_back({QString::number(controller_.seams().window.fontCharset())});
        cells.push_back({MI_MeasTable->font().family()});
        for (auto& row : table_.cells()) cells.push_back(row);
        const auto format = path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                                ? ravo::sheet::Format::Xlsx
                                : ravo::sheet::Format::Xls;
        appendLog(QStringLiteral("Add Workbook"));
        if (ravo::sheet::writeSpreadsheet(path, format, cells, &why)) {
            FillFileList(QFileInfo(path).absolutePath());
            return true;
        }
        why = path + QStringLiteral("\n") + why;
    } else if (mode == 2) {
        return applyTableRead(path, readTableFile(path, false), error);
    }
    if (error) *error = why;
    return false;
}

// Reads and splits a table file (text, or a spreadsheet by its content). Touches nothing
// of the window, so it runs as the load's job off the UI thread.
TMeasInfoForm::TableRead TMeasInfoForm::readTableFile(const QString& path, bool text,
                                                      const std::function<bool()>& stopped) {
    TableRead r;
    if (stopped && stopped()) return r;
    if (text) {
        std::vector<std::uint8_t> bytes;
        std::string readError;
        // Refused before a byte is read when too large; a pipe is refused without a wait.
        if (!ravo::files::readWholeFile(QFile::encodeName(path).toStdString(), bytes,
                                        std::size_t(ravo::measure::kMaxTableFileBytes), &readError,
                                        &r.tooLarge)) {
            if (!r.tooLarge)
                r.why = path + QStringLiteral("\n") + QString::fromStdString(readError);
        } else if (!(stopped && stopped())) {
            r.text = ravo::measure::parseMeasTableText(
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                &r.why, &r.tooLarge, stopped);
        }
    } else {
        // The two font rows come before the table's own rows.
        const ravo::sheet::ReadLimits limits{ravo::measure::kMaxLoadCells + 2,
                                             ravo::measure::kMaxLoadColumns,
                                             ravo::measure::kMaxTableFileBytes};
        ravo::sheet::ReadFailure failure = ravo::sheet::ReadFailure::None;
        r.sheet = ravo::sheet::readSpreadsheet(path, &r.why, limits, &failure);
        r.tooLarge = failure == ravo::sheet::ReadFailure::TooLarge;
        if (stopped && stopped()) r.sheet.reset();
    }
    if (r.tooLarge) r.why = tableTooLargeText(path);
    return r;
}

// Puts a table read from `path` in the grid (figures cleared only now, so a damaged file
// costs nothing), then shows its picture. False, with why in error, when nothing was read.
bool TMeasInfoForm::applyTableRead(const QString& path, TableRead read, QString* error,
                                   bool pictureAsked) {
    if (read.text) {
        clearFiguresBeforeLoad();
        useTableFontFamily(read.text->fontName);
        // The hidden log keeps only its last lines: those of a large table go in at once.
        const qsizetype from =
            std::max<qsizetype>(0, read.text->logLines.size() - ravo::log::kListLines);
        if (from < read.text->logLines.size())
            appendLog(read.text->logLines.mid(from).join(QLatin1Char('\n')));
        showLoadedCells(std::move(read.text->cells), path, pictureAsked);
        return true;
    }
    if (read.sheet) {
        auto& cells = *read.sheet;
        clearFiguresBeforeLoad();
        std::vector<std::vector<QString>> grid;
        if (cells.size() > 1) useTableFontFamily(cells[1].empty() ? QString() : cells[1][0]);
        grid.reserve(cells.size());
        for (std::size_t r = 2; r < cells.size(); ++r) grid.push_back(std::move(cells[r]));
        table_.ClearTable();
        showLoadedCells(std::move(grid), path, pictureAsked);
        return true;
    }
    if (error) *error = read.why;
    return false;
}

// The grid's font takes the family a loaded table file names, if it names one.
void TMeasInfoForm::restoreTable(const ravo::measure::MeasTable& kept) {
    table_ = kept;
    showTable();
}

void TMeasInfoForm::useTableFontFamily(const QString& family) {
    QFont f = MI_MeasTable->font();
    if (!family.isEmpty()) f.setFamily(family);
    MI_MeasTable->setFont(f);
}

// The cells of a loaded table file in the grid, then the file's picture.
void TMeasInfoForm::showLoadedCells(std::vector<std::vector<QString>> cells, const QString& path,
                                    bool pictureAsked) {
    table_.setDecimals(ravo::measure::sharedRecords().MeasureInfo.Precision);
    table_.loadCells(std::move(cells));
    showTable();
    ravo::settings::SettingsOwner::setMI_ExtraInfo(table_.extraInfo());
    OpenPairedImage(path, pictureAsked);
}

void TMeasInfoForm::clearFiguresBeforeLoad() {
    if (!table_.cell(0, 1).isEmpty()) controller_.DrawRulerTB_ClearFrameClick();
}

void TMeasInfoForm::OpenPairedImage(const QString& tablePath, bool asked) {
    const QString base = tableBase(tablePath);
    const bool jpg = QFileInfo(base + QStringLiteral(".jpg")).isFile();
    if (!jpg && !QFileInfo(base + QStringLiteral(".bmp")).isFile()) return;
    // The table's picture replaces the still: an unsaved one is offered for saving first.
    MeasureStillSeams& still = controller_.seams().still;
    if (!asked && !still.mayReplaceStill()) return;
    const bool opened = jpg ? still.openJpgFile(base + QStringLiteral(".jpg"))
                            : still.openBmpFile(base + QStringLiteral(".bmp"));
    // The picture of the table is shown in the image viewer window as well.
    if (opened) still.showTempImageInViewer();
}

bool TMeasInfoForm::ShowPairedImageExternally(const QString& tablePath) {
    const QString base = tableBase(tablePath);
    for (const char* ext : {".jpg", ".bmp"})
        if (QFileInfo(base + QLatin1String(ext)).isFile())
            return openExternally(base + QLatin1String(ext));
    return true;
}

void TMeasInfoForm::RefreshFileList(const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        FillFileList(folder);
    else
        FillFileList(controller_.seams().lists.currentListPath());
}

void TMeasInfoForm::FillFileList(const QString& folder) {
    FileListFolder = folder;
    const QString ext = QString::fromLatin1(kExtensions[LastOutputFormat]);
    MI_FileListTable->clear();
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        const QString name = f.fileName();
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        if (dot < 0 || name.mid(dot) != ext) continue;  // exact, case-sensitive extension
        auto* item = new QTreeWidgetItem(MI_FileListTable);
        item->setText(0, name);
        item->setText(1, dir.absolutePath() + QLatin1Char('/') + name);
    }
}

QString TMeasInfoForm::selectedFilePath() const {
    const QTreeWidgetItem* item = MI_FileListTable->currentItem();
    if (!item || !item->isSelected()) {
        const auto selected = MI_FileListTable->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    return item ? item->text(1) : QString();
}

void TMeasInfoForm::LoadMeasureFile(const QString& path) {
    // The table's picture is to replace the still: the still's question comes before the
    // table is read, so Esc there leaves the still and the figures as they both are.
    const bool withPicture = !FindPairedImage(path).isEmpty();
    if (withPicture && !controller_.seams().still.mayReplaceStill()) return;
    LastFileOp = 2;
    const bool text = outputFormat() == 0;
    // A spreadsheet's run starts with an empty log, as its writing does.
    if (!text) controller_.seams().window.clearLog();
    // A table of tens of thousands of rows takes a while to read and split: that is this
    // window's job, off the UI thread, which keeps the windows answering; the grid is
    // filled once it has ended. The figures are removed only once the file has been read,
    // so a damaged file costs nothing.
    auto read = std::make_shared<TableRead>();
    loadJob_->start(
        QFileInfo(path).fileName(),
        [read, path, text](ravo::sys::WorkProgress& progress) {
            // A quit stops the read at its next safe point.
            *read = readTableFile(path, text, [&progress] { return progress.cancelled(); });
        },
        [this, read, path, withPicture](ravo::sys::JobEnd how) {
            if (how == ravo::sys::JobEnd::Cancelled) return;  // the program is ending
            if (how == ravo::sys::JobEnd::Failed) {
                reportFailure(
                    ravo::lang::text("TableReadFailed_MsgBox", QDir::toNativeSeparators(path)));
                return;
            }
            QString error;
            if (!applyTableRead(path, std::move(*read), &error, withPicture))
                reportFailure(
                    ravo::lang::text("TableReadFailed_MsgBox", QDir::toNativeSeparators(path)) +
                    QStringLiteral("\n") + error);
        });
}

void TMeasInfoForm::OpenMeasureFile(const QString& path) {
    LastFileOp = 3;
    // A spreadsheet's run starts with an empty log, as its reading and writing do.
    if (outputFormat() != 0) controller_.seams().window.clearLog();
    // What no program took is told, with where it is, so the user can open it another way.
    QStringList notOpened;
    if (!openExternally(path)) notOpened << QDir::toNativeSeparators(path);
    if (!ShowPairedImageExternally(path)) {
        const QString base = tableBase(path);
        const bool jpg = QFileInfo(base + QStringLiteral(".jpg")).isFile();
        notOpened << QDir::toNativeSeparators(
            base + (jpg ? QStringLiteral(".jpg") : QStringLiteral(".bmp")));
    }
    if (notOpened.isEmpty()) return;
    appendLog(QStringLiteral("Open File Error: ") + notOpened.join(QStringLiteral(", ")));
    TMessageBoxDlg::ShowMessageDlg(
        ravo::lang::languageText("OpenTableFailed_MsgBox",
                                 "No program opened the file. It is in:") +
            QStringLiteral("\n") + notOpened.join(QStringLiteral("\n")),
        windowTitle(), MsgBoxOK, MsgIconInformation);
}

void TMeasInfoForm::MI_FL_LoadItemClick() {
    const QString path = selectedFilePath();
    if (!path.isEmpty()) LoadMeasureFile(path);
}

void TMeasInfoForm::MI_FileListTableDblClick() {
    MI_FL_LoadItemClick();
}

void TMeasInfoForm::MI_FL_OpenItemClick() {
    const QString path = selectedFilePath();
    if (!path.isEmpty()) OpenMeasureFile(path);
}

void TMeasInfoForm::MI_FL_DeleteItemClick() {
    const QString path = selectedFilePath();
    if (path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(path).isFile()) {
        FillFileList(folder);
        return;
    }
    // The table and the picture beside it go to the trash. A file that cannot be moved
    // stays where it is and the user is told, as the picture lists tell it; the picture is
    // kept with a table that stays.
    QStringList files{path};
    const QString picture = FindPairedImage(path);
    if (!picture.isEmpty()) files << picture;
    ravo::stills::ui::moveFilesToTrash(
        *fileJob_, files,
        [this, folder, files](const std::vector<ravo::stills::ui::TrashOutcome>& outcomes) {
            FillFileList(folder);
            // The still and the picture lists let go of a picture that went with its table.
            QStringList pictures;
            if (outcomes.size() > 1 && outcomes[1] != ravo::stills::ui::TrashOutcome::Failed)
                pictures << files[1];
            controller_.seams().lists.picturesDeleted(pictures);
        });
}

void TMeasInfoForm::MI_FL_DeleteAllItemClick() {
    QStringList tables;
    for (int i = 0; i < MI_FileListTable->topLevelItemCount(); ++i) {
        const QString path = MI_FileListTable->topLevelItem(i)->text(1);
        if (!path.isEmpty()) tables << path;
    }
    const QString folder = tables.isEmpty() ? QString() : QFileInfo(tables.last()).absolutePath();
    // A folder of many tables takes seconds: they go to the trash as this window's job, each
    // with the picture beside it, while a progress window shows which is going. A table
    // gone since the listing is skipped. One failure stops the run: the user hears of it
    // once, and what is left stays listed.
    ravo::sys::deleteAllWithProgress(
        *fileJob_, MI_FL_DeleteAllItem->text(),
        [tables] {
            QStringList files;
            for (const QString& table : tables) {
                if (!QFileInfo(table).isFile()) continue;
                files << table;
                const QString picture = FindPairedImage(table);
                if (!picture.isEmpty()) files << picture;
            }
            return files;
        },
        {}, true,
        [this, folder](const ravo::sys::DeleteAllResult& run) {
            if (!run.failure.isEmpty()) {
                ravo::log::append("Delete File Error: " + run.failure.toStdString());
                ravo::stills::ui::showError("DeleteFileFailed_MsgBox", run.failure);
            }
            MI_FileListTable->clear();
            RefreshFileList(folder);
            QStringList pictures;
            for (const QString& file : run.deleted)
                if (file.endsWith(QLatin1String(".bmp")) || file.endsWith(QLatin1String(".jpg")))
                    pictures << file;
            controller_.seams().lists.picturesDeleted(pictures);
        });
}

void TMeasInfoForm::ClearAfterFileOperation() {
    if (LastFileOp == 0) return;
    LastFileOp = 0;
    if (!table_.cell(0, 1).isEmpty()) controller_.DrawRulerTB_ClearFrameClick();
}

// ---- Texts of the language in use -------------------------------------------------------

void TMeasInfoForm::ApplyLanguageTexts() {
    TMeasInfoForm* f = this;
    QFont font = f->font();
    const QString section = QString::fromStdString(CommonData.CurrentLanguage);
    const ravo::lang::LanguageFile lang(section);
    auto read = [&](const QString& key) { return lang.text(key); };
    f->setWindowTitle(QString());
    const QString caption = read(QStringLiteral("MeasInfoForm->Caption"));
    f->setWindowTitle(caption.isEmpty() ? QStringLiteral("Measurement Info") : caption);
    // Components by exact class name: buttons, boxes and groups, and the menu items.
    for (QObject* c : f->findChildren<QObject*>()) {
        const QByteArray cls = c->metaObject()->className();
        const QString key = c->objectName() + QStringLiteral("->Caption");
        if (c->objectName().isEmpty()) continue;
        if (cls == "TTntBitBtn" || cls == "TTntCheckBox") {
            static_cast<QAbstractButton*>(c)->setText(read(key));
        } else if (cls == "TTntGroupBox" || cls == "TTntRadioGroup") {
            const QString text = read(key);
            if (!text.isEmpty()) static_cast<QGroupBox*>(c)->setTitle(text);
        } else if (cls == "TTntMenuItem") {
            static_cast<QAction*>(c)->setText(read(key));
        }
    }
    f->ApplyHeaderTexts();
    for (int i = 0; i < 3; ++i)
        f->MI_OutputFormatItems[i]->setText(QString::fromLatin1(kExtensions[i]));
    ravo::vcl::fitTexts(this);
}
