#include "platform/media/ChildAnswers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

extern char** environ;

namespace ravo::media {
namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // the read end of the child's standard output
};

// Starts program with its arguments, its standard output into a pipe and its standard
// input from /dev/null; signals at their defaults and none blocked, whatever this
// process does with them; no other descriptor of ours open in it.
Child start(const std::vector<std::string>& args) {
    Child c;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD, SIGXFSZ})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return c;
    }
    c.pid = pid;
    c.out = fds[0];
    return c;
}

void end(Child& c) {
    if (c.out >= 0) ::close(c.out);
    if (c.pid > 0) {
        ::kill(c.pid, SIGKILL);  // nothing happens to a child that has ended already
        while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    c = {};
}

// The next line of the child's output (without its line break), waiting at most limit for
// it. False when the child ended, closed its output or the time ran out.
bool readLine(Child& c, std::string& buffer, std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto nl = buffer.find('\n');
        if (nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        if (buffer.size() > 4096) return false;  // no answer is that long
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{c.out, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[512];
        const ssize_t n = ::read(c.out, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, std::size_t(n));
    }
}

}  // namespace

std::optional<std::vector<bool>> askChildProcess(const std::string& program,
                                                 const std::string& option,
                                                 const std::vector<std::string>& items,
                                                 std::chrono::milliseconds perItem) {
    std::vector<bool> answers(items.size(), false);
    std::size_t next = 0;
    bool started = false;
    while (next < items.size()) {
        std::vector<std::string> args{program, option};
        args.insert(args.end(), items.begin() + std::ptrdiff_t(next), items.end());
        Child c = start(args);
        if (c.pid <= 0) {
            if (!started) return std::nullopt;
            break;  // the rest stay "no"
        }
        started = true;
        std::string buffer, line;
        while (next < items.size() && readLine(c, buffer, line, perItem)) {
            if (line == items[next] + " 1" || line == items[next] + " 0") {
                answers[next] = line.back() == '1';
                ++next;
            } else {
                break;  // not the answer asked for
            }
        }
        end(c);
        // The item the child was working on when it crashed, hung or went astray: "no".
        if (next < items.size()) ++next;
    }
    return answers;
}

void writeChildAnswer(const std::string& item, bool yes) {
    std::printf("%s %d\n", item.c_str(), yes ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace ravo::media
