// Loaded into a program under test: once the file named by
// GRAFOLIN_CRASH_FILE holds a word, the program faults for real as it says:
// segv (a write through a null pointer), bus (a read of a mapped file cut
// short), fpe (an integer division by zero) or abrt (abort). Programs it
// starts load nothing of it.
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static char path[4096];

static void* Watch(void* unused) {
  (void)unused;
  char kind[16] = {0};
  while (kind[0] == '\0') {
    usleep(20000);
    const int fd = open(path, O_RDONLY);
    if (fd < 0) continue;
    if (read(fd, kind, sizeof kind - 1) < 0) kind[0] = '\0';
    close(fd);
  }
  if (strncmp(kind, "segv", 4) == 0) {
    *(volatile int*)0 = 1;
  } else if (strncmp(kind, "fpe", 3) == 0) {
    volatile int zero = 0, seven = 7;
    volatile int quotient = seven / zero;
    (void)quotient;
  } else if (strncmp(kind, "bus", 3) == 0) {
    char name[] = "/tmp/grafolin-crash-XXXXXX";
    const int fd = mkstemp(name);
    unlink(name);
    if (fd >= 0 && ftruncate(fd, 4096) == 0) {
      volatile char* page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
      if (page != MAP_FAILED && ftruncate(fd, 0) == 0) (void)page[0];
    }
  }
  abort();
}

__attribute__((constructor)) static void Start(void) {
  const char* file = getenv("GRAFOLIN_CRASH_FILE");
  if (file == NULL || strlen(file) >= sizeof path) return;
  strcpy(path, file);
  unsetenv("GRAFOLIN_CRASH_FILE");
  unsetenv("LD_PRELOAD");
  pthread_t thread;
  if (pthread_create(&thread, NULL, Watch, NULL) == 0) pthread_detach(thread);
}
