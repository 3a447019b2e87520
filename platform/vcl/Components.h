// Qt stand-ins for the component classes of the window layouts.
//
// Each class is a thin subclass named exactly like the component kind it stands
// for, so metaObject()->className() gives that name: the re-labelling walks the
// main window's components by exact class name (a derived class does not count).
// Caption and hint are the Qt text and tool tip; Down is the checked state.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace ravo::vcl {
// Creates a child component with its component name set as object name.
template <class T, class Parent, class... Args>
T* make(Parent* parent, const char* name, Args&&... args) {
    T* c = new T(std::forward<Args>(args)..., parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
}  // namespace ravo::vcl

// Bit button: a push button with a caption, hint and glyph.
class TTntBitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TTntBitBtn(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    // A glyph-only button whose glyph could not be loaded still says what it is: with
    // neither glyph nor caption, its hint text is drawn in the caption's place.
    void paintEvent(QPaintEvent* event) override;
};

// Plain button of the dialogs.
class TTntButton : public QPushButton {
    Q_OBJECT
public:
    explicit TTntButton(QWidget* parent = nullptr) : QPushButton(parent) {}
};

// Menu item: caption is the action text; radio groups use QActionGroup.
class TTntMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TTntMenuItem(QObject* parent = nullptr) : QAction(parent) {}
};

class TTntTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTntTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TTntPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TTntPageControl(QWidget* parent = nullptr) : QTabWidget(parent) {}
};

// Tool button of a tool bar; checkable ones carry the Down state.
class TTntToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TTntToolButton(QWidget* parent = nullptr) : QToolButton(parent) {}
    bool Down() const { return isChecked(); }
    void setDown(bool down) { setChecked(down); }
};

class TTntComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TTntComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
};

class TTntTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTntTrackBar(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {}
};

class TTntScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TTntScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Horizontal, parent) {}
};

class TTntLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTntLabel(QWidget* parent = nullptr) : QLabel(parent) {}
};

class TTntStaticText : public QLabel {
    Q_OBJECT
public:
    explicit TTntStaticText(QWidget* parent = nullptr) : QLabel(parent) {}
};

class TTntCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TTntCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}
};

class TTntRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TTntRadioButton(QWidget* parent = nullptr) : QRadioButton(parent) {}
};

class TTntGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TTntGroupBox(QWidget* parent = nullptr) : QGroupBox(parent) {}
};

// Radio group: a group box whose caption is its title; items are radio buttons.
class TTntRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TTntRadioGroup(QWidget* parent = nullptr) : QGroupBox(parent) {}
};

class TTntEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTntEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
};

class TTntSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TTntSpeedButton(QWidget* parent = nullptr) : QToolButton(parent) {}
};

// Plain panel (not re-labelled).
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr) : QFrame(parent) {}
};

// Picture holder (not re-labelled). A stretched picture is drawn straight from its
// pixmap into the part of the holder being painted, smoothed as it is drawn: a label
// would first scale the whole picture to the holder's size with area averaging (for a
// captured still, every pixel of the camera's frame on every core) whenever a new
// picture or size comes.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Tool bar: a row of tool buttons placed by hand.
class TToolBar : public QFrame {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr) : QFrame(parent) {}
};

// Hidden log list. A memo may hold text that is made only when it is read or shown
// (a hidden list of thousands of lines that nobody may ever look at).
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
    void setDeferredText(std::function<QString()> make) { deferred_ = std::move(make); }
    QString toPlainText() const {
        fillDeferred();
        return QPlainTextEdit::toPlainText();
    }
    // No text at all, told without copying the text out (the idle update asks often).
    bool isEmptyText() const {
        fillDeferred();
        return document()->isEmpty();
    }

protected:
    void showEvent(QShowEvent* e) override {
        fillDeferred();
        QPlainTextEdit::showEvent(e);
    }

private:
    void fillDeferred() const {
        if (!deferred_) return;
        const std::function<QString()> make = std::move(deferred_);
        deferred_ = nullptr;
        const_cast<TMemo*>(this)->setPlainText(make());
    }
    mutable std::function<QString()> deferred_;
};
