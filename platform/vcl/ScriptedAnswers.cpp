#include "platform/vcl/ScriptedAnswers.h"

namespace ravo::vcl {

ScriptedAnswers& ScriptedAnswers::instance() {
    static ScriptedAnswers answers;
    return answers;
}

int ScriptedAnswers::take(int fallback) {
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

QStringList ScriptedAnswers::askedTexts() const {
    QStringList out;
    for (const auto& q : asked_) out << q.text;
    return out;
}

void ScriptedAnswers::reset() {
    answers_.clear();
    texts_.clear();
    asked_.clear();
}

}  // namespace ravo::vcl
