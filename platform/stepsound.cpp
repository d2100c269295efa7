// PLACEHOLDER: to be replaced by the real implementation.
#include "platform/stepsound.h"

#include <QSoundEffect>

namespace platform {

TStepSound::TStepSound() = default;
TStepSound::~TStepSound() = default;
void TStepSound::Play(const QString&) {}

}  // namespace platform
