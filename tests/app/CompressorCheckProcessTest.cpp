// The check of which compressors make playable clips, run in the program's own binary: its
// answers are the check's, and none of the encoders' or decoders' libraries is loaded into
// the asking process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QString>
#include <algorithm>

#include "platform/media/ChildAnswers.h"
#include "platform/media/Compressors.h"
#include "platform/media/MediaSystem.h"

using namespace ravo::media;

namespace {

std::string program() {
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/ravo-viewer")).toStdString();
}

// The shared libraries mapped into this process.
QSet<QString> mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> out;
    if (!maps.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so")) out.insert(QString::fromUtf8(line.mid(slash)));
    }
    return out;
}

}  // namespace

TEST(CompressorCheckProcess, TheProgramAnswersForEachElement) {
    const auto answers = askChildProcess(program(), "--compressor-playback-check",
                                         {"jpegenc", "no-such-encoder"}, std::chrono::seconds(60));
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(*answers, (std::vector<bool>{true, false}));
}

TEST(CompressorCheckProcess, ListsWithoutLoadingAnEncoderHere) {
    ASSERT_TRUE(initialize());
    setPlaybackCheckProgram(program(), std::chrono::seconds(60));
    const QSet<QString> before = mappedLibraries();
    const std::vector<ListedCompressor> listed = listedCompressors();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const ListedCompressor& c) {
        return c.info.element == QLatin1String("jpegenc");
    })) << "the Motion-JPEG encoder makes clips the program plays";
    const QSet<QString> loaded = mappedLibraries() - before;
    EXPECT_TRUE(loaded.isEmpty()) << loaded.values().join(QLatin1Char(' ')).toStdString();
    setPlaybackCheckProgram({});
}
