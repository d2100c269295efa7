/*
 * Picks a user message: an Exception's own, the out-of-memory text for bad_alloc, else what() in
 * the local encoding.
 */
#include "errors.h"

#include <new>

namespace vok {

QString ErrorMessage(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  if (dynamic_cast<const std::bad_alloc*>(&error)) return OutOfMemoryMessage();
  return QString::fromLocal8Bit(error.what());
}

}  // namespace vok
