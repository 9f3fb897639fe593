// Compiled by the test shipped_layouts_checked_at_build: with PROBE_LAYOUT a layout
// the compiler refuses, this file must not compile; with a good one it must.
#include "textio/layout_compiler.h"

#ifndef PROBE_LAYOUT
#define PROBE_LAYOUT "(3(1P,E24.15))"
#endif

constexpr zandovir::CompiledLayout kProbe = zandovir::shippedLayout(PROBE_LAYOUT);
static_assert(kProbe.stepCount > 0);
int main() { return 0; }
