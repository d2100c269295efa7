#pragma once
// The sections and keys of the settings file, named in this one place.

#include <QLatin1String>

namespace app::settings {

inline constexpr QLatin1String kSectionCommon{"common"};
inline constexpr QLatin1String kSectionSelection{"selection"};

// common: the window placement (no key prefix), then the program's own keys.
inline constexpr QLatin1String kPlacementPrefix{""};
inline constexpr QLatin1String kPanel{"panel"};            // Boolean: the tool panel is shown
inline constexpr QLatin1String kShowUpdate{"ShowUpdate"};  // Boolean: the new-version notice may show
inline constexpr QLatin1String kLastUpdate{"lupd"};        // date-time of the last update check

// selection: a record of the last band, first row and files, never read back.
inline constexpr QLatin1String kBandLeft{"x1"};
inline constexpr QLatin1String kBandTop{"y1"};
inline constexpr QLatin1String kBandRight{"x2"};
inline constexpr QLatin1String kBandBottom{"y2"};
inline constexpr QLatin1String kFirstRow{"fy"};
inline constexpr QLatin1String kPictureFile{"file"};
inline constexpr QLatin1String kChartFile{"chart"};

}  // namespace app::settings
