// A shared library opened at run time, so that a program linked without it
// still starts where it is missing (the window and the speaker need SDL2,
// pixel graphics in a terminal need libchafa; the terminal tutor needs
// neither). Only front ends use it.
#pragma once

#include <initializer_list>
#include <string>

namespace pc {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Opens the first of `sonames` that loads ("libSDL2-2.0.so.0", ...).
  // Returns false, with the loader's reason in Error(), when none does.
  [[nodiscard]] bool Open(std::initializer_list<const char*> sonames);
  // As Open, but where the environment variable `variable` is set, the
  // library it names instead (tests name one that is not there, to see the
  // program do without).
  [[nodiscard]] bool OpenUnlessNamed(const char* variable, std::initializer_list<const char*> sonames);
  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The address of `name`, or nullptr (the reason then in Error()).
  void* Symbol(const char* name);

  // Resolves `name` into `fn`; false when it is missing.
  template <typename Fn>
  bool Bind(Fn*& fn, const char* name) {
    fn = reinterpret_cast<Fn*>(Symbol(name));
    return fn != nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// A library and its table of functions as a loader binds them: `ok` while
// everything so far has opened and bound, else `error` says why in a line.
struct LibraryBinding {
  DynamicLibrary library;
  bool ok = false;
  std::string error;

  // Opens the first of `sonames`; fails with "`missing` (the loader's reason)".
  [[nodiscard]] bool Open(std::initializer_list<const char*> sonames, const std::string& missing) {
    ok = library.Open(sonames);
    if (!ok) error = missing + " (" + library.Error() + ")";
    return ok;
  }

  // Binds `fn` to `symbol` while all is well; a missing one fails with
  // "`tooOld` (no `symbol`)".
  template <typename Fn>
  void Need(Fn*& fn, const char* symbol, const char* tooOld) {
    if (ok && !library.Bind(fn, symbol)) {
      error = std::string(tooOld) + " (no " + symbol + ")";
      ok = false;
    }
  }
};

// The one binding of type `Binding` (a LibraryBinding with a table
// `functions`), made at the first use and never closed.
template <typename Binding>
struct BoundOnce {
  static Binding& Instance() {
    static Binding* binding = new Binding;
    return *binding;
  }
  // The table, or nullptr when the library did not open or bind.
  static const auto* Functions() {
    Binding& binding = Instance();
    return binding.ok ? &binding.functions : nullptr;
  }
  static const std::string& Error() { return Instance().error; }
};

}  // namespace pc
