/*
 * Implements the shared helpers of the tool windows: an edit that carries its own caption label,
 * radio groups whose button ids are their item indexes, text lookups, folder helpers and thread
 * helpers. Text lookups find a key's slot in the ToolCommonLang or MessgeBoxData record through
 * langRecordKeys() and use that slot's loaded text. An empty or out-of-range slot falls through to
 * an English word or to the language file. runOffUiThread starts a job whose finished handler
 * deletes it; waitForJob is how an owner that cannot wait for that handler takes the job over.
 */
#include "tools/ToolWidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Shell.h"
#include "stills/StillsSettings.h"

// The label is a sibling under the same parent, not a child of the edit, so it can sit above the
// edit's rectangle. Its visibility is therefore carried over by hand in showEvent and hideEvent.
TTntLabeledEdit::TTntLabeledEdit(QWidget* parent) : QLineEdit(parent) {
    EditLabel = new QLabel(parent);
}

void TTntLabeledEdit::place(int x, int y, int w, int h, int labelWidth) {
    setGeometry(x, y, w, h);
    // The label sits 17 pixels above the edit and is 16 high. For example, place(10, 40, 120) puts
    // the edit at y 40..62 (default height 22) and a 120-wide label at y 23..39.
    EditLabel->setGeometry(x, y - 17, labelWidth > 0 ? labelWidth : w, 16);
}

void TTntLabeledEdit::showEvent(QShowEvent* e) {
    // Qt only hides and shows a widget's children with it, and the label is a sibling, so it is
    // switched here.
    EditLabel->show();
    QLineEdit::showEvent(e);
}

void TTntLabeledEdit::hideEvent(QHideEvent* e) {
    EditLabel->hide();
    QLineEdit::hideEvent(e);
}

namespace ravo::tools::ui {

namespace {

// English words of the shared tool texts, shown while no language file was read.
const char* englishToolText(const char* key) {
    // An unknown key gives an empty text, which callers such as labelFrom take as "keep the
    // caption as it is".
    static const std::pair<const char*, const char*> words[] = {
        {"TCOM_SS", "sec."},
        {"TCOM_MM", "min."},
        {"TCOM_HH", "hour"},
        {"TCOM_Frame", "frame"},
        {"TCOM_Files", "Files"},
        {"TCOM_Ready", "Ready"},
        {"TCOM_Processing", "Processing"},
        {"TCOM_Finished", "Finished"},
        {"TCOM_Enable", "Enable"},
        {"TCOM_Disable", "Disable"},
        {"TCOM_Close", "Close"},
    };
    for (const auto& [k, v] : words)
        if (std::strcmp(k, key) == 0) return v;
    return "";
}
}  // namespace

int RadioItems::itemIndex() const {
    // checkedId() is -1 when no button is checked, so "none" and "no group" read the same.
    return group ? group->checkedId() : -1;
}

void RadioItems::setItemIndex(int index) {
    if (!group) return;
    if (QAbstractButton* b = group->button(index)) {
        // Blocking the group's signals keeps click and toggle handlers from running on a
        // programmatic choice. An index with no button changes nothing.
        const QSignalBlocker block(group);
        b->setChecked(true);
    }
}

void RadioItems::setItems(const QStringList& captions) {
    // Captions are matched to button ids by position. Captions past the last button are dropped,
    // and buttons past the last caption keep their text; the checked button stays checked.
    for (int i = 0; i < captions.size(); ++i)
        if (QAbstractButton* b = group->button(i)) b->setText(captions[i]);
}

RadioItems makeRadioGroup(QWidget* parent, const char* name, const QString& caption,
                          const QStringList& items, QRect geometry, bool horizontal) {
    RadioItems r;
    r.box = ravo::vcl::make<TTntRadioGroup>(parent, name);
    r.box->setTitle(caption);
    r.box->setGeometry(geometry);
    // The button group is parented to the box, so it is deleted with it.
    r.group = new QButtonGroup(r.box);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(r.box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(r.box));
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], r.box);
        layout->addWidget(b);
        // The id is the item's position, which itemIndex, setItemIndex and setItems all rely on.
        r.group->addButton(b, i);
    }
    return r;
}

QString toolText(const char* key) {
    const QString slotKey = QString::fromLatin1(key);
    for (const auto& rec : ravo::lang::langRecordKeys()) {
        if (std::strcmp(rec.record, "ToolCommonLang") != 0) continue;
        for (const auto& [k, slot] : rec.keys)
            if (slotKey == QLatin1String(k)) {
                // The range check keeps a key-table slot beyond the loaded texts from being
                // indexed. An empty slot, as before any language file was read, falls through to
                // the English word.
                if (slot >= 0 && slot < int(ToolCommonLang.size()) &&
                    !ToolCommonLang[slot].isEmpty())
                    return ToolCommonLang[slot];
            }
    }
    return QString::fromLatin1(englishToolText(key));
}

QString countedToolText(const char* key, qint64 count) {
    // Words with a singular of their own; the abbreviated units ("sec.", "min.") have none.
    static const std::pair<const char*, const char*> singular[] = {{"TCOM_Files", "file"},
                                                                   {"TCOM_HH", "hour"}};
    // Only a count of exactly 1 with a listed key takes the singular. For example,
    // countedToolText("TCOM_Files", 1) reads "TCOM_Files_One" with "file" as fallback, while a
    // count of 0 or 3 gives toolText("TCOM_Files"), "Files" in English.
    if (count == 1)
        for (const auto& [k, english] : singular)
            if (std::strcmp(k, key) == 0)
                return ravo::lang::languageText((QByteArray(key) + "_One").constData(), english);
    return toolText(key);
}

QString toolMessage(const char* key) {
    const QString k = QString::fromLatin1(key);
    for (const auto& rec : ravo::lang::langRecordKeys()) {
        // This is the same slot lookup as toolText, but on the message-box record, and without an
        // English table.
        if (std::strcmp(rec.record, "MessgeBoxData") != 0) continue;
        for (const auto& [name, slot] : rec.keys)
            if (k == QLatin1String(name) && slot >= 0 && slot < int(MessgeBoxData.size()) &&
                !MessgeBoxData[slot].isEmpty())
                return MessgeBoxData[slot];
    }
    // A message outside the record comes from the language file in use; without a
    // language file the key tells the messages apart.
    return ravo::lang::languageText(key, key);
}

int progressPercent(qint64 done, qint64 total) {
    // No steps counts as complete, which also keeps the division below from dividing by zero.
    if (total <= 0) return 100;
    // Rounding up means 1 of 3 shows 34 (33.3 rounded up), 2 of 3 shows 67, and only 3 of 3
    // reaches 100.
    return static_cast<int>(std::ceil(double(done) / double(total) * 100.0));
}

void showToolError(const char* key) {
    TMessageBoxDlg::ShowMessageDlg(toolMessage(key), toolMessage("ErrorTitle_MsgBox"), MsgBoxOK,
                                   MsgIconError);
}

bool isPlainFolderName(const QString& name) {
    const QString trimmed = name.trimmed();
    // Emptiness and "." are judged on the trimmed name, separators and ".." on the name as typed.
    // So " . " is refused, and so is "a..b", since any ".." substring is refused.
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String(".."));
}

bool checkTypedFolderName(const QString& name, const QString& base, const QString& prefix,
                          bool leaving, QString& toldName) {
    // Pressing Start moves the focus first: what leaving the field told is not told twice.
    const bool told = !leaving && toldName == name;
    // Only leaving the field records a name; Start clears it, so a second press of Start tells
    // again.
    toldName = leaving ? name : QString();
    if (!isPlainFolderName(name)) {
        if (!told)
            TMessageBoxDlg::ShowMessageDlg(toolMessage("FolderNameInvalid_MsgBox").arg(name),
                                           toolMessage("ErrorTitle_MsgBox"), MsgBoxOK,
                                           MsgIconError);
        return false;
    }
    const QString path = QDir(base).filePath(name);
    // An existing folder is announced but still accepted. The tool's own prefix folder is not
    // announced, because writing into it is expected.
    if (!told && name.trimmed() != prefix && folderExists(path))
        TMessageBoxDlg::ShowMessageDlg(QLatin1Char('"') + name + QStringLiteral("\" ") +
                                           toolMessage("FolderNameExisted_MsgBox"),
                                       toolMessage("AttentionTitle_MsgBox"), MsgBoxOK,
                                       MsgIconAttention);
    return true;
}

void loadCaptionsFromLanguageFile(QWidget* window) {
    const QString language = QString::fromStdString(CommonData.CurrentLanguage);
    // Without a language in use no file is read, and every component keeps its built-in text.
    if (language.isEmpty()) return;
    const ravo::lang::LanguageFile ini(language);
    auto read = [&](const QString& name) { return ini.text(name + QStringLiteral("->Caption")); };
    // findChildren is recursive, so components on tab sheets and inside group boxes are reached
    // too.
    for (QObject* c : window->findChildren<QObject*>()) {
        if (c->objectName().isEmpty()) continue;
        const QString text = read(c->objectName());
        if (text.isEmpty()) continue;
        // Components are sorted by their exact meta-object class name. A named object of any other
        // class is skipped.
        const QByteArray cls = c->metaObject()->className();
        if (cls == "TTntLabeledEdit") {
            static_cast<TTntLabeledEdit*>(c)->EditLabel->setText(text);
        } else if (cls == "TTntRadioGroup" || cls == "TTntGroupBox") {
            static_cast<QGroupBox*>(c)->setTitle(text);
        } else if (cls == "TTntButton" || cls == "TTntBitBtn" || cls == "TTntCheckBox" ||
                   cls == "TTntSpeedButton") {
            static_cast<QAbstractButton*>(c)->setText(text);
        } else if (cls == "TTntTabSheet") {
            auto* sheet = static_cast<QWidget*>(c);
            // A tab's caption belongs to the QTabWidget, not to the page, so the walk climbs to
            // the first QTabWidget ancestor and sets the text at the sheet's index there.
            for (QWidget* p = sheet->parentWidget(); p; p = p->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                    const int i = tabs->indexOf(sheet);
                    if (i >= 0) tabs->setTabText(i, text);
                    break;
                }
        }
    }
}

void refillCombo(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    const int index = box->currentIndex();
    box->clear();
    box->addItems(items);
    // The old index is kept if the new list still has it, otherwise it becomes 0. For example,
    // index 2 with three new units stays 2, and -1 from an empty box becomes 0.
    box->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
}

QThread* runOffUiThread(QObject* context, std::function<void()> work, std::function<void()> done) {
    QThread* job = QThread::create(std::move(work));
    // With context as the receiver, Qt runs this lambda on context's thread and drops it if
    // context is destroyed first, which is why an owner going away must use waitForJob.
    QObject::connect(job, &QThread::finished, context, [job, done = std::move(done)] {
        job->deleteLater();
        done();
    });
    job->start();
    return job;
}

void waitForJob(QThread*& job) {
    if (!job) return;
    // wait() blocks the caller until work has returned. The pointer is then deleted and nulled
    // through the reference, so a second call does nothing.
    job->wait();
    delete job;
    job = nullptr;
}

bool folderExists(const QString& path) {
    // An empty path is refused outright rather than taken as the current directory.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool makeFolder(const QString& path) {
    // An existing folder succeeds without touching the disk; otherwise mkpath also creates any
    // missing parent folders.
    return !path.isEmpty() && (folderExists(path) || QDir().mkpath(path));
}

void openFolder(const QString& path) {
    if (ravo::sys::openInShell(path)) return;
    // No file browser took it: the user at least learns where the files are.
    ravo::log::append("Open Folder Error: " + path.toStdString());
    TMessageBoxDlg::ShowMessageDlg(ravo::stills::ui::messageText("OpenFolderFailed_MsgBox") +
                                       QStringLiteral("\n") + QDir::toNativeSeparators(path),
                                   toolMessage("AttentionTitle_MsgBox"), MsgBoxOK,
                                   MsgIconInformation);
}

}  // namespace ravo::tools::ui
