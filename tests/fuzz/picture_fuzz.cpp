// The picture files (".Fts"): the fuzzed file is drawn as one of the five
// pictures (the selector, which also picks the graphics adapter) on its
// picture screen.
#include <array>

#include "pc/pc.h"
#include "tests/fuzz/fuzz_support.h"
#include "tutor/graphics/picture.h"
#include "tutor/screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<const char*, 5> kNames = {"N#1.Fts", "Diploma.Fts", "Saludo.Fts", "Libro.Fts",
                                                        "Caballo.Fts"};
  static constexpr std::array<const char*, 4> kAdapters = {"vga", "ega", "cga", "herc"};
  const fuzz::Input in = fuzz::Split(data, size);
  const int picture = in.selector % 5;
  const char* adapter = kAdapters[(in.selector / 5) % 4];
  fuzz::Workspace::Get().Prepare({{kNames[picture], std::string(in.file)}});
  fuzz::Script script;
  script.AtBlock("\r").AtBlock("\r");
  fuzz::RunProgram(
      script,
      [&] {
        pc::SetVideoMode(3);
        tutor::PictureScreen(tutor::Text(" | Debe leer las reglas | | | |           ,  | con atencion | | "
                                         "Presione <Enter> | "),
                             static_cast<std::uint8_t>(picture + 1));
      },
      adapter);
  return 0;
}
