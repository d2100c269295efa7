#include "platform/stepsound.h"

#include "support/vok_tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QThread>
#include <QUrl>
#include <QVariant>

namespace platform {

namespace {

using CreateSoundEffect = QObject* (*)();

// The sound module's effect, from the module in the program's own folder
// and nowhere else. Null when it does not load.
QObject* LoadSoundEffect() {
  QLibrary module(vok::ProgramPath() + QStringLiteral(QV_SOUND_MODULE_NAME));
  auto create = reinterpret_cast<CreateSoundEffect>(module.resolve("QuenlivarCreateSoundEffect"));
  return create ? create() : nullptr;
}

// Qt Multimedia's sample cache deadlocks when the program ends while a
// sound file is still being decoded, so a newly set sound file is waited
// for here, briefly. Meanwhile only posted events are delivered (the
// decoder reports through them): no timer, key or mouse handler runs.
void WaitWhileLoading(const QObject& effect) {
  constexpr int kLoading = 1;  // QSoundEffect::Loading
  const QDeadlineTimer deadline(1000);
  while (effect.property("status").toInt() == kLoading && !deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents();
    QThread::msleep(1);
  }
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
    WaitWhileLoading(*fEffect);
  }
  ++fPlayCount;
  fLastPlayed = wavPath;
}

}  // namespace platform
