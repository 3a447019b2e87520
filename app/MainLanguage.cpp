// Language choice and whole-program re-labelling of the main window.
//
// Every text of the main window and the camera view comes from the language file
// Lang/<name>.ini beside the program (section <name>). Components are labelled by
// their name and exact class; the language-text records are filled for the code that
// shows texts later; the open dialogs that follow the language are refreshed.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <stdexcept>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "measure/CameraMeasure.h"
#include "platform/profile/ProfileFile.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/UserEnvironment.h"
#include "platform/vcl/Application.h"
#include "tools/ToolsController.h"

namespace {

struct LanguageEntry {
    const char* name;
    TTntMenuItem* TMainForm::*item;
    const char* code;  // system language id, lower case
};

// The languages in table order.
const LanguageEntry kLanguages[] = {
    {"English", &TMainForm::Lang_English, "0409"},
    {"ChineseTraditional", &TMainForm::Lang_ChineseTradition, "0404"},
    {"ChineseSimplified", &TMainForm::Lang_ChineseSimplified, "0804"},
    {"Japanese", &TMainForm::Lang_Japanese, "0411"},
    {"German", &TMainForm::Lang_German, "0407"},
    {"Russian", &TMainForm::Lang_Russian, "0419"},
    {"Korean", &TMainForm::Lang_Korean, "0412"},
    {"Polish", &TMainForm::Lang_Polish, "0415"},
    {"Spanish", &TMainForm::Lang_Spanish, "0c0a"},
    {"French", &TMainForm::Lang_French, "040c"},
    {"Portuguese", &TMainForm::Lang_Portuguese, "0816"},
};

const LanguageEntry* findLanguage(const std::string& name) {
    for (const LanguageEntry& l : kLanguages)
        if (name == l.name) return &l;
    return nullptr;
}

bool offered(const TMainForm& form, const LanguageEntry& l) {
    const TTntMenuItem* item = form.*(l.item);
    return item && item->isVisible();
}

QString languageFilePath(const std::string& name) {
    return ravo::lang::languageFilePath(QString::fromStdString(name));
}

// The character set of a language file, or nothing with a message that names the file
// and the key.
std::optional<int> readCharset(const ravo::profile::ProfileFile& ini, const QString& section,
                               QString* error) {
    // A file that is not there, or cannot be read (whole: one far beyond a language file's
    // size), is told as that, with where it was looked for: its key would only read as empty.
    const auto state = ini.state();
    if (state == ravo::profile::ProfileFile::State::Missing ||
        state == ravo::profile::ProfileFile::State::Unreadable ||
        state == ravo::profile::ProfileFile::State::Oversized) {
        if (error) {
            const QString where = QDir::toNativeSeparators(ini.path());
            *error = state == ravo::profile::ProfileFile::State::Missing
                         ? ravo::lang::languageText(
                               "LangFileMissing_MsgBox",
                               "The language file %1 was not found. It was looked for here: %2")
                               .arg(QFileInfo(ini.path()).fileName(), where)
                         : ravo::lang::languageText("LangFileUnreadable_MsgBox",
                                                    "The language file %1 cannot be read: %2")
                               .arg(where, ini.readError());
        }
        return std::nullopt;
    }
    const QString raw = ini.readString(section, QStringLiteral("Font->Charset"), QString());
    const std::optional<int> value = ravo::profile::toInteger(raw);
    if (!value && error) {
        QString text = ravo::lang::text("LangFileCharsetBad_MsgBox");
        if (text.isEmpty())
            text = QStringLiteral(
                "The language file %1 cannot be used: its key \"%2\" holds "
                "\"%3\", which is not a whole number.");
        *error =
            text.arg(QDir::toNativeSeparators(ini.path()), QStringLiteral("Font->Charset"), raw);
    }
    return value;
}

// A menu item's caption; "-" makes it a separator (drawn as a plain line, so it keeps
// no text), anything else an item.
void setItemCaption(QAction* item, const QString& text) {
    const bool separator = text == QLatin1String("-");
    item->setText(QString());
    if (!separator) item->setText(text);
    item->setSeparator(separator);
}

void setTabSheetCaption(QWidget* sheet, const QString& text) {
    for (QWidget* w = sheet->parentWidget(); w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(sheet);
            if (index >= 0) {
                tabs->setTabText(index, QString());
                tabs->setTabText(index, text);
            }
            return;
        }
    }
}

// Components owned by the main window, in creation order. Other windows (dialogs) own
// their components, and the camera view owns its pop-up menu; the menus of the menu
// bar are the main window's own.
void collectOwned(QObject* parent, QObject* skip, std::vector<QObject*>& out) {
    for (QObject* child : parent->children()) {
        if (child == skip) continue;
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() && !qobject_cast<QMenu*>(w))
            continue;
        out.push_back(child);
        collectOwned(child, skip, out);
    }
}

// The languages in the order of the menu's non-English items, English last: the order
// in which a name or the system's language is looked for.
constexpr const char* kLanguageOrder[] = {"ChineseTraditional",
                                          "ChineseSimplified",
                                          "Japanese",
                                          "German",
                                          "Russian",
                                          "Korean",
                                          "Polish",
                                          "Spanish",
                                          "French",
                                          "Portuguese",
                                          "English"};

}  // namespace

// ---- Language table ----

bool TMainForm::CheckLanguageExist(const std::string& name) const {
    for (const char* candidate : kLanguageOrder)
        if (name == candidate) return offered(*this, *findLanguage(candidate));
    return false;
}

std::string TMainForm::GetLocaleInformation(int kind) const {
    if (kind != 1) return {};
    return ravo::sys::systemLanguageId().toStdString();
}

std::string TMainForm::GetLocaleLanguage() const {
    const std::string code =
        QString::fromStdString(GetLocaleInformation(1)).toLower().toStdString();
    for (const char* candidate : kLanguageOrder) {
        const LanguageEntry& l = *findLanguage(candidate);
        if (code == l.code && offered(*this, l)) return l.name;
    }
    return "English";
}

void TMainForm::SetCheckedLang(const std::string& name) {
    if (const LanguageEntry* l = findLanguage(name))
        if (TTntMenuItem* item = this->*(l->item)) item->setChecked(true);
}

// A click on a language item: nothing when it is the language in use; otherwise the
// switch is all or nothing, so a file that cannot be applied leaves the old language
// checked, in use and stored.
static void languageItemClicked(TMainForm& form, const char* name) {
    if (CommonData.CurrentLanguage.get() == name) {
        form.SetCheckedLang(name);
        // In use already, but not the stored choice (a start that fell back to English):
        // the click makes it the choice.
        ravo::settings::SettingsOwner::setLanguage(name);
        return;
    }
    if (!findLanguage(name) || !offered(form, *findLanguage(name))) {
        form.SetCheckedLang(CommonData.CurrentLanguage);
        return;
    }
    ravo::profile::ProfileFile probe(languageFilePath(name),
                                     ravo::profile::ProfileFile::Mode::Snapshot);
    QString error;
    if (!readCharset(probe, QString::fromLatin1(name), &error)) {
        form.SetCheckedLang(CommonData.CurrentLanguage);
        ravo::vcl::showException(error);
        return;
    }
    form.UpdateInterface(name);
}

void TMainForm::Lang_EnglishClick() {
    languageItemClicked(*this, "English");
}
void TMainForm::Lang_ChineseTraditionClick() {
    languageItemClicked(*this, "ChineseTraditional");
}
void TMainForm::Lang_ChineseSimplifiedClick() {
    languageItemClicked(*this, "ChineseSimplified");
}
void TMainForm::Lang_JapaneseClick() {
    languageItemClicked(*this, "Japanese");
}
void TMainForm::Lang_GermanClick() {
    languageItemClicked(*this, "German");
}
void TMainForm::Lang_RussianClick() {
    languageItemClicked(*this, "Russian");
}
void TMainForm::Lang_KoreanClick() {
    languageItemClicked(*this, "Korean");
}
void TMainForm::Lang_PolishClick() {
    languageItemClicked(*this, "Polish");
}
void TMainForm::Lang_SpanishClick() {
    languageItemClicked(*this, "Spanish");
}
void TMainForm::Lang_FrenchClick() {
    languageItemClicked(*this, "French");
}
void TMainForm::Lang_PortugueseClick() {
    languageItemClicked(*this, "Portuguese");
}

// ---- Loaders of the main window's own texts ----

void TMainForm::BtnLanguage_HintSet() {
    TTntBitBtn* buttons[] = {Connect_Btn,      CaptureImage_Btn, SaveImage_Btn, EditorImage_Btn,
                             DelViewVideo_Btn, RecordVideo_Btn,  PlayVideo_Btn, ImageProcess_Btn,
                             PrinterImage_Btn, Exit_Btn};
    static const int slot[] = {0, 2, 3, 4, 6, 7, 9, 11, 13, 14};
    for (int k = 0; k < 10; ++k) {
        if (buttons[k]) buttons[k]->setToolTip(QString());
        if (ImageBitbtn[k]) ImageBitbtn[k]->setToolTip(QString());
    }
    for (int k = 0; k < 10; ++k) {
        if (buttons[k]) buttons[k]->setToolTip(ButtonHintData[slot[k]]);
        if (ImageBitbtn[k]) ImageBitbtn[k]->setToolTip(ButtonHintData[slot[k]]);
    }
}

void TMainForm::LabLanguage_CaptionSet() {
    if (!DeviceInfo_Lab) return;
    QFont f = DeviceInfo_Lab->font();
    f.setFamily(font().family());
    DeviceInfo_Lab->setFont(f);
    DeviceInfo_Lab->setText(QString());
    DeviceInfo_Lab->setText(LabelCaptionData[Globals.DevicePresent ? 0 : 1]);
}

// ---- Re-labelling ----

void TMainForm::UpdateInterface(const std::string& name) {
    const QString section = QString::fromStdString(name);

    // 1-5.
    Globals.LanguageChanged = 0;
    LangIniFile = new ravo::lang::LanguageFile(section);
    std::unique_ptr<ravo::lang::LanguageFile> release(LangIniFile);
    SetCheckedLang(name);
    if (name != DefData.Language) Globals.LanguageChanged = 1;
    CommonData.CurrentLanguage = name;
    ravo::settings::SettingsOwner::setLanguage(name);
    ravo::lang::forgetCachedTexts();

    // 6. Without a readable character set the re-labelling stops here.
    QString error;
    const std::optional<int> charset = readCharset(LangIniFile->file(), section, &error);
    if (!charset) {
        LangIniFile = nullptr;
        throw std::runtime_error(error.toStdString());
    }
    FontCharset = std::uint8_t(*charset & 0xFF);
    ravo::lang::applyQtTranslation(section);

    // A key the file lacks takes the English file's text.
    auto read = [&](const QString& key) { return LangIniFile->text(key); };

    // 7-8.
    const QString fontName = read(QStringLiteral("Font->Name"));
    if (!fontName.isEmpty()) {
        QFont f = font();
        f.setFamily(fontName);
        setFont(f);
    }
    if (auto* richEdit = findChild<QWidget*>(QStringLiteral("RichEdit_TextOut"))) {
        QFont f = richEdit->font();
        f.setFamily(font().family());
        richEdit->setFont(f);
    }

    // 9.
    setWindowTitle(QString());
    setWindowTitle(QStringLiteral("RAVO Viewer"));

    // 10. The main window's components by exact class name.
    std::vector<QObject*> owned;
    collectOwned(this, MainCameraView, owned);
    for (QObject* c : owned) {
        const QByteArray cls = c->metaObject()->className();
        const QString caption = c->objectName() + QStringLiteral("->Caption");
        const QString hint = c->objectName() + QStringLiteral("->Hint");
        if (cls == "TTntBitBtn") {
            auto* b = static_cast<QAbstractButton*>(c);
            b->setText(QString());
            b->setText(read(caption));
        } else if (cls == "TTntMenuItem") {
            setItemCaption(static_cast<QAction*>(c), read(caption));
        } else if (cls == "TTntTabSheet") {
            setTabSheetCaption(static_cast<QWidget*>(c), read(caption));
        } else if (cls == "TTntToolButton" || cls == "TTntComboBox" || cls == "TTntTrackBar" ||
                   cls == "TTntScrollBar") {
            auto* w = static_cast<QWidget*>(c);
            w->setToolTip(QString());
            w->setToolTip(read(hint));
        }
    }

    // 11. The camera view's pop-up items.
    if (MainCameraView) {
        for (QAction* item : MainCameraView->findChildren<QAction*>())
            if (QByteArray(item->metaObject()->className()) == "TTntMenuItem")
                setItemCaption(item, read(item->objectName() + QStringLiteral("->Caption")));
    }

    // 12-13.
    TTntMenuItem* viewerItems[] = {OpenFile, SaveFile, PrintImage, Exit};
    for (int i = 0; i < 4; ++i)
        ImageViewFormLang[i] = viewerItems[i] ? viewerItems[i]->text() : QString();
    const QString normalCaption = NNormal_Screen ? NNormal_Screen->text() : QString();
    if (ReturnMain_Btn) ReturnMain_Btn->setToolTip(normalCaption);
    if (ReturnMain_Image) ReturnMain_Image->setToolTip(normalCaption);

    // 14.
    ravo::lang::fillLangRecords(
        read, [this] { BtnLanguage_HintSet(); }, [this] { LabLanguage_CaptionSet(); });

    // 15.
    LangIniFile = nullptr;
    release.reset();

    // 16.
    QZ32_DevCtrlTB_InfoSet();
    if (ImageViewerOpen) ImageViewForm_InfoSet();
    if (InfoStatus_Tool && !InfoStatus_Tool->isEnabled()) ToolInformation_InfoSet();
    // The conversions' status lines ("Disabled 26%(569/2250)") follow the language too.
    Tools().RelabelConversionStatus();

    // 17. Only a change of language discards the figures and renames the presets.
    if (Globals.LanguageChanged == 1) {
        if (Measure().MainMeasure) Measure().MainMeasure->engine().ClearData(1);
        ShowMeasureInfoDlg_InfoSet();
        MeasureInfoDlg_InfoSet();
        RulerPresets_LanguageChanged();
        QZ32_DevCtrlTB_AF_Range_InfoSet();
        QZ32_DevCtrl_FovDistUpdate(1, QZ32_CurrentFovIndex());
    }

    // The words of the measurement labels and table rows follow the language.
    DrawRuler_ApplyLanguageTexts();

    // 18.
    if (mmMagniShow) mmMagniShow->setText(QString::fromStdString(Globals.MagnificationCaption));
}

void TMainForm::MessageBoxDlg_InfoSet() {
    if (!MessageBoxDlg) return;
    MessageBoxDlg->OKBtn->setText(DialogButtonData[0]);
    MessageBoxDlg->CancelBtn->setText(DialogButtonData[1]);
}
