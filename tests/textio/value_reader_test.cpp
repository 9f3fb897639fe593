// The free-form value reader, fed exact bytes through an in-memory file table.
#include <fenv.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "textio/failure.h"
#include "textio/text_file.h"
#include "textio/value_reader.h"
#include "support/failure_capture.h"
#include "support/failure_names.h"
#include "support/memory_disk.h"
#include "support/test_seed.h"

namespace zandovir {
namespace {

using namespace std::literals;
using platform::NativeFile;
using platform::SysError;
using test::CapturedFailure;
using test::memoryDisk;
using enum FailureCode;

// Rows with this position skip the position check; every failing row carries it, since a failure's
// position is never compared.
constexpr std::uint64_t kAnyPosition = UINT64_MAX;

// A failed read leaves its file open, as the exit sequence would find it; the next
// case must not meet it.
template <class Body>
std::optional<CapturedFailure> captureFailure(Body&& body) {
  return test::captureFailureClosingFiles(std::forward<Body>(body));
}

using test::printable;

// Reads go through the memory disk disk_, which exists before SetUp creates file_. TearDown closes
// every file while disk_ still exists, because members are destroyed only after TearDown.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::make_unique<TextFile>();
  }
  void TearDown() override { closeAllTextFilesAtExit(); }

  // Opens a file holding exactly bytes; reads hand out at most chunk bytes each.
  TextFile& open(std::string_view bytes, std::size_t chunk = 0) {
    // The tables reopen the one TextFile for every row, so the previous row's file is closed
    // before case.dat gets the new bytes.
    if (file_->mode != FileMode::closed) closeTextFile(*file_);
    memoryDisk().files["case.dat"] = std::string(bytes);
    // Chunk 0 gives whole reads; 1 and 3 cut each read to at most that many bytes.
    memoryDisk().chunk = chunk;
    // The read counter starts again with each file, so failingRead counts the reads of this file
    // only.
    memoryDisk().readCalls = 0;
    bool alreadyOpen = false;
    // The open returns its SysError, which must be none; the alreadyOpen flag is not checked.
    EXPECT_EQ(tryOpenTextFile(*file_, "case.dat", &alreadyOpen), SysError::none);
    return *file_;
  }

  test::MemoryDiskInUse disk_;
  test::ThrownFailures thrown_;
  std::unique_ptr<TextFile> file_;
};

// Every table runs with whole reads and with reads cut to a few bytes, so records
// and values run across buffer refills.
constexpr std::size_t kChunks[] = {0, 1, 3};

// --- Integers ------------------------------------------------------------------

struct IntegerCase {
  std::string_view bytes;
  FailureCode failure;
  std::int32_t value;       // expected target; kUnchanged for a null value
  std::uint64_t position;   // where the next read starts
};
// -77 is a value that no success row of the integer tables expects, so seeing it means the read
// left the target alone.
constexpr std::int32_t kUnchanged = -77;

// For every chunk size and row, this opens the bytes, scans one integer and compares its code.
// Only a success row compares the value and, unless it is kAnyPosition, the offset of the next
// read. In "51   numero de pontos\n7\n" the remark after the blank is skipped with its LF, so the
// next read is at 22, where "7" starts.
void checkIntegers(const std::vector<IntegerCase>& cases,
                   const std::function<TextFile&(std::string_view, std::size_t)>& open) {
  for (std::size_t chunk : kChunks) {
    for (const IntegerCase& row : cases) {
      SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\", chunk " + std::to_string(chunk));
      TextFile& file = open(row.bytes, chunk);
      std::int32_t target = kUnchanged;
      EXPECT_EQ(scanInteger(file, &target), row.failure);
      if (row.failure == none) {
        EXPECT_EQ(target, row.value);
        if (row.position != kAnyPosition) {
          EXPECT_EQ(logicalPosition(file), row.position);
        }
      }
    }
  }
}

// A blank, comma, slash or tab ends the value, and the rest of its record is skipped. Blank
// records before the value are passed over: "\n\n   \n\t \n51\n" gives 51, with the next read at
// 12. Rows without a final LF end at the end of the data, at 2 and 5. A sign alone reads as 0, and
// in "2*51" the repeat count still yields 51.
TEST_F(ReaderTest, IntegerSyntax) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkIntegers({
      // bytes                       failure  value        next record at
      {"51\n7\n",                    none,    51,           3},
      {"51   numero de pontos\n7\n", none,    51,          22},
      {"51 pontos\n",                none,    51,          10},
      {"51,pontos\n",                none,    51,          10},
      {"51/pontos\n",                none,    51,          10},
      {"51\tpontos\n",               none,    51,          10},
      {"+7\n",                       none,    7,            3},
      {"-7\n",                       none,    -7,           3},
      {"007\n",                      none,    7,            4},
      {"-\n",                        none,    0,            2},
      {"+\n",                        none,    0,            2},
      {"2147483647\n",               none,    2147483647,  11},
      {"-2147483647\n",              none,    -2147483647, 12},
      {"-2147483648\n",              none,    INT32_MIN,   12},
      {"\n\n   \n\t \n51\n",         none,    51,          12},
      {"\r\n  \r\n51\r\n7\r\n",      none,    51,          10},
      {"51\r\n7\r\n",                none,    51,           4},
      {"51",                         none,    51,           2},
      {"   51",                      none,    51,           5},
      {"51 \x1A\n7\n",               none,    51,           5},
      {"2*51\n",                     none,    51,           5},
      {"1*51\n",                     none,    51,           5},
      {"#3*51\n",                    none,    51,           6},
  }, opener);
}

// The form is base#digits, with a base from 2 to 36 and letters of either case; a bare "#" means
// base 16. The digits are taken as a 32-bit pattern, so "16#FFFFFFFF" is -1 and "-16#FFFFFFFF"
// negates that to 1. "36#Zz": Z is 35, so 35 * 36 + 35 = 1295.
TEST_F(ReaderTest, IntegerBasedForm) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkIntegers({
      // bytes                                 failure  value         next record at
      {"16#FF\n",                              none,    255,           6},
      {"16#ff\n",                              none,    255,           6},
      {"#FF\n",                                none,    255,           4},
      {"-#FF\n",                               none,    -255,          5},
      {"+16#FF\n",                             none,    255,           7},
      {"-16#FF\n",                             none,    -255,          7},
      {"2#1010\n",                             none,    10,            7},
      {"8#777\n",                              none,    511,           6},
      {"36#Zz\n",                              none,    35 * 36 + 35,  6},
      {"016#10\n",                             none,    16,            7},
      {"10#2147483647\n",                      none,    2147483647,   14},
      {"16#7FFFFFFF\n",                        none,    2147483647,   12},
      {"16#FFFFFFFF\n",                        none,    -1,           12},
      {"16#80000000\n",                        none,    INT32_MIN,    12},
      {"-16#FFFFFFFF\n",                       none,    1,            13},
      {"-16#80000000\n",                       none,    INT32_MIN,    13},
      {"2#11111111111111111111111111111111\n", none,    -1,           35},
      {"16#\n",                                none,    0,             4},
      {"#\n",                                  none,    0,             2},
  }, opener);
}

// Each row names the failure its bytes must give. The three bytes before "51" are refused, not
// skipped. Ctrl-Z straight after the digits is a bad character, while after a blank it belongs to
// the remark. "-2*51" and "*51" both count as a zero repeat. "3*\n" fails because the null count
// takes the next record, and there is none.
TEST_F(ReaderTest, IntegerFailures) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkIntegers({
      // a character other than sign and digits
      {"51pontos\n",                            integerBadCharacter,    0, kAnyPosition},
      {"100.\n",                                integerBadCharacter,    0, kAnyPosition},
      {"1E2\n",                                 integerBadCharacter,    0, kAnyPosition},
      {"10.5\n",                                integerBadCharacter,    0, kAnyPosition},
      {"5-\n",                                  integerBadCharacter,    0, kAnyPosition},
      {"+-5\n",                                 integerBadCharacter,    0, kAnyPosition},
      {"\xEF\xBB\xBF" "51\n",                   integerBadCharacter,    0, kAnyPosition},
      {"51\x1A\n",                              integerBadCharacter,    0, kAnyPosition},
      {"99999999999x\n",                        integerBadCharacter,    0, kAnyPosition},
      {"2#102\n",                               integerBadCharacter,    0, kAnyPosition},
      {"16#G\n",                                integerBadCharacter,    0, kAnyPosition},
      {"16#-1\n",                               integerBadCharacter,    0, kAnyPosition},
      {"1x#5\n",                                integerBadCharacter,    0, kAnyPosition},
      // outside -2147483648 to 2147483647
      {"2147483648\n",                          integerOutOfRange,      0, kAnyPosition},
      {"+2147483648\n",                         integerOutOfRange,      0, kAnyPosition},
      {"-2147483649\n",                         integerOutOfRange,      0, kAnyPosition},
      {"-02147483648\n",                        integerOutOfRange,      0, kAnyPosition},
      {"99999999999999999999999\n",             integerOutOfRange,      0, kAnyPosition},
      {"10#2147483648\n",                       integerOutOfRange,      0, kAnyPosition},
      {"-10#2147483648\n",                      integerOutOfRange,      0, kAnyPosition},
      {"16#100000000\n",                        integerOutOfRange,      0, kAnyPosition},
      {"2#111111111111111111111111111111111\n", integerOutOfRange,      0, kAnyPosition},
      // based form
      {"37#1\n",                                basedIntegerBadBase,    0, kAnyPosition},
      {"1#1\n",                                 basedIntegerBadBase,    0, kAnyPosition},
      {"0#0\n",                                 basedIntegerBadBase,    0, kAnyPosition},
      {"99999999999999#1\n",                    basedIntegerBadBase,    0, kAnyPosition},
      {"16#FF#\n",                              basedIntegerSecondSign, 0, kAnyPosition},
      {"16##1\n",                               basedIntegerSecondSign, 0, kAnyPosition},
      {"##\n",                                  basedIntegerSecondSign, 0, kAnyPosition},
      // quoted or parenthesised
      {"'51'\n",                                quotedNumber,           0, kAnyPosition},
      {"\"51\"\n",                              quotedNumber,           0, kAnyPosition},
      {"(51)\n",                                quotedNumber,           0, kAnyPosition},
      // repeat counts
      {"0*51\n",                                repeatCountZero,        0, kAnyPosition},
      {"*51\n",                                 repeatCountZero,        0, kAnyPosition},
      {"-2*51\n",                               repeatCountZero,        0, kAnyPosition},
      {"2*3*51\n",                              repeatCountTwice,       0, kAnyPosition},
      {"2**\n",                                 repeatCountTwice,       0, kAnyPosition},
      {"x*51\n",                                repeatCountNotInteger,  0, kAnyPosition},
      {"Caso*1\n",                              repeatCountNotInteger,  0, kAnyPosition},
      // the end of the data before a value or before the end of its record
      {"",                                      readPastEnd,            0, kAnyPosition},
      {"\n",                                    readPastEnd,            0, kAnyPosition},
      {"  \n\t\n   ",                           readPastEnd,            0, kAnyPosition},
      {"\r\n\r\n",                              readPastEnd,            0, kAnyPosition},
      {"(51",                                   readPastEnd,            0, kAnyPosition},
      {"'51",                                   readPastEnd,            0, kAnyPosition},
      {"3*\n",                                  readPastEnd,            0, kAnyPosition},
  }, opener);
}

// A comma, slash, empty quotes or empty parentheses give a null value: the target keeps kUnchanged
// and the rest of the record is skipped. So the 51 in "  ,  51\n" is never read, and the next read
// is at 8. A count followed by a separator or blank is null too, and "3*" at a line end also takes
// "5\n", which moves the next read to 5.
TEST_F(ReaderTest, IntegerNullValues) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkIntegers({
      // bytes           failure  value       next record at
      {",\n7\n",         none,    kUnchanged, 2},
      {"  ,  51\n7\n",   none,    kUnchanged, 8},
      {"/\n7\n",         none,    kUnchanged, 2},
      {"''\n7\n",        none,    kUnchanged, 3},
      {"\"\"\n7\n",      none,    kUnchanged, 3},
      {"()\n7\n",        none,    kUnchanged, 3},
      {"( )\n7\n",       none,    kUnchanged, 4},
      {"3*,\n7\n",       none,    kUnchanged, 4},
      {"3* 51\n7\n",     none,    kUnchanged, 6},
      {"3*/\n7\n",       none,    kUnchanged, 4},
      // a count at the end of its line is null and takes the next line with it
      {"3*\n5\n7\n",     none,    kUnchanged, 5},
      {"3*\r\n5\r\n7\n", none,    kUnchanged, 7},
  }, opener);
}

// --- Reals ---------------------------------------------------------------------

struct RealCase {
  std::string_view bytes;
  FailureCode failure;
  double value;  // compared bit for bit; kUnchangedReal for a null value
  std::uint64_t position;
};
// The real is compared bit for bit like every other value; -77.0 is a value no success row
// expects.
constexpr double kUnchangedReal = -77.0;

// Traps as the run has them, so a conversion that raised one would end the test.
struct TrapsOn {
  // Flags are cleared first so that a flag left raised by earlier code cannot trap at once.
  // Underflow and inexact stay untrapped, so subnormal and rounded results in the tables do not
  // end the test.
  TrapsOn() {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~TrapsOn() {
    // Traps are off and flags cleared, so code after the guard runs as it would without it.
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
  }
};

// The guard must really trap, or the conversions under it prove nothing. Without
// the trap the body exits normally; a sanitizer turns the signal into exit code 1.
TEST(TrapGuard, TrapsDivisionByZero) {
  // volatile keeps 1.0 / 0.0 from being folded at compile time, so the division runs under the
  // guard. Reaching _Exit(0) is a normal exit, which fails the death check.
  EXPECT_DEATH(
      {
        TrapsOn traps;
        volatile double zero = 0.0;
        volatile double quotient = 1.0 / zero;
        (void)quotient;
        std::_Exit(0);
      },
      "");
}

// The traps are on only for the scan itself, not for the comparisons after it.
FailureCode scanRealTrapped(TextFile& file, double* target) {
  TrapsOn traps;
  return scanReal(file, target);
}

// %a prints the exact bits as a hexadecimal float, so neighbouring doubles look different in the
// message.
std::string hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

void checkReals(const std::vector<RealCase>& cases,
                const std::function<TextFile&(std::string_view, std::size_t)>& open) {
  for (std::size_t chunk : kChunks) {
    for (const RealCase& row : cases) {
      SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\", chunk " + std::to_string(chunk));
      TextFile& file = open(row.bytes, chunk);
      double target = kUnchangedReal;
      EXPECT_EQ(scanRealTrapped(file, &target), row.failure);
      if (row.failure == none) {
        // Comparing bits tells -0.0 from 0.0, which EXPECT_EQ on doubles would count as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(target), std::bit_cast<std::uint64_t>(row.value))
            << hex(target) << " instead of " << hex(row.value);
        if (row.position != kAnyPosition) {
          EXPECT_EQ(logicalPosition(file), row.position);
        }
      }
    }
  }
}

// Numbers without a point or exponent read as reals. In "1.5+3" and "1.5-3" a sign starts the
// exponent without a letter, and D or d works like E. "0,5" is 0 followed by a separator, not a
// decimal comma. "1.5\r7\r" is one record, because a CR alone ends none, so the next read is at 6,
// the end of the data. "0e999999999999" is zero, since its huge exponent scales no digit.
TEST_F(ReaderTest, RealSyntax) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkReals({
      // bytes                                  failure  value                 next record at
      {"1.0\n",                                 none,    1.0,                   4},
      {"0\n",                                   none,    0.0,                   2},
      {"3\n",                                   none,    3.0,                   2},
      {"5.\n",                                  none,    5.0,                   3},
      {".5\n",                                  none,    0.5,                   3},
      {"-.5\n",                                 none,    -0.5,                  4},
      {"+2.5\n",                                none,    2.5,                   5},
      {"-0\n",                                  none,    -0.0,                  3},
      {"1.0D2\n",                               none,    100.0,                 6},
      {"1.0d2\n",                               none,    100.0,                 6},
      {"1.2E-5\n",                              none,    1.2e-5,                7},
      {"1.2e+5\n",                              none,    1.2e5,                 7},
      {"2.1e11\n",                              none,    2.1e11,                7},
      {"1.0E-4\n",                              none,    1.0e-4,                7},
      {"1.5+3\n",                               none,    1500.0,                6},
      {"1.5-3\n",                               none,    1.5e-3,                6},
      {"2.+1\n",                                none,    20.0,                  5},
      {".5D-0001\n",                            none,    0.05,                  9},
      {"0.1\n",                                 none,    0x1.999999999999ap-4,  4},
      {"45.0, condutividade\n",                 none,    45.0,                 20},
      {"0,5\n",                                 none,    0.0,                   4},
      {"1,5\n7\n",                              none,    1.0,                   4},
      {"1.5/\n",                                none,    1.5,                   5},
      {"\t1.5\tx\n",                            none,    1.5,                   7},
      {"2*1.5\n",                               none,    1.5,                   6},
      {"\n\n1.5",                               none,    1.5,                   5},
      {"1.5\r\n",                               none,    1.5,                   5},
      {"1.5\r7\r",                              none,    1.5,                   6},
      {"000000000000000000000000000001.5\n",    none,    1.5,                  33},
      {"0.000000000000000000000000000012345\n", none,    1.2345e-29,           36},
      {"0e999999999999\n",                      none,    0.0,                  15},
      // null values
      {",\n",                                   none,    kUnchangedReal,        2},
      {"/\n",                                   none,    kUnchangedReal,        2},
      {"''\n",                                  none,    kUnchangedReal,        3},
      {"()\n",                                  none,    kUnchangedReal,        3},
      {"4*,\n",                                 none,    kUnchangedReal,        4},
  }, opener);
}

// Above DBL_MAX the decision point is halfway between DBL_MAX and 2^1024, about
// 1.7976931348623158079372897e308. 1.7976931348623159e308 lies beyond it and fails, while
// 1.7976931348623158e308 lies below it and rounds to DBL_MAX. "17976931348623158079372900e283" has
// 26 digits; its first 25, with the exponent raised by 1, still lie beyond. At the bottom nothing
// fails: below half the least subnormal the result is zero, with its sign kept.
TEST_F(ReaderTest, RealRange) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkReals({
      // bytes                                failure         value                    next at
      {"1e400\n",                             realOutOfRange, 0.0,                     kAnyPosition},
      {"-1e400\n",                            realOutOfRange, 0.0,                     kAnyPosition},
      {"1e99999999999999999999\n",            realOutOfRange, 0.0,                     kAnyPosition},
      {"-1.7976931348623159e308\n",           realOutOfRange, 0.0,                     kAnyPosition},
      {"1.79769313486231580793729e308\n",     realOutOfRange, 0.0,                     kAnyPosition},
      {"17976931348623158079372900e283\n",    realOutOfRange, 0.0,                     kAnyPosition},
      {"1.7976931348623157e308\n",            none,           DBL_MAX,                           23},
      {"-1.7976931348623158e308\n",           none,           -DBL_MAX,                          24},
      {"1.797693134862315807937289e308\n",    none,           DBL_MAX,                           31},
      // digits past the 25th cannot reach the overflow midpoint
      {"1.797693134862315807937289999e308\n", none,           DBL_MAX,                           34},
      {"2.2250738585072014e-308\n",           none,           DBL_MIN,                           24},
      {"2.2250738585072009e-308\n",           none,           0x0.fffffffffffffp-1022,           24},
      {"4.9e-324\n",                          none,           0x1p-1074,                          9},
      {"2.4703282292062328e-324\n",           none,           0x1p-1074,                         24},
      {"2.4703282292062327e-324\n",           none,           0.0,                               24},
      {"-2.4703282292062327e-324\n",          none,           -0.0,                              25},
      {"1e-330\n",                            none,           0.0,                                7},
      {"1e-400\n",                            none,           0.0,                                7},
      {"-1e-400\n",                           none,           -0.0,                               8},
      {"1e-99999999999999999999\n",           none,           0.0,                               24},
  }, opener);
}

// Only the first 25 significant digits count, truncated rather than rounded.
// "1.000000000000000111022302462515654" becomes 1000000000000000111022302e-24, just below the tie
// at 1 + 2^-53, so it reads as 1.0; "1.000000000000000111022303" lies above the tie.
// "9007199254740993.0000000001" has 26 digits; dropping the last leaves the exact tie 2^53 + 1,
// which goes to the even 2^53.
TEST_F(ReaderTest, RealUsesFirstTwentyFiveDigits) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  // 1 + 2^-53 = 1.00000000000000011102230246251565404236316680908203125 lies halfway
  // between 1 and the next double: the rounding hangs on digits past the 25th.
  checkReals({
      // bytes                                     failure  value                        next at
      {"1.000000000000000111022302462515654\n",    none,    1.0,                         36},
      {"1.00000000000000011102230246251565404236316680908203125\n", none,    1.0,                         56},
      {"1000000000000000111022302462515654e-33\n", none,    1.0,                         39},
      {"1.000000000000000111022303\n",             none,    0x1.0000000000001p+0,        27},
      {"1.0000000000000001110223030000000\n",      none,    0x1.0000000000001p+0,        34},
      // 2^53 + 1 is halfway between 2^53 and 2^53 + 2: truncated to the tie it is even
      {"9007199254740993.0000000001\n",            none,    9007199254740992.0,          28},
      {"9007199254740993.000000001\n",             none,    9007199254740994.0,          27},
      // a truncated digit before the point still counts in the magnitude
      {"123456789012345678901234567890\n",         none,    1234567890123456789012345e5, 31},
  }, opener);
}

// Only E and D forms and signed exponents parse. Stray letters, a second point, a bare sign or
// point, hexadecimal floats, inf and nan are invalid. Quotes or parentheses around a number give
// quotedNumber, not a null value.
TEST_F(ReaderTest, RealFailures) {
  auto opener = [this](std::string_view b, std::size_t c) -> TextFile& { return open(b, c); };
  checkReals({
      {"1.0.0\n",              realInvalid,      0.0, kAnyPosition},
      {"e5\n",                 realInvalid,      0.0, kAnyPosition},
      {"E5\n",                 realInvalid,      0.0, kAnyPosition},
      {"+\n",                  realInvalid,      0.0, kAnyPosition},
      {"-\n",                  realInvalid,      0.0, kAnyPosition},
      {".\n",                  realInvalid,      0.0, kAnyPosition},
      {".e5\n",                realInvalid,      0.0, kAnyPosition},
      {"1e\n",                 realInvalid,      0.0, kAnyPosition},
      {"1e+\n",                realInvalid,      0.0, kAnyPosition},
      {"1+\n",                 realInvalid,      0.0, kAnyPosition},
      {"1.5x\n",               realInvalid,      0.0, kAnyPosition},
      {"1..5\n",               realInvalid,      0.0, kAnyPosition},
      {"1e5.0\n",              realInvalid,      0.0, kAnyPosition},
      {"1e5e5\n",              realInvalid,      0.0, kAnyPosition},
      {"1e+-5\n",              realInvalid,      0.0, kAnyPosition},
      {"--1\n",                realInvalid,      0.0, kAnyPosition},
      {"1.5q3\n",              realInvalid,      0.0, kAnyPosition},
      {"inf\n",                realInvalid,      0.0, kAnyPosition},
      {"nan\n",                realInvalid,      0.0, kAnyPosition},
      {"0x1p3\n",              realInvalid,      0.0, kAnyPosition},
      {"1.5pontos\n",          realInvalid,      0.0, kAnyPosition},
      {"\xEF\xBB\xBF" "1.5\n", realInvalid,      0.0, kAnyPosition},
      {"'1.5'\n",              quotedNumber,     0.0, kAnyPosition},
      {"(1.5)\n",              quotedNumber,     0.0, kAnyPosition},
      {"(1.5, 2.5)\n",         quotedNumber,     0.0, kAnyPosition},
      {"0*1.5\n",              repeatCountZero,  0.0, kAnyPosition},
      {"2*2*1.5\n",            repeatCountTwice, 0.0, kAnyPosition},
      {"",                     readPastEnd,      0.0, kAnyPosition},
      {"\n \n",                readPastEnd,      0.0, kAnyPosition},
  }, opener);
}

// --- Texts ---------------------------------------------------------------------

std::string padded(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

struct TextCase {
  std::string bytes;
  int width;
  FailureCode failure;
  std::string text;  // the whole field after the read
  std::uint64_t position;
};

// An undelimited text ends at a blank, comma or slash; quotes keep blanks, and a doubled quote
// stands for one. Inside parentheses, blanks and tabs are dropped and a slash ends the text, so
// "(a b, c)" gives "ab,c". A quoted text that runs past its record goes on without the next
// record's first byte: "'Barra de\n  teste'" keeps " teste" and reads "Barra de teste". Other
// bytes, Ctrl-Z included, are kept as they are.
TEST_F(ReaderTest, Texts) {
  // NUL bytes, which padding never writes, so a field that a null value left alone still reads as
  // NULs.
  const std::string unchanged10(10, '\0');
  const std::string longTitle(130, 'x');
  const std::string quotedLong = "'" + std::string(60, 'a') + std::string(70, 'b') + "'\n";
  const std::vector<TextCase> cases = {
      // bytes                               width failure field                        next at
      {"Barra de teste\n",                    10,   none,  padded("Barra", 10),            15},
      {"'Barra de teste'\n",                  20,   none,  padded("Barra de teste", 20),   17},
      {"'Barra de teste'  remark\n",          20,   none,  padded("Barra de teste", 20),   25},
      {"'d''agua'\n",                         10,   none,  padded("d'agua", 10),           10},
      {"\"say \"\"hi\"\"\"\n",                10,   none,  padded("say \"hi\"", 10),       13},
      {"\"d'agua\"\n",                        10,   none,  padded("d'agua", 10),            9},
      {"'a, b/c (d)'\n",                      12,   none,  padded("a, b/c (d)", 12),       13},
      {"'abc'def\n",                          10,   none,  padded("abc", 10),               9},
      {"'abc'\r\n",                           10,   none,  padded("abc", 10),               7},
      {"'abc'",                               10,   none,  padded("abc", 10),               5},
      {"d'agua x\n",                          10,   none,  padded("d'agua", 10),            9},
      {"a(b)c\n",                             10,   none,  padded("a(b)c", 10),             6},
      {"abcdefghijkl\n",                      10,   none,  "abcdefghij",                   13},
      {"'abcdefghijkl'\n",                    10,   none,  "abcdefghij",                   15},
      {"2*Caso\n",                            10,   none,  padded("Caso", 10),              7},
      {"(a b, c)\n",                          10,   none,  padded("ab,c", 10),              9},
      {"(a\tb)x\n",                           10,   none,  padded("ab", 10),                7},
      {"(a/b)\n",                             10,   none,  padded("a", 10),                 6},
      {"abc,def\n",                           10,   none,  padded("abc", 10),               8},
      {"abc/def\n",                           10,   none,  padded("abc", 10),               8},
      {"A\xE7\xE3o\n",                        10,   none,  padded("A\xE7\xE3o", 10),        5},
      {"ab\x1A" "cd\n",                       10,   none,  padded("ab\x1A" "cd", 10),       6},
      {"\xEF\xBB\xBFtitle\n",                 10,   none,  padded("\xEF\xBB\xBFtitle", 10), 9},
      {"\n  \n  Barra\n",                     10,   none,  padded("Barra", 10),            12},
      // a quoted value goes on in the next record, without that record's first character
      {"'Barra de\n  teste'\n",               20,   none,  padded("Barra de teste", 20),   19},
      {"'Barra de\r\n#teste'\r\n",            20,   none,  padded("Barra deteste", 20),    20},
      {"'abc\n\nXdef'\n",                     10,   none,  padded("abcdef", 10),           12},
      {"'abc\r\n\r\nXdef'\r\n",               10,   none,  padded("abcdef", 10),           15},
      {"'abc\n'def'\n",                       10,   none,  padded("abcdef", 10),           11},
      {longTitle + "\n",                     100,   none,  std::string(100, 'x'),         131},
      {quotedLong,                           100,   none,  std::string(60, 'a') + std::string(40, 'b'), 133},
      // null values leave the field as it was, without padding
      {",\n",                                 10,   none,  unchanged10,                     2},
      {"/\n",                                 10,   none,  unchanged10,                     2},
      {"''\n",                                10,   none,  unchanged10,                     3},
      {"()\n",                                10,   none,  unchanged10,                     3},
      {"2*,\n",                               10,   none,  unchanged10,                     4},
      // repeat counts: a title that holds "*" unquoted, a zero count, two counts
      {"Caso*1\n",                            10, repeatCountNotInteger, "",         kAnyPosition},
      {"0*Caso\n",                            10, repeatCountZero,       "",         kAnyPosition},
      {"2*3*Caso\n",                          10, repeatCountTwice,      "",         kAnyPosition},
      // the end of the data inside a quoted or parenthesised value, or before any value
      {"'Barra de teste\n",                   20, readPastEnd,           "",         kAnyPosition},
      {"'Barra de teste",                     20, readPastEnd,           "",         kAnyPosition},
      {"(Barra\n",                            20, readPastEnd,           "",         kAnyPosition},
      {"",                                    10, readPastEnd,           "",         kAnyPosition},
  };
  for (std::size_t chunk : kChunks) {
    for (const TextCase& row : cases) {
      SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\", chunk " + std::to_string(chunk));
      TextFile& file = open(row.bytes, chunk);
      // The field starts as NULs so the comparison shows which bytes the read wrote.
      std::string field(static_cast<std::size_t>(row.width), '\0');
      EXPECT_EQ(scanText(file, field.data(), row.width), row.failure);
      if (row.failure == none) {
        // printable shows NULs and other control bytes legibly in a failure message.
        EXPECT_EQ(printable(field), printable(row.text));
        if (row.position != kAnyPosition) {
          EXPECT_EQ(logicalPosition(file), row.position);
        }
      }
    }
  }
}

// --- Read sequences ------------------------------------------------------------

// Runs reads ('i' integer, 'r' real, 't' text of width 8) and lists what each gave:
// the value, "-" for a target left unchanged, or the failure's name, which ends the list.
std::string traceReads(TextFile& file, std::string_view reads) {
  std::string trace;
  for (char kind : reads) {
    if (!trace.empty()) trace += ' ';
    FailureCode code = none;
    char item[64] = "";
    if (kind == 'i') {
      std::int32_t value = kUnchanged;
      code = scanInteger(file, &value);
      // A -77 read from the data would also print as "-"; no row reads that value.
      if (value == kUnchanged) {
        std::snprintf(item, sizeof item, "-");
      } else {
        std::snprintf(item, sizeof item, "%" PRId32, value);
      }
    } else if (kind == 'r') {
      double value = kUnchangedReal;
      code = scanRealTrapped(file, &value);
      if (value == kUnchangedReal) {
        std::snprintf(item, sizeof item, "-");
      } else {
        std::snprintf(item, sizeof item, "%.17g", value);
      }
    } else {
      // The field is zeroed, so a null text shows as eight \x00 in the trace.
      char field[8] = {};
      code = scanText(file, field, 8);
      std::string shown(1, '[');
      shown += printable(std::string_view(field, 8));
      shown += ']';
      std::snprintf(item, sizeof item, "%s", shown.c_str());
    }
    // A failure ends the trace: its name takes the item's place and later reads are not run.
    if (code != none) {
      trace += failureName(code);
      break;
    }
    trace += item;
  }
  return trace;
}

// In these rows each read starts a record of its own and skips whatever is left of the last one.
// The quoted row drops the 'c' that begins its second record and ends at the record of its closing
// quote, so " x" is skipped and the next text is "y".
TEST_F(ReaderTest, ReadSequences) {
  struct SequenceCase {
    std::string_view bytes;
    const char* reads;
    const char* trace;
  };
  const SequenceCase cases[] = {
      // every value must start a record of its own
      {"51 1.0 0 100 45 0 1e-5 2e11 1e-4 'T'\n",  "ir",   "51 readPastEnd"},
      {"51\n1.0\n'T'\n",                          "irt",  "51 1 [T       ]"},
      // records ended by a CR alone are one record
      {"51\r1.0\r'T'\r",                          "ir",   "51 readPastEnd"},
      {"51\r\n1.0\r\n'T'\r\n",                    "irt",  "51 1 [T       ]"},
      {"51\n1.0\n'T'",                            "irti", "51 1 [T       ] readPastEnd"},
      // a null repeat count at the end of its line takes the next line along
      {"3*\n5\n7\n",                              "ii",   "- 7"},
      {"3*\n5\n",                                 "ii",   "- readPastEnd"},
      {",\n/\n''\n7\n",                           "irti", "- - [\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00] 7"},
      // a forgotten value shifts the later ones up by one record
      {"51\n\n1.0\n",                             "irr",  "51 1 readPastEnd"},
      // Ctrl-Z is an ordinary byte, also at the end
      {"51\n\x1A\n7\n\x1A",                       "itit", "51 [\\x1A       ] 7 [\\x1A       ]"},
      // a value ended by its record end has consumed it: nothing more is skipped
      {"51\n7\n",                                 "ii",   "51 7"},
      // a parenthesised value across a record end counts as ended there, so the rest
      // of its last record is the next read's
      {"(ab\ncd) x\ny\n",                         "tt",   "[abcd    ] [x       ]"},
      {"'ab\ncd' x\ny\n",                         "tt",   "[abd     ] [y       ]"},
      // a number refuses a parenthesised value but not a null one: a repeat count
      // across the record end, then empty parentheses, leave the read inside line 2
      {"(4\n*() 5\n7\n",                         "iii",  "- 5 7"},
  };
  for (std::size_t chunk : kChunks) {
    for (const SequenceCase& row : cases) {
      SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\", chunk " + std::to_string(chunk));
      TextFile& file = open(row.bytes, chunk);
      EXPECT_EQ(traceReads(file, row.reads), row.trace);
    }
  }
}

// 519 zeros and "7" make exactly 520 characters, so the 7 is kept. One zero more pushes the 7 out
// and the value reads 0, and "1.5" keeps only "1". The 600 ones still fail, since 520 ones alone
// exceed the range. Reads come 7 bytes at a time, so the dropped part spans refills.
TEST_F(ReaderTest, WorkAreaKeepsFirst520Characters) {
  // The surplus of an undelimited value is dropped; the value still ends at its
  // separator and the next read is not disturbed.
  const std::string zeros519 = std::string(519, '0');
  struct Case {
    std::string bytes;
    const char* reads;
    const char* trace;
  } cases[] = {
      {zeros519 + "7\n5\n",                    "ii", "7 5"},
      {zeros519 + "07\n5\n",                   "ii", "0 5"},
      {zeros519 + "1.5\n5\n",                  "ri", "1 5"},
      {"(" + std::string(600, 'a') + " x)\n5\n", "ti", "[aaaaaaaa] 5"},
      {std::string(600, 'b') + " x\n5\n",      "ti", "[bbbbbbbb] 5"},
      {std::string(600, '1') + "\n5\n",        "ii", "integerOutOfRange"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.bytes.substr(0, 40));
    TextFile& file = open(row.bytes, 7);
    EXPECT_EQ(traceReads(file, row.reads), row.trace);
  }
}

// failingRead counts read calls from 0. With 3-byte reads, "51 remark\n7\n" fails on the second
// read, inside the remark the integer read skips, so the whole read reports readFailed rather than
// 51. In "51\n7\n" the first read holds the whole first record, so 51 is taken and the second
// integer fails.
TEST_F(ReaderTest, ReadErrors) {
  // The read call that fails: before any byte, inside a value, in the record skip
  // after a value, and while a quoted value goes on in the next record.
  struct Case {
    std::string_view bytes;
    std::size_t chunk;
    long failingRead;
    const char* reads;
    const char* trace;
  } cases[] = {
      {"51\n7\n",            0, 0, "i",  "readFailed"},
      {"51234\n",            2, 1, "i",  "readFailed"},
      {"51 remark\n7\n",     3, 1, "i",  "readFailed"},
      {"51\n7\n",            3, 1, "ii", "51 readFailed"},
      {"'abc\nXdef'\n",      5, 1, "t",  "readFailed"},
      {"1.5 remark\n",       4, 1, "r",  "readFailed"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\"");
    TextFile& file = open(row.bytes, row.chunk);
    memoryDisk().failingRead = row.failingRead;
    EXPECT_EQ(traceReads(file, row.reads), row.trace);
  }
}

// --- An exact oracle for the real conversion ---------------------------------

// Unsigned big integers, little-endian 32-bit limbs, enough for 10^400 * 2^1100.
struct Big {
  // An empty limb vector is zero. trim keeps the top limb nonzero, which compare relies on.
  std::vector<std::uint32_t> limbs;
};

void trim(Big& n) {
  while (!n.limbs.empty() && n.limbs.back() == 0) n.limbs.pop_back();
}

// This computes n = n * factor + addend. Each step stays below 2^64, since (2^32 - 1)^2 + (2^32 -
// 1) = 2^64 - 2^32. Starting from zero, the addend alone becomes the carry pushed as the first
// limb.
void mulAdd(Big& n, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& limb : n.limbs) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) n.limbs.push_back(static_cast<std::uint32_t>(carry));
  trim(n);
}

void mulPow10(Big& n, int count) {
  for (int i = 0; i < count; ++i) mulAdd(n, 10, 0);
}

// This multiplies by 2^bits: the part below 32 through mulAdd, then whole limbs as zeros at the
// low end. For 70 bits that is a factor of 2^6, then two zero limbs.
void shiftLeft(Big& n, int bits) {
  const int words = bits / 32;
  const int rest = bits % 32;
  // rest is 1 to 31 here, so the shifted factor fits in 32 bits.
  if (rest != 0) mulAdd(n, std::uint32_t{1} << rest, 0);
  n.limbs.insert(n.limbs.begin(), static_cast<std::size_t>(words), 0);
  trim(n);
}

// Only the characters '0' to '9' are expected; an empty string gives zero.
Big fromDecimal(std::string_view digits) {
  Big n;
  for (char c : digits) mulAdd(n, 10, static_cast<std::uint32_t>(c - '0'));
  return n;
}

Big fromUnsigned(std::uint64_t value) {
  Big n;
  n.limbs = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim(n);
  return n;
}

// Inputs are trimmed, so the longer limb vector is the larger number; otherwise the highest
// differing limb decides.
int compare(const Big& a, const Big& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  }
  return 0;
}

// This divides by 10 from the top limb down, takes each remainder as the next lowest digit, then
// reverses the digits; zero gives "0".
std::string toDecimal(Big n) {
  std::string digits;
  while (!n.limbs.empty()) {
    std::uint64_t remainder = 0;
    for (std::size_t i = n.limbs.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | n.limbs[i];
      n.limbs[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    digits += static_cast<char>('0' + remainder);
    trim(n);
  }
  if (digits.empty()) digits = "0";
  return std::string(digits.rbegin(), digits.rend());
}

// Compares digits * 10^exp10 with mantissa * 2^exp2, exactly.
int compareDecimalBinary(const std::string& digits, int exp10, std::uint64_t mantissa, int exp2) {
  Big left = fromDecimal(digits);
  Big right = fromUnsigned(mantissa);
  if (exp10 > 0) mulPow10(left, exp10);
  if (exp10 < 0) mulPow10(right, -exp10);
  if (exp2 > 0) shiftLeft(right, exp2);
  if (exp2 < 0) shiftLeft(left, -exp2);
  return compare(left, right);
}

// The decimal the conversion must see: its first 25 significant digits, truncated.
struct Decimal {
  std::string digits;  // no leading zeros; empty for zero
  int exp10 = 0;       // value = digits * 10^exp10
};

// Leading zeros are dropped, and digits past the 25th are dropped with the exponent raised by
// their count. "0012" and "3400" with exponent 2 give "123400" and exp10 2 - 4 = -2, that is 1234
// = 12.34e2.
Decimal significant(const std::string& integerDigits, const std::string& fractionDigits, int exponent) {
  std::string all = integerDigits + fractionDigits;
  std::size_t first = all.find_first_not_of('0');
  Decimal d;
  // All zeros give empty digits, meaning zero.
  if (first == std::string::npos) return d;
  d.digits = all.substr(first);
  int dropped = 0;
  if (d.digits.size() > 25) {
    dropped = static_cast<int>(d.digits.size()) - 25;
    d.digits.resize(25);
  }
  d.exp10 = exponent - static_cast<int>(fractionDigits.size()) + dropped;
  return d;
}

// Checks that failure/result is the correctly rounded double of d (or realOutOfRange
// past the range), with the sign given.
::testing::AssertionResult roundedCorrectly(const Decimal& d, bool negative, FailureCode failure, double result) {
  // (2^54 - 1) * 2^970: halfway between the largest double and 2^1024.
  const bool beyond =
      !d.digits.empty() && compareDecimalBinary(d.digits, d.exp10, (std::uint64_t{1} << 54) - 1, 970) >= 0;
  // A tie at the halfway point also counts as beyond, because rounding to even there gives 2^1024.
  if (beyond) {
    if (failure == realOutOfRange) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected realOutOfRange, got " << failureName(failure) << " value "
                                         << hex(result);
  }
  if (failure != none) return ::testing::AssertionFailure() << "unexpected " << failureName(failure);
  if (std::signbit(result) != negative) return ::testing::AssertionFailure() << "wrong sign " << hex(result);
  // With the sign cleared, the 11-bit exponent field and 52-bit fraction give the value m * 2^q.
  // For 1.0 the field is 1023, so m = 2^52 and q = -52.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(result) & ~(std::uint64_t{1} << 63);
  const int field = static_cast<int>(bits >> 52);
  // A field of 0x7FF is infinity or NaN.
  if (field == 0x7FF) return ::testing::AssertionFailure() << "not finite " << hex(result);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  // Subnormals (field 0) have no hidden bit and share q = -1074 with field 1.
  const int q = field == 0 ? -1074 : field - 1075;
  // A zero decimal must give a zero result; its sign was checked above.
  if (d.digits.empty()) {
    if (m == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zero read as " << hex(result);
  }
  const bool even = (m & 1) == 0;
  // Upper half-way point (2m+1) * 2^(q-1); the value must not pass it (ties: even m).
  const int above = compareDecimalBinary(d.digits, d.exp10, 2 * m + 1, q - 1);
  // Above the upper halfway point the next double up was due; exactly on it, only an even m may
  // stay.
  if (above > 0 || (above == 0 && !even)) {
    return ::testing::AssertionFailure() << hex(result) << " is too small";
  }
  // m == 0 is zero, which has no double below it to compare with.
  if (m != 0) {
    // Lower half-way point: the gap below is half as wide at the bottom of a binade.
    const bool binadeBottom = m == (std::uint64_t{1} << 52) && field > 1;
    const int below = binadeBottom ? compareDecimalBinary(d.digits, d.exp10, 4 * m - 1, q - 2)
                                   : compareDecimalBinary(d.digits, d.exp10, 2 * m - 1, q - 1);
    // Below the lower halfway point the double under the result was due; exactly on it, only an
    // even m may stay.
    if (below < 0 || (below == 0 && !even)) {
      return ::testing::AssertionFailure() << hex(result) << " is too large";
    }
  }
  return ::testing::AssertionSuccess();
}

// The exact decimal digits of the half-way point above a double of the given bits:
// digits * 10^exp10.
Decimal upperHalfway(std::uint64_t bits) {
  const int field = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int q = (field == 0 ? -1074 : field - 1075) - 1;
  Big n = fromUnsigned(2 * m + 1);
  Decimal d;
  if (q >= 0) {
    shiftLeft(n, q);
  } else {
    for (int i = 0; i < -q; ++i) mulAdd(n, 5, 0);
    d.exp10 = q;
  }
  d.digits = toDecimal(n);
  return d;
}

// Even rounds write random digits with exponents from -360 to 339, beyond the double range at both
// ends. Odd rounds take the exact halfway point above a double and cut it, or extend it just above
// or just below, where a wrong rounding shows. roundedCorrectly judges each result from the first
// 25 digits, as the reader must see them.
TEST_F(ReaderTest, RealConversionMatchesExactOracle) {
  const std::uint64_t seed = test::testSeed(20261211u);
  SCOPED_TRACE(test::seedNote(seed));
  std::mt19937_64 random(seed);
  auto below = [&](std::uint64_t bound) { return random() % bound; };
  auto digitString = [&](std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>('0' + below(10));
    return s;
  };
  // The landmarks are zero, the least and largest subnormals, the least normal, 1.0, DBL_MAX and
  // the double below it.
  const std::uint64_t landmarks[] = {0, 1, 0x000FFFFFFFFFFFFFu, 0x0010000000000000u,
                                    0x3FF0000000000000u, 0x7FEFFFFFFFFFFFFFu, 0x7FEFFFFFFFFFFFFEu};
  // 0 means an exponent written without a letter, so it needs its sign, as in "1.5+3".
  const char exponentForms[] = {'E', 'e', 'D', 'd', 0};
  for (int round = 0; round < 3000; ++round) {
    std::string integerDigits, fractionDigits;
    int exponent = 0;
    bool hasPoint = below(2) == 0;
    if (round % 2 == 0) {
      // Random digits over the whole range and beyond.
      integerDigits = digitString(below(hasPoint ? 20 : 35));
      if (hasPoint) fractionDigits = digitString(below(20));
      if (integerDigits.empty() && fractionDigits.empty()) integerDigits = "1";
      // below(700) - 360 ranges from -360 to 339.
      exponent = static_cast<int>(below(700)) - 360;
    } else {
      // Cut or extended near a half-way point, where the rounding is decided.
      const std::uint64_t bits = below(4) == 0 ? landmarks[below(std::size(landmarks))]
                                               : below(0x7FF0000000000000u);
      Decimal halfway = upperHalfway(bits);
      // keep is 1 to 32; substr stops at the end when the halfway point has fewer digits.
      std::size_t keep = 1 + below(32);
      std::string digits = halfway.digits.substr(0, keep);
      const std::size_t kept = digits.size();
      const int lost = static_cast<int>(halfway.digits.size() - kept);
      // Case 0 keeps the cut, at or below the halfway point. Case 1 appends zeros and a 1, just
      // above the cut. Case 2 appends nines, creeping toward the next digit.
      switch (below(3)) {
        case 0: break;
        case 1: digits += std::string(below(6), '0') + "1"; break;
        default: digits += std::string(below(6), '9'); break;
      }
      const int added = static_cast<int>(digits.size() - kept);
      // digits * 10^(exp10 + lost - added) is the value; write it as integer.fraction.
      const std::size_t split = below(digits.size() + 1);
      integerDigits = digits.substr(0, split);
      fractionDigits = digits.substr(split);
      hasPoint = true;
      // Writing the digits as integer.fraction divides by 10^(fraction size), so that size is
      // added back. Halfway "12345" with exp10 -3 (12.345), keep 3: "123", lost 2. Case 1 appends
      // "01": "12301", added 2. Split after "1": "1.2301" with exponent -3 + 2 - 2 + 4 = 1, that
      // is 12.301.
      exponent = halfway.exp10 + lost - added + static_cast<int>(fractionDigits.size());
      if (integerDigits.empty() && fractionDigits.empty()) integerDigits = "0";
    }
    const bool negative = below(4) == 0;
    std::string text = negative ? "-" : (below(4) == 0 ? "+" : "");
    text += integerDigits;
    if (hasPoint) text += "." + fractionDigits;
    const char form = exponentForms[below(std::size(exponentForms))];
    // The exponent is written when nonzero, and half the time when zero. Without a letter a
    // non-negative exponent gets "+", since bare digits would join the number.
    if (exponent != 0 || below(2) == 0) {
      if (form != 0) text += form;
      if (exponent < 0) {
        text += "-";
      } else if (form == 0 || below(2) == 0) {
        text += "+";
      }
      text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    // Under 500 characters the text stays within the 520 that the work area keeps, so that
    // truncation does not mix into this check.
    if (text.size() > 500) continue;
    SCOPED_TRACE("value " + text);
    // The remark after a blank ends the value, as in the case files.
    TextFile& file = open(text + " remark\n");
    double result = kUnchangedReal;
    const FailureCode failure = scanRealTrapped(file, &result);
    // ASSERT stops at the first wrong round; the trace holds its text and the seed.
    ASSERT_TRUE(roundedCorrectly(significant(integerDigits, fractionDigits, exponent), negative, failure, result));
  }
}

// The oracle itself must tell rounding faults apart.
TEST(RealOracle, RejectsNeighbours) {
  const Decimal one{"1", 0};
  EXPECT_TRUE(roundedCorrectly(one, false, none, 1.0));
  EXPECT_FALSE(roundedCorrectly(one, false, none, 0x1.0000000000001p+0));
  EXPECT_FALSE(roundedCorrectly(one, false, none, 0x1.fffffffffffffp-1));
  // The right magnitude with the wrong sign must fail too.
  EXPECT_FALSE(roundedCorrectly(one, true, none, 1.0));
  const Decimal tie = upperHalfway(std::bit_cast<std::uint64_t>(1.0));  // 1 + 2^-53
  EXPECT_TRUE(roundedCorrectly(tie, false, none, 1.0));
  EXPECT_FALSE(roundedCorrectly(tie, false, none, 0x1.0000000000001p+0));
  const Decimal top = upperHalfway(std::bit_cast<std::uint64_t>(DBL_MAX));
  // The halfway point above DBL_MAX is itself beyond the range, so only realOutOfRange passes.
  EXPECT_TRUE(roundedCorrectly(top, false, realOutOfRange, 0.0));
  EXPECT_FALSE(roundedCorrectly(top, false, none, DBL_MAX));
  const Decimal tiny = upperHalfway(0);  // 2^-1075: a tie between zero and the least subnormal
  // On this tie, zero is the even side.
  EXPECT_TRUE(roundedCorrectly(tiny, false, none, 0.0));
  EXPECT_FALSE(roundedCorrectly(tiny, false, none, 0x1p-1074));
  EXPECT_EQ(toDecimal(fromUnsigned(0)), "0");
  EXPECT_EQ(upperHalfway(std::bit_cast<std::uint64_t>(1.0)).digits,
            "100000000000000011102230246251565404236316680908203125");
}

// --- Run level ---------------------------------------------------------------

TEST_F(ReaderTest, RunLevelReadsReportTheirFailures) {
  struct Case {
    std::string_view bytes;
    char kind;
    FailureCode failure;
    const char* box;
  } cases[] = {
      // Outside the problem data file a value has no name of its own.
      {"",        'i', readPastEnd, "F6501: READ() - end of file case.dat reached during a read"},
      {"51x\n",   'i', integerBadCharacter, "F6101: READ() - \"51x\" is not an integer (a value, line 1 of case.dat)"},
      {"9999999999\n", 'i', integerOutOfRange, "F6100: READ() - \"9999999999\" is beyond the integer range -2147483648 to 2147483647 (a value, line 1 of case.dat)"},
      {"1e999\n", 'r', realOutOfRange, "F6102: READ() - \"1e999\" is too large for a real number (a value, line 1 of case.dat)"},
      {"\n1.5x\n",  'r', realInvalid, "F6103: READ() - \"1.5x\" is not a real number (a value, line 2 of case.dat)"},
      {"'1'\n",   'r', quotedNumber, "F6504: READ() - \"'1'\" is quoted or in parentheses; a number is written without them (a value, line 1 of case.dat)"},
      {"0*x\n",   't', repeatCountZero, "F6502: READ() - \"0*\" repeats a value zero times; a repeat count before \"*\" is at least 1 (a value, line 1 of case.dat)"},
      {"1*2*x\n", 't', repeatCountTwice, "F6503: READ() - \"1*2*\" has two repeat counts; a value takes one \"*\" at most (a value, line 1 of case.dat)"},
      {"40#1\n",  'i', basedIntegerBadBase, "F6303: READ() - \"40#1\" has a base outside 2 to 36 before its \"#\" (a value, line 1 of case.dat)"},
      {"#1#\n",   'i', basedIntegerSecondSign, "F6302: READ() - \"#1#\" has a second \"#\" (a value, line 1 of case.dat)"},
      {"'abc",    't', readPastEnd, "F6501: READ() - end of file case.dat reached during a read"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE("bytes \"" + printable(row.bytes) + "\"");
    TextFile& file = open(row.bytes);
    // This is the wrapper above, which also closes case.dat after the failure.
    const std::optional<CapturedFailure> report = captureFailure([&] {
      std::int32_t integer = 0;
      double real = 0.0;
      char text[10];
      if (row.kind == 'i') readInteger(file, &integer);
      if (row.kind == 'r') readReal(file, &real);
      if (row.kind == 't') readText(file, text, 10);
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->letter, 'F');
    EXPECT_EQ(report->code, row.failure);
    EXPECT_EQ(report->kind, StatementKind::read);
    char box[1024];
    // message.c_str() stays valid while report lives, which covers the call below.
    const FailureReport composed{report->letter, report->number, report->kind, report->message.c_str()};
    composeFailureText(composed, box, sizeof box);
    EXPECT_STREQ(box, row.box);
  }
}

TEST_F(ReaderTest, RunLevelReadErrorNamesTheReason) {
  TextFile& file = open("51\n");
  // failingRead 0 fails the very first read, before any byte of "51".
  memoryDisk().failingRead = 0;
  const std::optional<CapturedFailure> report = captureFailure([&] {
    std::int32_t value = 0;
    readInteger(file, &value);
  });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->code, readFailed);
  EXPECT_EQ(report->number, 6500);
  EXPECT_EQ(report->kind, StatementKind::read);
  // The memory disk's read failure is reported with the system's reason text.
  EXPECT_EQ(report->message, "cannot read file case.dat: input/output error");
}

// Each run-level read takes its own record: 16#FF is 255, 2.5d1 is 25, and "Caso" is padded with
// blanks to the 6-byte field, with no terminator added.
TEST_F(ReaderTest, RunLevelReadsTakeTheValues) {
  TextFile& file = open("16#FF\n2.5d1\n'Caso'\n");
  std::int32_t integer = 0;
  double real = 0.0;
  char text[6];
  const std::optional<CapturedFailure> report = captureFailure([&] {
    readInteger(file, &integer);
    readReal(file, &real);
    readText(file, text, 6);
  });
  EXPECT_FALSE(report.has_value());
  EXPECT_EQ(integer, 255);
  EXPECT_EQ(real, 25.0);
  EXPECT_EQ(std::string(text, 6), "Caso  ");
}

}  // namespace
}  // namespace zandovir
