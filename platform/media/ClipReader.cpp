/*
 * Runs clip reads on worker threads, keyed by a string. read queues a Job under its key, and work
 * takes keys from queue_, performs them outside the lock and posts the answer back to the reader's
 * thread. answered hands the answer to Deliver only if the job with that key and id still exists.
 * retain cancels jobs through each job's stop_source. mutex_ guards queue_, jobs_ and nextId_.
 */
#include "platform/media/ClipReader.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>

#include "platform/avi/AviReader.h"
#include "platform/media/MediaDetector.h"

namespace ravo::media {

// At least one worker; each jthread passes its own stop token to work.
ClipReader::ClipReader(int workers, QObject* parent) : QObject(parent) {
    workers = std::max(1, workers);
    workers_.reserve(std::size_t(workers));
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token quit) { work(quit); });
}

ClipReader::~ClipReader() {
    // Calling off every job first empties the queue and stops reads in progress, so the join below
    // does not wait on a full read.
    cancelAll();
    for (std::jthread& w : workers_) w.request_stop();
    wake_.notify_all();
    workers_.clear();  // joins: each worker's read was called off above
}

void ClipReader::read(const QString& key, Request request, Shape shape, Deliver deliver) {
    {
        std::lock_guard lock(mutex_);
        auto it = jobs_.find(key);
        if (it != jobs_.end()) {
            // Already queued or under way: its answer goes to the newest asker.
            it->second.deliver = std::move(deliver);
            return;
        }
        // Each new job takes a fresh id; a key called off and asked for again gets a higher one,
        // which answered uses to drop the older answer.
        Job& job = jobs_[key];
        job.id = nextId_++;
        job.request = std::move(request);
        job.shape = std::move(shape);
        job.deliver = std::move(deliver);
        queue_.push_back(key);
    }
    wake_.notify_one();
}

void ClipReader::retain(const std::set<QString>& keep) {
    std::vector<Job> dropped;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (keep.count(it->first)) {
                ++it;
                continue;
            }
            // A worker performing this job sees its stop token and gives up.
            it->second.stop.request_stop();
            dropped.push_back(std::move(it->second));
            it = jobs_.erase(it);
        }
        // Queued keys whose job is gone are removed; work also skips any it still finds.
        std::erase_if(queue_, [&](const QString& k) { return !jobs_.count(k); });
    }
}

int ClipReader::pending() const {
    std::lock_guard lock(mutex_);
    return int(jobs_.size());
}

void ClipReader::work(std::stop_token quit) {
    for (;;) {
        QString key;
        Request request;
        Shape shape;
        std::stop_token stop;
        std::uint64_t id = 0;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only when quit is requested and the queue is empty, which the
            // destructor ensures by cancelling first.
            if (!wake_.wait(lock, quit, [this] { return !queue_.empty(); })) return;
            key = queue_.front();
            queue_.pop_front();
            auto it = jobs_.find(key);
            if (it == jobs_.end()) continue;
            Job& job = it->second;
            id = job.id;
            // Copies taken under the lock, since the job may be erased or replaced while it runs.
            request = job.request;
            shape = job.shape;
            stop = job.stop.get_token();
        }
        Answer answer = perform(request, stop);
        if (answer.ok && shape && !stop.stop_requested()) shape(answer);
        // Called off or quitting: nothing is posted.
        if (stop.stop_requested() || quit.stop_requested()) continue;
        // Queued to the reader's thread; dropped with the reader if it goes first.
        QMetaObject::invokeMethod(
            this,
            [this, key, id, answer = std::move(answer)]() mutable {
                answered(key, id, std::move(answer));
            },
            Qt::QueuedConnection);
    }
}

void ClipReader::answered(const QString& key, std::uint64_t id, Answer answer) {
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        auto it = jobs_.find(key);
        // Called off (or asked for anew) since: this answer is no longer wanted.
        if (it == jobs_.end() || it->second.id != id) return;
        // Moved out and called after the lock is released, so Deliver may call read or retain
        // without deadlocking on mutex_.
        deliver = std::move(it->second.deliver);
        jobs_.erase(it);
    }
    if (deliver) deliver(std::move(answer));
}

ClipReader::Answer ClipReader::perform(const Request& request, const std::stop_token& stop) {
    Answer a;
    a.path = request.path;
    if (request.aviOnly && !avi::hasAviSignature(QFile::encodeName(request.path).toStdString())) {
        a.errorText = QStringLiteral("%1 is not an AVI file").arg(request.path);
        return a;
    }
    MediaDetector detector;
    detector.setStopToken(stop);
    if (!detector.open(request.path)) {
        a.errorText = detector.errorText();
        return a;
    }
    a.width = detector.width();
    a.height = detector.height();
    a.frameCount = detector.frameCount();
    a.frameRate = detector.frameRate();
    a.lengthSeconds = detector.lengthSeconds();
    // Frame -1 succeeds with the facts alone; otherwise success needs the picture.
    a.ok = request.frame < 0 || detector.frameNumbered(request.frame, a.picture);
    if (!a.ok) a.errorText = detector.errorText();
    return a;
}

}  // namespace ravo::media
