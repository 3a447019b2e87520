// Test seam of the program's modal questions.
//
// While answers are queued, a modal question (message box, exception display,
// file or folder dialog) takes the next answer instead of waiting for the user,
// and every question asked is recorded so tests can check what the user saw.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ravo::vcl {

struct AskedQuestion {
    QString kind;  // "message", "exception", "file", ...
    QString text;
    QString caption;
    int buttons = 0;
    int icon = 0;
};

class ScriptedAnswers {
public:
    static ScriptedAnswers& instance();

    // Scripted mode is on while enabled; then an empty queue answers with the
    // fallback (2, Cancel) so a test never blocks on a window.
    void enable(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    void push(int answer) { answers_.push_back(answer); }
    void pushText(const QString& text) { texts_.push_back(text); }
    // A file dialog answered as a person answers it: a file name typed into the
    // name box (with or without a folder and an extension) and the file type picked
    // from the type list (1-based). The dialog turns it into a path as it would for
    // the user. File dialogs take these answers before plain texts.
    struct FileAnswer {
        QString name;
        int type = 0;  // 0 keeps the type the dialog proposed
    };
    void pushFile(const QString& name, int type = 0) { files_.push_back({name, type}); }
    std::optional<FileAnswer> takeFile();
    int take(int fallback = 2);
    std::optional<QString> takeText();

    // A dialog of this kind (its object name) runs for real even while answers are
    // scripted: the test answers it through its own widgets while its exec() runs.
    void showForReal(const QString& kind) { shownForReal_.insert(kind); }
    bool showsForReal(const QString& kind) const { return shownForReal_.count(kind) != 0; }

    // Runs as each question is asked, before the program goes on with its answer: a test
    // looks at what holds while the user reads the question.
    void whenAsked(std::function<void(const AskedQuestion&)> look) { whenAsked_ = std::move(look); }
    void record(AskedQuestion q) {
        if (whenAsked_) whenAsked_(q);
        asked_.push_back(std::move(q));
    }
    const std::vector<AskedQuestion>& asked() const { return asked_; }
    QStringList askedTexts() const;
    void reset();

private:
    bool enabled_ = false;
    std::deque<int> answers_;
    std::deque<QString> texts_;
    std::deque<FileAnswer> files_;
    std::vector<AskedQuestion> asked_;
    std::set<QString> shownForReal_;
    std::function<void(const AskedQuestion&)> whenAsked_;
};

}  // namespace ravo::vcl
