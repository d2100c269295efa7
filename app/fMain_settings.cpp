// The main window's share of the settings file.
#include "app/fMain.h"

#include "app/settingskeys.h"
#include "support/vok_ini.h"

namespace app {

// The settings file is read once and all values go back in one replace of
// it; a failed write throws and leaves the file as it was.
void TMainForm::SaveSettings() {
  using namespace settings;
  vok::IniDocument iniFile;  // the program's own settings file
  vok::SaveFormPlacement(this, kSectionCommon, kPlacementPrefix, iniFile);
  iniFile.WriteBool(kSectionCommon, kPanel, PanelShown());
  const iv::TImageView& view = View();
  iniFile.WriteInteger(kSectionSelection, kBandLeft, view.SelX1());
  iniFile.WriteInteger(kSectionSelection, kBandTop, view.SelY1());
  iniFile.WriteInteger(kSectionSelection, kBandRight, view.SelX2());
  iniFile.WriteInteger(kSectionSelection, kBandBottom, view.SelY2());
  iniFile.WriteInteger(kSectionSelection, kFirstRow, FFirstRowY);
  iniFile.WriteString(kSectionSelection, kPictureFile, FLastPictureFilename);
  iniFile.WriteString(kSectionSelection, kChartFile, FFilename);
  iniFile.Commit();
}

}  // namespace app
