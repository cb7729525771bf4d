// Run-time loading of shared libraries through the system's dynamic loader.
#include "pc/dynamic_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pc {

// Symbol addresses handed out earlier must not be used once this object is gone.
DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool DynamicLibrary::Open(std::initializer_list<const char*> sonames) {
  // A second call keeps the library already open and ignores its names.
  if (handle_ != nullptr) return true;
  error_.clear();
  for (const char* soname : sonames) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return true;
    const char* why = dlerror();
    // Two failures read as "first reason; second reason".
    if (!error_.empty()) error_ += "; ";
    error_ += why != nullptr ? why : soname;
  }
  return false;
}

bool DynamicLibrary::OpenUnlessNamed(const char* variable, std::initializer_list<const char*> sonames) {
  const char* named = std::getenv(variable);
  // A set variable replaces the whole list, with no fallback to `sonames`.
  return named != nullptr ? Open({named}) : Open(sonames);
}

void* DynamicLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  // Drops any stale loader error, so the dlerror() below explains this lookup.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : std::string("no symbol ") + name;
  }
  return address;
}

}  // namespace pc
