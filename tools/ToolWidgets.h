// Small building blocks shared by the four tool windows: the labelled edit, radio
// groups with an item index, the caption loader that reads component captions from
// the language file, and the texts of the tools' shared language record.
#pragma once

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <functional>

class QThread;

#include "platform/vcl/Components.h"

// Edit with a caption label above it; the label moves and hides with the edit.
class TTntLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTntLabeledEdit(QWidget* parent = nullptr);
    QLabel* EditLabel = nullptr;
    // Places the edit at (x, y) with the label right above it, as wide as the edit or
    // labelWidth when that is given (a short edit under a longer caption).
    void place(int x, int y, int w, int h = 22, int labelWidth = 0);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};

namespace ravo::tools::ui {

// A radio group's items: buttons stacked in the group box, one button group.
struct RadioItems {
    TTntRadioGroup* box = nullptr;
    QButtonGroup* group = nullptr;
    int itemIndex() const;
    void setItemIndex(int index);                // without running the click handler
    void setItems(const QStringList& captions);  // keeps the index
};
RadioItems makeRadioGroup(QWidget* parent, const char* name, const QString& caption,
                          const QStringList& items, QRect geometry, bool horizontal = false);

// A ToolCommonLang text by key ("TCOM_SS"...); the English word while no language
// file was read.
QString toolText(const char* key);
// The shared tool text of a counted word (files, hours...) for a count of `count`: the
// singular ("<key>_One" in the language file) for one, the plural of `key` otherwise.
QString countedToolText(const char* key, qint64 count);
// MessgeBoxData text by key, for the tools' message boxes; a key outside the record is
// read from the language file in use.
QString toolMessage(const char* key);
// The percentage a conversion shows after done of total steps, rounded up (100 when
// there is no step to make); the status label and the progress bar both show it.
int progressPercent(qint64 done, qint64 total);

// Shows the error box with "PleaseInputNumber_MsgBox" or "PleaseInputFolderName_MsgBox".
void showToolError(const char* key);

// A typed folder name must name one folder right under the tool's default folder: no
// separator, no "..", not "." (such a name could reach any folder of the disk).
bool isPlainFolderName(const QString& name);
// Key in mode: the typed folder name under base, checked when the user leaves the field
// (leaving) or presses Start. A refused name is explained and false returned; an
// existing folder other than the tool's own prefix folder is announced and used. Start
// does not tell again what leaving the field has just told (toldName remembers it).
bool checkTypedFolderName(const QString& name, const QString& base, const QString& prefix,
                          bool leaving, QString& toldName);

// Puts "<name>->Caption" of the language in use on each named component of window:
// buttons, check boxes, radio groups, labelled edits and tab sheets. A key the file
// lacks leaves the component's text as it is.
void loadCaptionsFromLanguageFile(QWidget* window);

// Refills a unit box with texts, keeping its selected index.
void refillCombo(QComboBox* box, const QStringList& items);

// Long work of a tool (finishing a video, flushing a folder of pictures to the disk) runs
// on a thread of its own so the window stays responsive; done then runs on the UI thread,
// unless context is gone by then. The thread deletes itself after done; a context that
// goes away first waits for it (waitForJob).
QThread* runOffUiThread(QObject* context, std::function<void()> work, std::function<void()> done);
// Waits for a job that runOffUiThread started and has not delivered yet, and deletes it.
void waitForJob(QThread*& job);

// Folder helpers of the tools (UTF-8 std::string <-> QString paths).
bool folderExists(const QString& path);
bool makeFolder(const QString& path);
// Opens a folder in the desktop's file manager; without one, a message says where the
// folder is.
void openFolder(const QString& path);

}  // namespace ravo::tools::ui
