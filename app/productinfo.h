#pragma once
// Where the product lives on the web: the update server that serves the
// version file, and the product's web site.

#include <QString>

namespace app {

// Host name of the update server (the host part of the version file's address).
inline constexpr char16_t kUpdateServerHost[] = u"quenlivar.ru";
// The product's web site.
inline constexpr char16_t kProductWebAddress[] = u"http://quenlivar.ru/";

namespace productinfo_detail {
inline QString& UpdateServerHostOverride() {
  static QString host;
  return host;
}
}  // namespace productinfo_detail

// The host the update check asks: kUpdateServerHost unless a test pointed it
// elsewhere.
inline QString UpdateServerHost() {
  const QString& host = productinfo_detail::UpdateServerHostOverride();
  return host.isEmpty() ? QString::fromUtf16(kUpdateServerHost) : host;
}

// For tests: "host" or "host:port" of a local server; empty: the real host again.
inline void OverrideUpdateServerHost(const QString& host) {
  productinfo_detail::UpdateServerHostOverride() = host;
}

}  // namespace app
