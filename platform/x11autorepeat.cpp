/*
 * Finds the X11 connection of the running Qt application, asks the server's XKB extension to
 * switch on detectable auto-repeat for that connection, and reports whether it was granted.
 * KeyReleasesMayRepeat turns that answer and the platform name into whether release events must
 * still be treated as possible repeats.
 */
#include "platform/x11autorepeat.h"

#include <QGuiApplication>

#include <cstdlib>

// The XKB protocol header names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace platform {

namespace {

// Null when there is no QGuiApplication or when the application does not run on X11, so every
// caller can stop at a null connection.
xcb_connection_t* X11Connection() {
  auto* application = qGuiApp;
  if (!application) return nullptr;
  auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool EnableDetectableAutoRepeat() {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return false;
  // XKB must be set up on the connection with use_extension before any other XKB request; each xcb
  // reply is allocated for the caller, so it is freed with std::free, and a failed request gives a
  // null reply.
  xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr);
  const bool hasXkb = use && use->supported;
  std::free(use);
  if (!hasXkb) return false;
  constexpr uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  // Passing kFlag both as the flags to change and as their new value sets only that one flag; the
  // reply's value holds the flags now in effect, so the bit shows whether the server granted it.
  xcb_xkb_per_client_flags_reply_t* flags = xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, kFlag, kFlag, 0, 0, 0),
      nullptr);
  const bool granted = flags && (flags->value & kFlag) != 0;
  std::free(flags);
  return granted;
}

// For example, false on "xcb" gives true; false on "wayland" or true on "xcb" gives false.
bool KeyReleasesMayRepeat(bool detectableAutoRepeat) {
  return !detectableAutoRepeat && QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace platform
