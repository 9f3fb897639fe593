// The trap handler only records the fault and jumps back to the run's frame: the
// report is written afterwards, in ordinary code, and the traps stay armed for what
// comes next.
#include <gtest/gtest.h>

#include <optional>

#include "platform/platform.h"
#include "support/failure_capture.h"
#include "support/failure_names.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

volatile double gZero = 0.0;
volatile double gOne = 1.0;
volatile double gHuge = 1.0e300;
volatile double gResult = 0.0;
volatile bool gPastTheFault = false;

void divide(void*) {
  gResult = gOne / gZero;
  gPastTheFault = true;
}
void invalid(void*) {
  gResult = gZero / gZero;
  gPastTheFault = true;
}
void overflow(void*) {
  gResult = gHuge * gHuge;
  gPastTheFault = true;
}
void quiet(void*) { gResult = gOne + gOne; }

// Traps set up for the test, and off again afterwards for the rest of the suite.
struct ArmedTraps {
  ArmedTraps() {
    setUpRunArithmetic();
    platform::suspendTraps(false);
  }
  ~ArmedTraps() { platform::suspendTraps(true); }
};

TEST(TrapFrame, AFaultComesBackOutOfTheFrameWithItsKind) {
  struct Row {
    const char* name;
    void (*body)(void*);
    platform::ArithmeticFault fault;
  } rows[] = {
      {"one / zero",    divide,   platform::ArithmeticFault::divideByZero},
      {"zero / zero",   invalid,  platform::ArithmeticFault::invalid},
      {"huge * huge",   overflow, platform::ArithmeticFault::overflow},
  };
  const ArmedTraps traps;
  // Twice over: the second pass proves the signal is unblocked and the traps armed
  // again once a handler has jumped.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Row& row : rows) {
      gPastTheFault = false;
      platform::ArithmeticFault fault = platform::ArithmeticFault::stackUnderflow;
      EXPECT_TRUE(platform::runUntilTrap(row.body, nullptr, &fault)) << row.name;
      EXPECT_EQ(fault, row.fault) << row.name;
      EXPECT_FALSE(gPastTheFault) << row.name << ": the body went on after its fault";
      EXPECT_FALSE(platform::inTrapHandler()) << row.name;
    }
  }
  platform::ArithmeticFault fault = platform::ArithmeticFault::invalid;
  EXPECT_FALSE(platform::runUntilTrap(quiet, nullptr, &fault));
  EXPECT_EQ(gResult, 2.0);
}

// What the report sees when it is written: were it written by the handler itself,
// inTrapHandler would be true here.
bool gReportedInHandler = true;
[[noreturn]] void noteAndThrow(const FailureReport& report) {
  gReportedInHandler = platform::inTrapHandler();
  test::throwCapturedFailure(report);
}

TEST(TrapFrame, TheReportIsWrittenAfterTheHandlerInOrdinaryCode) {
  const ArmedTraps traps;
  setFailureInterceptor(noteAndThrow);
  std::optional<test::CapturedFailure> seen;
  try {
    auto body = [] { gResult = gHuge * gHuge; };
    reportingTraps(body);
  } catch (const test::CapturedFailure& report) {
    seen = report;
  }
  setFailureInterceptor(nullptr);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->code, FailureCode::mathOverflow);
  EXPECT_EQ(seen->number, 6104);
  EXPECT_FALSE(gReportedInHandler);
}

}  // namespace
}  // namespace zandovir
