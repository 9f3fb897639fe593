// Floating-point set-up on Windows: the C runtime's control word, and a vectored
// exception handler that records the run thread's floating-point faults and sends
// the thread back to the frame of runUntilTrap, where the report is written in
// ordinary code.
//
// Doubles on x86-64 are computed with SSE2, whose control and status live in
// MXCSR; _controlfp_s sets its rounding and exception masks. The x87 unit only
// serves library code there: it is set to 53-bit precision and to nearest with
// all its exceptions masked, so a library routine using it never traps. On 32-bit
// x86 the x87 unit does the arithmetic and _controlfp_s sets its precision too.
#include <windows.h>

#include <float.h>

#include <cmath>

#include <cassert>

#include "platform/platform.h"
#include "platform/pow_pass.h"
#include "platform/win32/win32_internal.h"

namespace zandovir::platform {
namespace {

constexpr unsigned kTrappedMask = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;
// Masks in force while the traps are armed: denormal, underflow and inexact pass.
constexpr unsigned kArmedMasks = _MCW_EM & ~kTrappedMask;

// The status bits of _statusfp and _clearfp (the C runtime's values; not every
// float.h spells them out).
constexpr unsigned kStatusInvalid = 0x10;
constexpr unsigned kStatusZeroDivide = 0x08;
constexpr unsigned kStatusOverflow = 0x04;
constexpr unsigned kStatusUnderflow = 0x02;

bool gSetUp = false;
DWORD gRunThread = 0;
// The frame of runUntilTrap, for __builtin_longjmp: it restores the registers and
// unwinds nothing, so it may start from the landing below.
void* gFrame[5];
volatile LONG gFrameSet = 0;
volatile LONG gFault = 0;
volatile LONG gInHandler = 0;
PVOID gHandlerCookie = nullptr;

#if defined(__x86_64__)
// Some C runtimes give the x87 unit the same masks as SSE; it is set apart after
// every change: 0x027F is 53-bit precision, to nearest, every x87 exception masked.
void setX87ToDoublePrecision() {
  const unsigned short control = 0x027F;
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(control));
}
#endif

void setMasks(unsigned masks) {
  unsigned int state = 0;
  _controlfp_s(&state, masks, _MCW_EM);
#if defined(__x86_64__)
  setX87ToDoublePrecision();
#endif
}

#if defined(__x86_64__)

// True when the instruction at `address` is SQRTSD/SQRTSS/SQRTPD/SQRTPS (0F 51 after
// legacy and REX prefixes): an invalid square root has its own report number.
bool isSquareRoot(const void* address) {
  const unsigned char* code = static_cast<const unsigned char*>(address);
  int at = 0;
  while (at < 4 && (code[at] == 0x66 || code[at] == 0xF2 || code[at] == 0xF3 ||
                    (code[at] >= 0x40 && code[at] <= 0x4F))) {
    ++at;
  }
  return code[at] == 0x0F && code[at + 1] == 0x51;
}
#endif

bool found(ArithmeticFault* out, ArithmeticFault fault) {
  *out = fault;
  return true;
}

// The fault of a floating-point exception; false when it is none of ours.
bool trapFault(const EXCEPTION_POINTERS* info, ArithmeticFault* fault) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
#if defined(__x86_64__)
      if (isSquareRoot(info->ExceptionRecord->ExceptionAddress)) return found(fault, ArithmeticFault::squareRoot);
#endif
      return found(fault, ArithmeticFault::invalid);
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return found(fault, ArithmeticFault::divideByZero);
    case EXCEPTION_FLT_OVERFLOW:
      return found(fault, ArithmeticFault::overflow);
    case EXCEPTION_FLT_STACK_CHECK: {
      // The x87 status word's C1 bit tells a push onto a full stack from a pop of
      // an empty one.
#if defined(__x86_64__)
      const unsigned status = info->ContextRecord->FltSave.StatusWord;
#else
      const unsigned status = info->ContextRecord->FloatSave.StatusWord;
#endif
      *fault = (status & 0x0200u) != 0 ? ArithmeticFault::stackOverflow : ArithmeticFault::stackUnderflow;
      return true;
    }
#if defined(__x86_64__)
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS: {
      // SSE reports several flags at once on some systems: read them from MXCSR.
      const unsigned flags = info->ContextRecord->MxCsr & 0x3Fu;
      if (flags & 0x01u) {
        *fault = isSquareRoot(info->ExceptionRecord->ExceptionAddress) ? ArithmeticFault::squareRoot
                                                                          : ArithmeticFault::invalid;
        return true;
      }
      if (flags & 0x04u) return found(fault, ArithmeticFault::divideByZero);
      if (flags & 0x08u) return found(fault, ArithmeticFault::overflow);
      return found(fault, ArithmeticFault::invalid);
    }
#endif
    default:
      return false;
  }
}

// Where the faulting thread resumes once the handler has returned: ordinary code,
// outside the exception's dispatch, that goes back to runUntilTrap's frame.
[[noreturn]] __attribute__((noinline)) void landAfterTrap() { __builtin_longjmp(gFrame, 1); }

// The thread resumes at landAfterTrap on a fresh stretch of its own stack, below
// the faulting frame, with every floating-point exception masked and no flag set.
void resumeAtLanding(CONTEXT* context) {
#if defined(__x86_64__)
  context->Rsp = ((context->Rsp - 256) & ~static_cast<DWORD64>(15)) - 8;
  context->Rip = reinterpret_cast<DWORD64>(&landAfterTrap);
  context->MxCsr = (context->MxCsr | 0x1F80u) & ~0x3Fu;
  context->FltSave.MxCsr = context->MxCsr;
  context->FltSave.ControlWord = 0x027F;
  context->FltSave.StatusWord = 0;
#else
  context->Esp = ((context->Esp - 256) & ~static_cast<DWORD>(15)) - 4;
  context->Eip = reinterpret_cast<DWORD>(&landAfterTrap);
  context->FloatSave.ControlWord |= 0x3Fu;
  context->FloatSave.StatusWord = 0;
#endif
}

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
  if (!gSetUp || GetCurrentThreadId() != gRunThread) return EXCEPTION_CONTINUE_SEARCH;
  ArithmeticFault fault = ArithmeticFault::invalid;
  if (!trapFault(info, &fault)) return EXCEPTION_CONTINUE_SEARCH;
  gInHandler = 1;
  gFault = static_cast<LONG>(fault);
  if (gFrameSet == 0) {
    // A trap outside the run's computation is a fault of the program itself.
    static constexpr char kOutside[] = "floating-point trap outside the run's computation\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kOutside, sizeof kOutside - 1, &written, nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  resumeAtLanding(info->ContextRecord);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void setUpArithmetic() {
  gSetUp = true;
  gRunThread = GetCurrentThreadId();
  if (gHandlerCookie == nullptr) gHandlerCookie = AddVectoredExceptionHandler(1, onException);
  _clearfp();
  unsigned int state = 0;
#if defined(__x86_64__)
  _controlfp_s(&state, _RC_NEAR | _DN_SAVE | kArmedMasks, _MCW_RC | _MCW_DN | _MCW_EM);
  setX87ToDoublePrecision();
#else
  _controlfp_s(&state, _PC_53 | _RC_NEAR | kArmedMasks, _MCW_PC | _MCW_RC | _MCW_EM);
#endif
}

void suspendTraps(bool suspend) {
  _clearfp();
  if (suspend) {
    setMasks(_MCW_EM);
  } else if (gSetUp) {
    setMasks(kArmedMasks);
  }
}

__attribute__((noinline)) bool runUntilTrap(void (*body)(void*), void* context, ArithmeticFault* fault) {
  assert(gFrameSet == 0);
  if (__builtin_setjmp(gFrame) == 0) {
    gFrameSet = 1;
    body(context);
    gFrameSet = 0;
    return false;
  }
  gFrameSet = 0;
  gInHandler = 0;
  // The landing masked every exception; the run's masks come back for what follows.
  _clearfp();
  setMasks(kArmedMasks);
  *fault = static_cast<ArithmeticFault>(gFault);
  return true;
}

bool inTrapHandler() { return gInHandler != 0; }

PowFlags powPass(const double* x, double y, double* out, std::size_t count) {
  unsigned raised = 0;
  {
    const win32::FloatingPointHeld held;
    _clearfp();
    for (std::size_t i = 0; i < count; ++i) out[i] = std::pow(x[i], y);
    raised = _clearfp();
  }
  return PowFlags{(raised & kStatusInvalid) != 0, (raised & kStatusZeroDivide) != 0, (raised & kStatusOverflow) != 0,
                  (raised & kStatusUnderflow) != 0};
}

namespace win32 {

unsigned holdFloatingPoint() {
  unsigned int saved = 0;
  _controlfp_s(&saved, 0, 0);
  setMasks(_MCW_EM);
  return saved;
}

void restoreFloatingPoint(unsigned saved) {
  _clearfp();
  setMasks(saved & _MCW_EM);
}

}  // namespace win32

}  // namespace zandovir::platform
