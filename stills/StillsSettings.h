// The settings and shared values the still-file commands and the list tabs use:
// the list folders (ListPath, DefaultListPath), the per-user data folder, the
// photo numbers of DefData and the right-clicked list file of CommonData.
//
// One small access point over those records; it also makes sure the per-user
// paths exist before the first list rebuild (the settings step of the main
// window's construction normally sets them).
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Image24.h"
#include "stills/core/CaptureFileNaming.h"

namespace ravo::stills::ui {

// ListPath[tab] (0 BMP, 1 JPG, 2 AVI): the folder a list tab shows.
QString listFolder(int tab);
void setListFolder(int tab, const QString& folder);
// DefaultListPath[tab].
QString defaultListFolder(int tab);
// UserDataDir, with a trailing '/'.
QString userDataDir();

// The day counters of the settings record (DefData). The stills' numbering is their
// one writer: a still or a recording takes its number through these, and the window
// writes the settings file when one moved.
struct PhotoCounters {
    std::string& TodayDate;
    std::int32_t& BmpNumber;
    std::int32_t& JpgNumber;
    std::int32_t& AviNumber;
};
PhotoCounters photoCounters();

// The recording's automatic name in `folder` ("Avi_" + number), the AVI counter moved on
// past the names that are taken; none when no free name is found.
std::optional<QString> takeFreeVideoName(const QString& folder);
// Moves the AVI counter on by one: the name it gave was taken meanwhile.
void skipVideoNumber();

// The list file last right-clicked (CommonData.ListPopupPath, ListPopupTab, ListPopupBitmap;
// the list tabs' context menu sets them).
const QString& listPopupPath();
std::int32_t listPopupTab();
const ravo::Image24& listPopupBitmap();

// The message-box text of a language key ("WhetherSaveImage_MsgBox", "AttentionTitle_MsgBox",
// "WhetherDeleteImage_MsgBox", "WhetherDeleteAllImage_MsgBox", "ErrorTitle_MsgBox",
// "SaveImageFailed_MsgBox", "SaveImageWrongType_MsgBox", "OpenImageFailed_MsgBox",
// "DeleteFileFailed_MsgBox", "PrintFailed_MsgBox").
QString messageText(const char* key);

// The local time the photo numbers and automatic names use, read from the clock set;
// without one, the system's local time.
LocalDateTime now();
// The clock now() reads; an empty function goes back to the system's local time.
void setClock(std::function<LocalDateTime()> clock);

}  // namespace ravo::stills::ui
