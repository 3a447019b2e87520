// Sets a program-wide value directly, whoever owns it, for a test that starts from a
// state the user would reach by other steps.
//
// The program's records give no writer but their owner. The tests reach the stored
// value through GlobalsAccess.cpp, a file only the tests are built with: every owned
// type the tests set is listed there, and a missing one shows as an undefined
// valueOf at link time.
#pragma once

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"

#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnon-template-friend"
#endif
// The stored value of an Owned<Owner, T>, as a member pointer.
template <class Owner, class T>
struct OwnedValue {
    using Pointer = T Owned<Owner, T>::*;
    friend Pointer valueOf(OwnedValue);
};
#pragma GCC diagnostic pop

// The settings record DefData, as its owner hands it out.
struct SettingsRecordFunction {
    using Pointer = DefaultData& (*)();
    friend Pointer valueOf(SettingsRecordFunction);
};

template <class Owner, class T, class V>
void setGlobal(Owned<Owner, T>& field, V value) {
    field.*valueOf(OwnedValue<Owner, T>{}) = T(value);
}

// The settings record for a test to set up, written as the settings file would leave it.
inline DefaultData& settingsRecord() {
    return valueOf(SettingsRecordFunction{})();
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
