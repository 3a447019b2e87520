// The settings file: every key is read as at start-up; then one key is written and
// must read back as written while every other key keeps its value.
#include "common/core/DefaultData.h"
#include "platform/profile/ProfileFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravo::settings;
    const QString path = ravo::fuzz::scratchFile("UserSysInfo.ini", data, size);
    ravo::profile::ProfileFile file(path);
    SettingsStoreOver<ravo::profile::ProfileFile> ini(file);
    DefaultData d;
    readSettingsKeys(ini, d);
    readPhotoNumbers(ini, d);

    std::vector<std::optional<QString>> before;
    for (const SettingsKey& k : allKeys())
        before.push_back(file.value(QString::fromLatin1(k.section), QString::fromLatin1(k.key)));
    const QString written = QStringLiteral("Fran\u00E7ais");
    if (!ini.writeString(keys::Language, written)) return 0;  // e.g. no room: nothing changed
    FUZZ_CHECK(ini.readString(keys::Language, QString()) == written);
    for (std::size_t i = 0; i < allKeys().size(); ++i) {
        const SettingsKey& k = allKeys()[i];
        if (std::string(k.key) == keys::Language.key) continue;
        FUZZ_CHECK(file.value(QString::fromLatin1(k.section), QString::fromLatin1(k.key)) ==
                   before[i]);
    }
    return 0;
}
