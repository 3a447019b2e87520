// Window TMeasInfoForm (object MeasInfoForm), created once at start and living until the
// program ends; closing it only hides it.
//
// Shows the measurement table (MeasTable) of the main camera view's figures: the view's
// measuring layers hand it every finished row. It writes the table beside a picture saved
// with its figures (text, .xls or .xlsx), lists the table files of a folder and loads,
// opens or deletes them together with their pictures.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <optional>

#include "measure/CameraMeasure.h"
#include "measure/MeasTableGrid.h"
#include "measure/core/MeasTable.h"
#include "platform/spreadsheet/Spreadsheet.h"
#include "platform/vcl/Components.h"

class MeasureController;
namespace ravo::sys {
class Job;
}
class QMenu;

// Report-style list view.
class TTntListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTntListView(QWidget* parent = nullptr) : QTreeWidget(parent) {}
};

class TMeasInfoForm : public QDialog, public MeasureTableSink {
    Q_OBJECT
public:
    TMeasInfoForm(QWidget* parent, MeasureController& controller);
    ~TMeasInfoForm() override;

    // ---- the table, called by the measuring engine ----
    void NewRow();
    void SetCell(int column, const QString& text);
    void UpdateSummary();
    void ClearTable();
    void SetCurrentRow(int row);
    void DeleteRow(int row);
    ravo::measure::MeasTable& table() { return table_; }
    // The table as it was kept earlier, shown again.
    void restoreTable(const ravo::measure::MeasTable& kept);

    // ---- files, called by the still code and the video window ----
    // Asked before a picture saved with its figures is written (base: the picture's path
    // without extension): true when no table will be written, none of that name is there,
    // or the user agreed to replace it (the save then goes on with both files). A table of
    // that name in another format is named too: it would describe the old picture beside
    // the new one, so once the pair is written it goes to the trash.
    bool MayReplaceMeasureFile(const QString& base);
    // Writes the table beside a picture saved with its figures, when "Saving measure info"
    // is ticked; a table there was agreed to by MayReplaceMeasureFile before the picture
    // was written. False with *error set when the write failed (nothing that was there is
    // lost).
    bool SaveMeasureFile(const QString& base, QString* error = nullptr);
    // The table file the output format in use writes beside `base`.
    QString MeasureFilePath(const QString& base) const;
    // The first existing table beside the picture (.txt, .xls, .xlsx), else empty.
    static QString FindMeasureFile(const QString& picturePath);
    void RefreshFileList(const QString& folder);
    void FillFileList(const QString& folder);
    void ClearAfterFileOperation();
    // The texts of the language in use, the window fitted to them.
    void ApplyLanguageTexts();
    void LoadMeasureFile(const QString& path);
    void OpenMeasureFile(const QString& path);
    static QString FindPairedImage(const QString& tablePath);
    // asked: the still's question was answered already (before the table was read).
    void OpenPairedImage(const QString& tablePath, bool asked = false);
    // Opens the table's picture (.jpg, else .bmp) with its program; false when one is there
    // and no program took it.
    bool ShowPairedImageExternally(const QString& tablePath);
    // Text table: mode 1 write, 2 load (OpenMeasureFile opens one with the associated
    // program).
    bool TextFileIO(const QString& path, int mode, QString* error = nullptr);
    // Spreadsheet table (.xls or .xlsx by the output format): the same modes.
    bool SpreadsheetIO(const QString& path, int mode, QString* error = nullptr);
    void CheckSpreadsheetApp();
    void LoadOptions();
    void StoreOptions();
    // Header cells and summary titles from the language records.
    void ApplyHeaderTexts();

    // ---- event handlers ----
    void TntFormCreate();
    void TntFormShow();
    void MI_MeasTableMouseDown(const QPoint& pos);
    void MI_MT_DeleteItemClick();
    void MI_WithInfoSelectClick();
    void MI_ExtraInfoSelectClick();
    void MI_StayOnTopSelectClick();
    void MI_OutputFormatClick();
    void MI_RefreshClick();
    void MI_CloseClick();
    void MI_FL_LoadItemClick();
    void MI_FL_OpenItemClick();
    void MI_FL_DeleteItemClick();
    void MI_FL_DeleteAllItemClick();
    void MI_FileListTableDblClick();

    // Output format 0 ".txt", 1 ".xls", 2 ".xlsx".
    int outputFormat() const;
    void setOutputFormat(int format);  // as a click on the item

    // ---- MeasureTableSink ----
    void tableRowAdded(const MeasureRowTexts& row) override;
    void tableCleared() override;
    void tableWriteRowReset() override;
    void viewPressed() override;

    // Components.
    TTntStringGrid* MI_MeasTable = nullptr;
    QMenu* PM_MeasureTable = nullptr;
    TTntMenuItem* MI_MT_DeleteItem = nullptr;
    TTntGroupBox* FunctionOption_GB = nullptr;
    TTntCheckBox* MI_WithInfoSelect = nullptr;
    TTntCheckBox* MI_ExtraInfoSelect = nullptr;
    TTntCheckBox* MI_StayOnTopSelect = nullptr;
    TTntRadioGroup* MI_OutputFormat = nullptr;
    TTntRadioButton* MI_OutputFormatItems[3] = {};
    TTntListView* MI_FileListTable = nullptr;
    QMenu* PM_MeasureFileList = nullptr;
    TTntMenuItem *MI_FL_LoadItem = nullptr, *MI_FL_OpenItem = nullptr, *MI_FL_DeleteItem = nullptr,
                 *MI_FL_DeleteAllItem = nullptr;
    TTntBitBtn* MI_Refresh = nullptr;
    TTntBitBtn* MI_Close = nullptr;

    // Window fields.
    short LastOutputFormat = 0;
    QString FileListFolder;
    std::uint8_t LastFileOp = 0;
    bool SpreadsheetAvailable = false;

protected:
    void showEvent(QShowEvent* e) override;

private:
    MeasureController& controller_;
    void buildComponents();
    void attachToMainView();
    void showTable();         // the grid from the model
    void syncExtraInfoBox();  // the "Extra info" box from the model
    void appendLog(const QString& line);
    void clearFiguresBeforeLoad();
    void useTableFontFamily(const QString& family);
    void showLoadedCells(std::vector<std::vector<QString>> cells, const QString& path,
                         bool pictureAsked);
    // A table file read and split, not yet in the grid.
    struct TableRead {
        std::optional<ravo::measure::LoadedMeasTable> text;
        std::optional<ravo::sheet::Grid> sheet;
        QString why;
        bool tooLarge = false;
    };
    // stopped (optional) is asked at safe points; true leaves the read empty.
    static TableRead readTableFile(const QString& path, bool text,
                                   const std::function<bool()>& stopped = {});
    bool applyTableRead(const QString& path, TableRead read, QString* error,
                        bool pictureAsked = false);
    void reportFailure(const QString& text);
    QString selectedFilePath() const;

    ravo::measure::MeasTable table_;
    // Tables of another format beside the picture that the user agreed to replace, and the
    // picture's path without extension they belong to.
    QStringList replacedOtherTables_;
    QString replacedOtherBase_;
    QPointer<TCameraMeasure> attached_;  // the main view's layers this window listens to
    bool loadingOptions_ = false;
    // Deleting the listed tables (Delete All, a copy into another file system's trash)
    // runs as this job, off the UI thread; it goes with the window.
    ravo::sys::Job* fileJob_ = nullptr;
    // Reading a table file into the grid runs as this job.
    ravo::sys::Job* loadJob_ = nullptr;
};

extern TMeasInfoForm* MeasInfoForm;
