// ClipReader: reads the facts and one picture of video clips on worker threads, so the UI
// thread never waits on the media framework for a clip (a discovery can take seconds, up
// to its time-out, on a clip cut without an index).
//
//   ClipReader reader(2, this);                        // two workers, answers on this thread
//   reader.read(key, {path, 30}, shape, [](ClipReader::Answer a) { ...show a.picture... });
//   reader.retain({keys still wanted});                // the others are called off
//
// A read is known by its key: asking again for a key still being read only changes where
// its answer goes. Each answer reaches the thread the reader lives on by a queued call,
// which is dropped when the reader is gone or the read was called off meanwhile.
// Destroying the reader calls off every read and joins its workers; a read under way
// stops within a few tens of milliseconds (the detector's stop token).
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/Image24.h"

namespace ravo::media {

class ClipReader : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString path;
        int frame = -1;        // the frame to read (capped at the clip's last), -1 for none
        bool aviOnly = false;  // content without the AVI signature is not read at all
    };
    struct Answer {
        QString path;
        bool ok = false;  // the facts, and the picture when one was asked for
        int width = 0, height = 0, frameCount = 0;
        double frameRate = 0, lengthSeconds = 0;
        Image24 picture;
        QString errorText;
    };
    // Runs on the worker after a successful read (for instance to scale the picture down).
    using Shape = std::function<void(Answer&)>;
    // Runs on the reader's thread with the answer.
    using Deliver = std::function<void(Answer)>;

    explicit ClipReader(int workers, QObject* parent = nullptr);
    ~ClipReader() override;

    void read(const QString& key, Request request, Shape shape, Deliver deliver);
    // Calls off every read whose key is not in keep.
    void retain(const std::set<QString>& keep);
    void cancelAll() { retain({}); }
    // Reads asked for whose answers have not been delivered yet.
    int pending() const;

private:
    struct Job {
        std::uint64_t id = 0;
        Request request;
        Shape shape;
        Deliver deliver;
        std::stop_source stop;
    };
    void work(std::stop_token quit);
    void answered(const QString& key, std::uint64_t id, Answer answer);
    static Answer perform(const Request& request, const std::stop_token& stop);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<QString> queue_;
    std::map<QString, Job> jobs_;
    std::uint64_t nextId_ = 1;
    std::vector<std::jthread> workers_;
};

}  // namespace ravo::media
