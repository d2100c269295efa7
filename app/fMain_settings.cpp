// The main window's share of the settings file.
#include "app/fMain.h"

#include "app/settingskeys.h"
#include "support/vok_ini.h"

namespace app {

// Each value is written through its own open and close of the settings
// file; a failed write throws and leaves the later keys unwritten.
void TMainForm::SaveSettings() {
  using namespace settings;
  const QString iniFile;  // the program's own settings file
  vok::SaveFormPlacement(this, kSectionCommon, kPlacementPrefix);
  vok::IniWriteBool(iniFile, kSectionCommon, kPanel, PanelShown());
  const iv::TImageView& view = View();
  vok::IniWriteInteger(iniFile, kSectionSelection, kBandLeft, view.SelX1());
  vok::IniWriteInteger(iniFile, kSectionSelection, kBandTop, view.SelY1());
  vok::IniWriteInteger(iniFile, kSectionSelection, kBandRight, view.SelX2());
  vok::IniWriteInteger(iniFile, kSectionSelection, kBandBottom, view.SelY2());
  vok::IniWriteInteger(iniFile, kSectionSelection, kFirstRow, FFirstRowY);
  vok::IniWriteString(iniFile, kSectionSelection, kPictureFile, FLastPictureFilename);
  vok::IniWriteString(iniFile, kSectionSelection, kChartFile, FFilename);
}

}  // namespace app
