#include "platform/stepsound.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QUrl>
#include <QVariant>

namespace platform {

namespace {

using CreateSoundEffect = QObject* (*)();

// The sound module's effect: the module beside the program, else the one
// in the build folder (tests and benchmarks run from elsewhere). Null when
// neither loads.
QObject* LoadSoundEffect() {
  for (const QString& file :
       {QCoreApplication::applicationDirPath() + QStringLiteral("/" QV_SOUND_MODULE_NAME),
        QStringLiteral(QV_SOUND_MODULE_BUILD_FILE)}) {
    QLibrary module(file);
    if (auto create = reinterpret_cast<CreateSoundEffect>(module.resolve("QuenlivarCreateSoundEffect")))
      return create();
  }
  return nullptr;
}

}  // namespace

TStepSound::TStepSound() = default;
TStepSound::~TStepSound() = default;

void TStepSound::Play(const QString& wavPath) {
  if (!fModuleTried) {
    fModuleTried = true;
    fEffect.reset(LoadSoundEffect());
  }
  if (fEffect) {
    QMetaObject::invokeMethod(fEffect.get(), "stop");
    fEffect->setProperty("source", QUrl::fromLocalFile(wavPath));
    QMetaObject::invokeMethod(fEffect.get(), "play");
  }
  ++fPlayCount;
  fLastPlayed = wavPath;
}

}  // namespace platform
