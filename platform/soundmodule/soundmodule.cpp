// The program's sound module: Qt Multimedia's sound effect, loaded by the
// step sound when it first plays, so the start never waits for Qt
// Multimedia and the audio libraries it brings.
#include <QSoundEffect>

extern "C" Q_DECL_EXPORT QObject* QuenlivarCreateSoundEffect() { return new QSoundEffect; }
