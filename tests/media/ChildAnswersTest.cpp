// Answers from a child process: whatever the child does (answers, crashes, hangs, says
// something else, cannot be started), the caller gets an answer for every item within
// the time limits, and no child is left running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/ChildAnswers.h"

using namespace std::chrono_literals;
using ravo::media::askChildProcess;

namespace {

// A shell script standing in for the child; it writes its process id to pids, one line
// per start.
std::string script(const QTemporaryDir& dir, const std::string& body) {
    const std::string path = dir.filePath("child.sh").toStdString();
    std::ofstream(path) << "#!/bin/sh\necho $$ >> '" << dir.filePath("pids").toStdString()
                        << "'\nshift\n"
                        << body << "\n";
    ::chmod(path.c_str(), 0700);
    return path;
}

std::vector<int> startedPids(const QTemporaryDir& dir) {
    std::vector<int> pids;
    std::ifstream in(dir.filePath("pids").toStdString());
    for (int pid; in >> pid;) pids.push_back(pid);
    return pids;
}

struct Case {
    const char* name;
    const char* body;  // $@ holds the items still to answer
    std::vector<bool> answers;
    int starts;
};

}  // namespace

TEST(ChildAnswers, EveryItemAnsweredWhateverTheChildDoes) {
    const std::vector<std::string> items{"a", "bb", "c", "dd"};
    const Case cases[] = {
        {"answers all",
         "for i; do case $i in a|c) echo \"$i 1\";; *) echo \"$i 0\";; esac; done",
         {true, false, true, false},
         1},
        {"crashes at once", "kill -SEGV $$", {false, false, false, false}, 4},
        {"answers one, then crashes",
         "echo \"$1 1\"; kill -KILL $$",
         {true, false, true, false},
         2},
        {"answers another item", "echo \"zz 1\"; exec sleep 5", {false, false, false, false}, 4},
        {"says something else", "echo \"$1 yes\"; exec sleep 5", {false, false, false, false}, 4},
        {"ends without a word", "exit 0", {false, false, false, false}, 4},
        {"hangs after the first", "echo \"$1 1\"; exec sleep 30", {true, false, true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const auto t0 = std::chrono::steady_clock::now();
        const auto answers = askChildProcess(script(dir, c.body), "--check", items, 500ms);
        const auto took = std::chrono::steady_clock::now() - t0;
        ASSERT_TRUE(answers.has_value());
        EXPECT_EQ(*answers, c.answers);
        const std::vector<int> pids = startedPids(dir);
        EXPECT_EQ(int(pids.size()), c.starts);
        for (const int pid : pids) EXPECT_NE(::kill(pid, 0), 0) << "child " << pid << " left";
        EXPECT_LT(took, 10s) << "bounded by the time limit per item";
    }
}

TEST(ChildAnswers, NoneWhenTheProgramCannotStart) {
    QTemporaryDir dir;
    EXPECT_FALSE(askChildProcess(dir.filePath("missing").toStdString(), "--check", {"a"}, 500ms));
}
