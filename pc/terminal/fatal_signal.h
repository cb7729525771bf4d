// A program that dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or of
// SIGABRT first hands its terminal back: a function of its own, which may
// make only async-signal-safe calls, runs once on a stack of its own; then
// the process dies of the same signal, through the handler that was there
// before (a sanitizer's, which reports the fault) or the default action.
#pragma once

namespace pc {

// Installs the handlers; `handBack` runs at most once.
void HandBackOnFatalSignal(void (*handBack)());

}  // namespace pc
