/*
 * Keeps the program's scripted answers in one process-wide object. Numbers, texts and file answers
 * each wait in their own queue and are taken in the order they were pushed. reset empties all the
 * queues and the record of questions.
 */
#include "platform/vcl/ScriptedAnswers.h"

namespace ravo::vcl {

ScriptedAnswers& ScriptedAnswers::instance() {
    // A function-local static is created on the first call and shared by every later one.
    static ScriptedAnswers answers;
    return answers;
}

int ScriptedAnswers::take(int fallback) {
    // An empty queue consumes nothing and returns the caller's fallback.
    if (answers_.empty()) return fallback;
    int a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedAnswers::takeText() {
    if (texts_.empty()) return std::nullopt;
    QString t = texts_.front();
    texts_.pop_front();
    return t;
}

std::optional<ScriptedAnswers::FileAnswer> ScriptedAnswers::takeFile() {
    if (files_.empty()) return std::nullopt;
    FileAnswer f = files_.front();
    files_.pop_front();
    return f;
}

QStringList ScriptedAnswers::askedTexts() const {
    QStringList out;
    for (const auto& q : asked_) out << q.text;
    return out;
}

void ScriptedAnswers::reset() {
    answers_.clear();
    texts_.clear();
    files_.clear();
    asked_.clear();
    shownForReal_.clear();
    // The callback is dropped too, but the enabled flag stays as it was.
    whenAsked_ = nullptr;
}

}  // namespace ravo::vcl
