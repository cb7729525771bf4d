#include "pc/terminal/fatal_signal.h"

#include <signal.h>

#include <atomic>
#include <cstddef>

namespace pc {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kCount = sizeof kSignals / sizeof kSignals[0];

struct sigaction previous[kCount];
void (*handBackFunction)() = nullptr;
std::atomic<bool> handedBack{false};
// A fault from a stack overflow leaves no stack to run the handler on.
alignas(16) char alternateStack[64 * 1024];

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  if (!handedBack.exchange(true) && handBackFunction != nullptr) handBackFunction();
  for (std::size_t i = 0; i < kCount; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
  // A fault the processor raised comes again when the instruction runs
  // again on return, now to the handler before ours; any other is sent
  // again, and goes there once this handler has returned.
  if (sig != SIGABRT && info != nullptr && info->si_code > 0) return;
  ::raise(sig);
}

}  // namespace

void HandBackOnFatalSignal(void (*handBack)()) {
  handBackFunction = handBack;
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &action, &previous[i]);
}

}  // namespace pc
