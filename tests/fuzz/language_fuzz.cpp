// A language file: the character set and every named text, read as the re-labelling
// reads them; a snapshot of the file answers exactly as reading it afresh does.
#include "common/core/LangRecords.h"
#include "platform/profile/ProfileFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ravo::profile::ProfileFile;
    const QString path = ravo::fuzz::scratchFile("German.ini", data, size);
    const ProfileFile snapshot(path, ProfileFile::Mode::Snapshot);
    const ProfileFile direct(path, ProfileFile::Mode::Direct);
    const QString section = QStringLiteral("German");
    const QString charset = snapshot.readString(section, QStringLiteral("Font->Charset"), {});
    if (!ravo::profile::toInteger(charset)) (void)ravo::profile::integerConversionError(charset);
    ravo::lang::fillLangRecords([&](const QString& key) {
        const QString text = snapshot.readString(section, key, QString());
        FUZZ_CHECK(text.size() <= ravo::profile::kMaxValueLength);
        return text;
    });
    for (const char* key : {"Font->Charset", "Font->Name", "Exit->Caption", "MI_Number"})
        FUZZ_CHECK(snapshot.value(section, QString::fromLatin1(key)) ==
                   direct.value(section, QString::fromLatin1(key)));
    ravo::lang::clearLangRecords();
    return 0;
}
