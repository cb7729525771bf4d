// The help files ("Ejerc" n ".Hlp", GF_PRAC.HLP): the fuzzed file is shown in
// the help viewer as F1 shows it, and paged through.
#include "pc/pc.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/screen/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Workspace::Get().Prepare({{"Ejerc1.Hlp", std::string(reinterpret_cast<const char*>(data), size)}});
  fuzz::Script script;
  for (std::uint8_t key : {pc::scan::PgDn, pc::scan::PgDn, pc::scan::Down, pc::scan::PgDn, pc::scan::Up,
                           pc::scan::PgUp, pc::scan::PgUp, pc::scan::Down, pc::scan::F1}) {
    script.Extended(key);
  }
  script.AtBlock("x").AtBlock("\r").AtBlock("\x1b");
  fuzz::RunProgram(script, [] {
    pc::SetVideoMode(3);
    tutor::ShowHelpFile(tutor::Text("Ejerc1.Hlp"), 5, 5, 62, 12);
  });
  return 0;
}
