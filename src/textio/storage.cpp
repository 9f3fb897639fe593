/*
 * Guards the run's memory. requireStorage checks a request against the platform's usable memory,
 * and obtainArray allocates doubles without throwing, ending the run through failStorage when the
 * size overflows or the allocation fails.
 */
#include "textio/storage.h"

#include <cassert>
#include <new>

#include "platform/platform.h"
#include "textio/failure.h"

namespace zandovir {
namespace {

[[noreturn]] void failStorage(std::uint64_t bytes) {
  FailureDetail detail;
  detail.bytes = bytes;
  reportFailure(FailureCode::storageExhausted, detail);
}

}  // namespace

void requireStorage(std::uint64_t bytes) {
  if (bytes > platform::usableMemoryBytes()) failStorage(bytes);
}

double* obtainArray(std::size_t count) {
  assert(count >= 1);
  // A count whose byte size would overflow size_t is reported as UINT64_MAX bytes.
  if (count > SIZE_MAX / sizeof(double)) failStorage(UINT64_MAX);
  double* array = static_cast<double*>(::operator new(count * sizeof(double), std::nothrow));
  if (array == nullptr) failStorage(static_cast<std::uint64_t>(count) * sizeof(double));
  if (count * sizeof(double) >= (std::size_t{8} << 20)) platform::adviseLargeBlock(array, count * sizeof(double));
  return array;
}

void releaseArray(double* array) { ::operator delete(array); }

}  // namespace zandovir
