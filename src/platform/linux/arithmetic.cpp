// Floating-point set-up on Linux: traps through feenableexcept and SIGFPE. The
// signal handler records the fault and jumps back to the frame of runUntilTrap; the
// report is written there, in ordinary code.
#include <fenv.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cassert>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define ZANDOVIR_HAVE_MXCSR 1
#endif

#include "platform/platform.h"
#include "platform/pow_pass.h"

namespace zandovir::platform {
namespace {

constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
bool gSetUp = false;
sigjmp_buf gFrame;
volatile sig_atomic_t gFrameSet = 0;
volatile sig_atomic_t gFault = 0;
volatile sig_atomic_t gInHandler = 0;

ArithmeticFault faultOf(int signalCode) {
  switch (signalCode) {
    case FPE_FLTDIV: return ArithmeticFault::divideByZero;
    case FPE_FLTOVF: return ArithmeticFault::overflow;
    case FPE_FLTINV: return ArithmeticFault::invalid;
    case FPE_INTDIV: return ArithmeticFault::divideByZero;
    default: return ArithmeticFault::invalid;
  }
}

// Only async-signal-safe work: the environment masked again, the fault kept, a jump.
void onSignal(int, siginfo_t* info, void*) {
  gInHandler = 1;
  fedisableexcept(FE_ALL_EXCEPT);
  feclearexcept(FE_ALL_EXCEPT);
  gFault = static_cast<sig_atomic_t>(faultOf(info->si_code));
  if (gFrameSet != 0) siglongjmp(gFrame, 1);
  static constexpr char kOutside[] = "floating-point trap outside the run's computation\n";
  const ssize_t written = write(STDERR_FILENO, kOutside, sizeof kOutside - 1);
  static_cast<void>(written);
  abort();
}

}  // namespace

void setUpArithmetic() {
  gSetUp = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  // Doubles on x86-64 already use 53-bit SSE arithmetic; rounding is to nearest.
  fesetround(FE_TONEAREST);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kTrapped);
}

bool runUntilTrap(void (*body)(void*), void* context, ArithmeticFault* fault) {
  assert(gFrameSet == 0);
  // The signal mask is saved with the frame: SIGFPE, blocked while its handler runs,
  // is unblocked again when the handler jumps here.
  if (sigsetjmp(gFrame, 1) == 0) {
    gFrameSet = 1;
    body(context);
    gFrameSet = 0;
    return false;
  }
  gFrameSet = 0;
  gInHandler = 0;
  // The handler masked the traps; they were armed when the fault came, so they are
  // again for what follows (a failure report turns them off itself).
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kTrapped);
  *fault = static_cast<ArithmeticFault>(gFault);
  return true;
}

bool inTrapHandler() { return gInHandler != 0; }

void suspendTraps(bool suspend) {
  feclearexcept(FE_ALL_EXCEPT);
  if (suspend) {
    fedisableexcept(FE_ALL_EXCEPT);
  } else if (gSetUp) {
    feenableexcept(kTrapped);
  }
}

PowFlags powPass(const double* x, double y, double* out, std::size_t count) {
#ifdef ZANDOVIR_HAVE_MXCSR
  // The control register is saved and restored directly: far cheaper than the
  // full floating-point environment, and pow runs once or twice per node.
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr((saved | 0x1F80u) & ~0x3Fu);
  for (std::size_t i = 0; i < count; ++i) out[i] = std::pow(x[i], y);
  const unsigned int raised = _mm_getcsr();
  _mm_setcsr(saved & ~0x3Fu);
  return PowFlags{(raised & 0x01u) != 0, (raised & 0x04u) != 0, (raised & 0x08u) != 0, (raised & 0x10u) != 0};
#else
  fenv_t saved;
  feholdexcept(&saved);
  for (std::size_t i = 0; i < count; ++i) out[i] = std::pow(x[i], y);
  const PowFlags flags{fetestexcept(FE_INVALID) != 0, fetestexcept(FE_DIVBYZERO) != 0,
                       fetestexcept(FE_OVERFLOW) != 0, fetestexcept(FE_UNDERFLOW) != 0};
  feclearexcept(FE_ALL_EXCEPT);
  fesetenv(&saved);
  feclearexcept(FE_ALL_EXCEPT);
  return flags;
#endif
}

}  // namespace zandovir::platform
