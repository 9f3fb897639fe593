// The names of the failure codes, so that a test that compares codes shows which
// failure it met rather than a number several failures share.
#pragma once

#include <ostream>

#include "textio/failure_codes.h"

namespace zandovir {

// The code's name as the source spells it. The switch has no default: a new code
// without its name here stops the build.
constexpr const char* failureName(FailureCode code) {
  switch (code) {
    case FailureCode::none: return "none";
    case FailureCode::integerOutOfRange: return "integerOutOfRange";
    case FailureCode::integerBadCharacter: return "integerBadCharacter";
    case FailureCode::realOutOfRange: return "realOutOfRange";
    case FailureCode::realInvalid: return "realInvalid";
    case FailureCode::basedIntegerSecondSign: return "basedIntegerSecondSign";
    case FailureCode::basedIntegerBadBase: return "basedIntegerBadBase";
    case FailureCode::repeatCountZero: return "repeatCountZero";
    case FailureCode::repeatCountTwice: return "repeatCountTwice";
    case FailureCode::quotedNumber: return "quotedNumber";
    case FailureCode::repeatCountNotInteger: return "repeatCountNotInteger";
    case FailureCode::tooFewNodes: return "tooFewNodes";
    case FailureCode::dataFileCreatedEmpty: return "dataFileCreatedEmpty";
    case FailureCode::dataFileEndsBeforeValue: return "dataFileEndsBeforeValue";
    case FailureCode::dataFileEndsInQuotes: return "dataFileEndsInQuotes";
    case FailureCode::plotScriptCreatedEmpty: return "plotScriptCreatedEmpty";
    case FailureCode::plotScriptTooShort: return "plotScriptTooShort";
    case FailureCode::readFailed: return "readFailed";
    case FailureCode::readPastEnd: return "readPastEnd";
    case FailureCode::openFailed: return "openFailed";
    case FailureCode::openAlreadyOpen: return "openAlreadyOpen";
    case FailureCode::openNameTaken: return "openNameTaken";
    case FailureCode::openNotFound: return "openNotFound";
    case FailureCode::openTooManyFiles: return "openTooManyFiles";
    case FailureCode::writeFailed: return "writeFailed";
    case FailureCode::writeDiskFull: return "writeDiskFull";
    case FailureCode::closeWriteFailed: return "closeWriteFailed";
    case FailureCode::closeWriteDiskFull: return "closeWriteDiskFull";
    case FailureCode::closeFailed: return "closeFailed";
    case FailureCode::closeFailedDiskFull: return "closeFailedDiskFull";
    case FailureCode::storageExhausted: return "storageExhausted";
    case FailureCode::mathInvalid: return "mathInvalid";
    case FailureCode::mathDivideByZero: return "mathDivideByZero";
    case FailureCode::mathOverflow: return "mathOverflow";
    case FailureCode::mathSquareRoot: return "mathSquareRoot";
    case FailureCode::mathStackOverflow: return "mathStackOverflow";
    case FailureCode::mathStackUnderflow: return "mathStackUnderflow";
    case FailureCode::powDomain: return "powDomain";
    case FailureCode::powSingularity: return "powSingularity";
    case FailureCode::powOverflow: return "powOverflow";
    case FailureCode::powUnderflow: return "powUnderflow";
    case FailureCode::powTotalLoss: return "powTotalLoss";
    case FailureCode::powPartialLoss: return "powPartialLoss";
    case FailureCode::layoutNoOpening: return "layoutNoOpening";
    case FailureCode::layoutUnbalanced: return "layoutUnbalanced";
    case FailureCode::layoutTabToZero: return "layoutTabToZero";
    case FailureCode::layoutTooDeep: return "layoutTooDeep";
    case FailureCode::layoutOpenLiteral: return "layoutOpenLiteral";
    case FailureCode::layoutBadCharacter: return "layoutBadCharacter";
    case FailureCode::layoutItemMismatch: return "layoutItemMismatch";
    case FailureCode::layoutNoDataStep: return "layoutNoDataStep";
    case FailureCode::layoutTooLarge: return "layoutTooLarge";
  }
  return "an unknown code";
}

// GoogleTest prints a code by its name.
inline void PrintTo(FailureCode code, std::ostream* out) { *out << failureName(code); }

}  // namespace zandovir
