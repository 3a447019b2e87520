// Sets a program-wide value directly, whoever owns it, for a test that starts from a
// state the user would reach by other steps.
#pragma once

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"

struct GlobalsTestAccess {
    template <class Owner, class T, class V>
    static void set(Owned<Owner, T>& field, V value) {
        field = T(value);
    }
    // The settings record DefData, written as the settings file would leave it.
    static DefaultData& settings() { return ravo::settings::SettingsOwner::record(); }
};

template <class Owner, class T, class V>
void setGlobal(Owned<Owner, T>& field, V value) {
    GlobalsTestAccess::set(field, value);
}

// The settings record for a test to set up.
inline DefaultData& settingsRecord() {
    return GlobalsTestAccess::settings();
}

// DefData and CommonData at their start values.
inline void resetSettingsRecords() {
    settingsRecord() = DefaultData{};
    setGlobal(CommonData.ListPopupPath, QString());
    setGlobal(CommonData.ListPopupTab, 0);
    setGlobal(CommonData.ListPopupBitmap, ravo::Image24());
    setGlobal(CommonData.TextCommitPending, false);
    setGlobal(CommonData.CurrentLanguage, std::string());
}
