/*
 * Creates three hidden link buttons with consecutive ids from firstId, and on each Place lays them
 * out from the skin's layout keys with the downloaded programme pictures or event banner. Owns and
 * LinkOf map a button id to the global address it opens; when the skin's own banner stands in, the
 * event address becomes the service's home page.
 */
#include "linkbuttons.h"

#include <QFile>

#include "bitmaphelpers.h"
#include "programmedata.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "stringids.h"
#include "stringtable.h"

CLinkButtons::CLinkButtons(QWidget* parent, int firstId) {
  const int names[3] = {str::kProgramPage1, str::kProgramPage2, str::kEventPage};
  for (int i = 0; i < 3; ++i) {
    buttons_[i] = new CSkinButton(firstId + i, parent);
    buttons_[i]->SetLink(true);
    buttons_[i]->setAccessibleName(LoadResString(names[i]));
    buttons_[i]->hide();
  }
}

void CLinkButtons::PlaceOne(CSkinButton* button, const std::string& skinInfo, const char* key, const QString& picture) {
  int xy[2];
  // A layout without the key leaves the button as it was; with it, the button first goes to the
  // hidden state and is placed only when it has a picture.
  if (!CSkinLayout::GetKeyValues(skinInfo, key, xy, 2)) return;
  button->SetState(CSkinButton::kHidden);
  if (!picture.isEmpty()) {
    button->LoadBitmaps(picture, picture, QString(), CSkinButton::kPushButton, true);
    button->SetTransparentColor(kKeyColor);
    button->PlaceAt(xy[0], xy[1]);
  }
  button->update();
}

void CLinkButtons::Place(const std::string& skinInfo) {
  auto existing = [](const QString& path) { return !path.isEmpty() && QFile::exists(path) ? path : QString(); };
  // The programme code goes into file names only when it is a plain file name; otherwise both
  // programme buttons get no picture.
  bool plain = IsPlainFileName(g_strProgCode);
  PlaceOne(buttons_[0], skinInfo, "[MAIN_LINK1]", plain ? existing(DownloadPath(g_strProgCode + "_1.bmp")) : QString());
  PlaceOne(buttons_[1], skinInfo, "[MAIN_LINK2]", plain ? existing(DownloadPath(g_strProgCode + "_2.bmp")) : QString());

  QString banner = existing(DownloadPath("event.bmp"));
  if (banner.isEmpty()) {
    banner = existing(SkinFilePath("/event_null.bmp"));
    // The skin's own banner leads to the home page, whatever the event said.
    if (!banner.isEmpty()) g_strEventLink = TServiceConfig::Current().ServiceUrl();
  }
  PlaceOne(buttons_[2], skinInfo, "[MAIN_LINK3]", banner);
}

void CLinkButtons::Hide() {
  for (CSkinButton* b : buttons_) {
    b->hide();
    b->update();
  }
}

bool CLinkButtons::Owns(int id) const {
  for (CSkinButton* b : buttons_)
    if (b->GetDlgCtrlID() == id) return true;
  return false;
}

std::string CLinkButtons::LinkOf(int id) const {
  // Same order as the buttons, so id firstId+2 opens the event link.
  const std::string* links[3] = {&g_strProgLink1, &g_strProgLink2, &g_strEventLink};
  for (int i = 0; i < 3; ++i)
    if (buttons_[i]->GetDlgCtrlID() == id) return *links[i];
  return {};
}
