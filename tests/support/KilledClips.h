// Clips as a killed writer leaves them, made from finished clips: a clip is made with
// GStreamer's own tools (gst-launch-1.0), then cut at a chosen offset with its sizes and
// counts put back to the placeholders its writer starts with. What such a file holds is
// what the disk holds when the writer is killed at that offset.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ravo::test {

inline quint32 le32At(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
inline void putLe32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Where the "movi" list of a clip starts (its "LIST"), or -1.
inline qsizetype moviListAt(const QByteArray& clip) {
    const qsizetype movi = clip.indexOf("movi");
    return movi >= 8 ? movi - 8 : -1;
}

// Runs gst-launch-1.0 with `pipeline` (the elements as separate arguments) ending in a
// file sink at `path`. False when the tool or an element is missing.
inline bool launchToFile(const QStringList& pipeline, const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (tool.isEmpty()) return false;
    QProcess p;
    p.start(tool, QStringList{QStringLiteral("-q")} + pipeline +
                      QStringList{QStringLiteral("!"), QStringLiteral("filesink"),
                                  QStringLiteral("location=") + path});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0 && QFile(path).size() > 0;
}

// A finished clip: `frames` pictures of a moving ball at 30 per second through `encoder`
// (gst-launch elements, empty for raw rows), with a sound stream when asked. The clip
// carries the recorder's software tag, as every recording of ours does.
inline QByteArray finishedClip(const QString& scratch, const QStringList& encoder, int frames,
                               int width = 320, int height = 240, bool sound = false) {
    QStringList pipeline{
        QStringLiteral("videotestsrc"),
        QStringLiteral("num-buffers=%1").arg(frames),
        QStringLiteral("pattern=ball"),
        QStringLiteral("!"),
        QStringLiteral("video/x-raw,width=%1,height=%2,framerate=30/1").arg(width).arg(height),
        QStringLiteral("!")};
    if (!encoder.isEmpty()) pipeline << encoder << QStringLiteral("!");
    pipeline << QStringLiteral("avimux") << QStringLiteral("name=mux");
    if (sound)
        pipeline << QStringLiteral("audiotestsrc")
                 << QStringLiteral("num-buffers=%1").arg(frames / 4) << QStringLiteral("!")
                 << QStringLiteral("audio/x-raw,rate=8000,channels=1") << QStringLiteral("!")
                 << QStringLiteral("mux.");
    pipeline << QStringLiteral("mux.");
    if (!launchToFile(pipeline, scratch)) return {};
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    // The software tag, as the recorder writes it: an INFO list with an "ISFT" entry between
    // the header list and the frames (the index counts from the frames' list, so it holds).
    const qsizetype movi = moviListAt(bytes);
    if (movi < 12) return {};
    const QByteArray tag("RAVO Viewer\0", 12);
    QByteArray info("LIST");
    info.append(QByteArray(4, 0)).append("INFOISFT").append(QByteArray(4, 0)).append(tag);
    putLe32(info, 4, quint32(info.size() - 8));
    putLe32(info, 16, quint32(tag.size()));
    bytes.insert(movi, info);
    putLe32(bytes, 4, le32At(bytes, 4) + quint32(info.size()));
    // An index of file offsets (rather than offsets from the frames' list) moves with them.
    const qsizetype moved = movi + info.size();
    const qsizetype idx = moved + 8 + le32At(bytes, moved + 4);
    if (idx + 24 <= bytes.size() && bytes.mid(idx, 4) == "idx1" &&
        le32At(bytes, idx + 16) > quint32(movi))
        for (qsizetype e = idx + 8; e + 16 <= idx + 8 + le32At(bytes, idx + 4); e += 16)
            putLe32(bytes, e + 8, le32At(bytes, e + 8) + quint32(info.size()));
    return bytes;
}

// One chunk of the "movi" list: its id, where its header lies, its data size, and the
// index flags the clip's own index gives it.
struct MoviChunk {
    QByteArray id;
    qsizetype at = 0;
    quint32 size = 0;
    quint32 flags = 0;
};

// The chunks a finished clip's "idx1" lists, in order.
inline std::vector<MoviChunk> indexedChunks(const QByteArray& clip) {
    std::vector<MoviChunk> out;
    const qsizetype movi = moviListAt(clip);
    const qsizetype idx = movi < 0 ? -1 : movi + 8 + le32At(clip, movi + 4);
    if (idx < 0 || idx + 8 > clip.size() || clip.mid(idx, 4) != "idx1") return out;
    const quint32 n = le32At(clip, idx + 4) / 16;
    // Offsets count from the frames' list or, as some writers have it, from the file's start.
    const qsizetype base = n > 0 && le32At(clip, idx + 16) > quint32(movi) ? 0 : movi + 8;
    for (quint32 i = 0; i < n && idx + 8 + 16 * (i + 1) <= clip.size(); ++i) {
        const qsizetype e = idx + 8 + 16 * i;
        out.push_back({clip.mid(e, 4), base + le32At(clip, e + 8), le32At(clip, e + 12),
                       le32At(clip, e + 4)});
    }
    return out;
}

// What a writer killed once `cut` bytes were on the disk leaves: those bytes, with the RIFF
// and "movi" sizes and the frame counts still at the placeholders of its start.
inline QByteArray killedAt(const QByteArray& finished, qsizetype cut) {
    QByteArray b = finished.left(cut);
    putLe32(b, 4, 0);
    const qsizetype movi = moviListAt(b);
    if (movi > 0) putLe32(b, movi + 4, 4);
    const qsizetype avih = b.indexOf("avih");
    if (avih > 0 && avih + 8 + 20 <= b.size()) putLe32(b, avih + 8 + 16, 0);
    for (qsizetype strh = b.indexOf("strh"); strh > 0 && strh < movi;
         strh = b.indexOf("strh", strh + 4))
        if (strh + 8 + 36 <= b.size()) putLe32(b, strh + 8 + 32, 0);
    return b;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace ravo::test
