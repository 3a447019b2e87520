// A full disk without root: lowers the process's file-size limit (RLIMIT_FSIZE) for the
// life of the object, so every write past `bytes` fails with EFBIG as it would with
// ENOSPC on a full disk. SIGXFSZ is ignored so the write reports the error instead of
// ending the test.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ravo::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

}  // namespace ravo::test
