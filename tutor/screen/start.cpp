// The file check and the random stir of start-up, which the help viewer and
// the title screen use too.
#include "tutor/screen/start.h"

#include "pc/pc.h"
#include "tutor/screen/dialog.h"

namespace tutor {

bool CheckFile(const Text& name, const Text& problemText) {
  const bool present = pc::FileExists(name.View());
  if (!present) MessageDialog(0, 12, Text("Problema ") + problemText + name, "Ok", "", false);
  return present;
}

void StirRandom() {
  const int hundredths = pc::GetTime().hundredths;
  for (int i = 0; i < hundredths; ++i) pc::Random(777);
}

}  // namespace tutor
