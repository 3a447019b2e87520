// The larger pictures: splash, logo panel, about background, the list's
// placeholder for unreadable clips, the application icon, the magnification
// menu picture and the message box symbols.
#pragma once

#include <QImage>

namespace art {

QImage renderSplash();        // 300 x 200; lower right corner left plain for the version label
QImage renderLogo();          // 400 x 300; lower right area left dark for the device label
QImage renderAbout();         // 300 x 350; lower part left dark for the light green labels
QImage renderRecording();     // 128 x 96 thumbnail placeholder of a clip
QImage renderIcon(int side);  // square application icon with alpha
QImage renderMagniShow();     // 16 x 16 menu picture with alpha

enum class MsgSymbol { Attention, Question, Error, Info };
QImage renderMsgSymbol(MsgSymbol symbol);  // 32 x 32 with alpha

}  // namespace art
