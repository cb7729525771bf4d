/* Preloaded by without_sdl.sh: a dynamic loader that cannot find SDL2, as on
   a machine where it is not installed, nor (with GRAFOLIN_HIDE_ALSA set)
   ALSA's libasound, which GRAFOLIN_ALSA_LIBRARY replaces with the library it
   names. Every other library loads as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

void* dlopen(const char* file, int mode) {
  static void* (*real)(const char*, int);
  if (real == NULL) real = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
  if (file != NULL && strstr(file, "libSDL2") != NULL) file = "/nonexistent/libSDL2-2.0.so.0";
  if (file != NULL && strstr(file, "libasound") != NULL) {
    if (getenv("GRAFOLIN_HIDE_ALSA") != NULL) file = "/nonexistent/libasound.so.2";
    if (getenv("GRAFOLIN_ALSA_LIBRARY") != NULL) file = getenv("GRAFOLIN_ALSA_LIBRARY");
  }
  return real(file, mode);
}
