#pragma once
// The program's one skinned look: a flat style sheet, the button-face
// palette and the window font (Tahoma, 11 pixels, or the closest installed).

class QApplication;
class QFont;

namespace skin {

void ApplySkin(QApplication& application);
// Tahoma at the given pixel height, or the closest installed family.
QFont SkinFont(int pixelSize);

}  // namespace skin
