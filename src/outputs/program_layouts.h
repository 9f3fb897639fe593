// The layouts of the output records, as the program stores them (code page 1252),
// each compiled when the program is built: a layout the record writer would refuse
// does not build.
#pragma once

#include "outputs/outputs.h"
#include "textio/layout_compiler.h"

namespace zandovir {

// Accented letters are single bytes of code page 1252; the string pieces are split
// where a hexadecimal escape would otherwise swallow the next letter.
inline constexpr char kHeaderLayout[] = "(/,5X,'Caso e Dia = ',A112,/,5X,'Hora = ',A8)";
inline constexpr char kRowLayout[] = "(3(1P,E24.15))";
// A with no width: the title record holds the label whole, its apostrophes doubled.
inline constexpr char kPlotTitleLayout[] = "('set title ''',A,/,'replot')";
inline constexpr char kForceLayout[] =
    "(/,5X,'FOR\xC7" "AS NOS CONTORNOS',/,1P,E24.15,' = esquerdo (anal\xEDtico)',/,1P,E24.15,"
    "' = esquerdo (num\xE9rico)',/,1P,E24.15,' = direito (anal\xEDtico)',/,1P,E24.15,"
    "' = direito (num\xE9rico)')";
inline constexpr char kTemperatureHeading[] =
    "(/,10X,'TEMPERATURAS (T)',/,T4,'X',T28,'T anal\xEDtico',T52,'T num\xE9rico',/)";
inline constexpr char kDisplacementHeading[] =
    "(/,10X,'DESLOCAMENTOS (u)',/,T4,'X',T28,'u anal\xEDtico',T52,'u num\xE9rico',/)";
inline constexpr char kStrainHeading[] =
    "(/,10X,'DEFORMA\xC7\xD5" "ES (e)',/,T4,'X',T28,'e anal\xEDtico',T52,'e num\xE9rico',/)";
inline constexpr char kStressHeading[] =
    "(/,10X,'TENS\xD5" "ES (s)',/,T4,'X',T28,'s anal\xEDtico',T52,'s num\xE9rico',/)";

inline constexpr CompiledLayout kHeaderCompiled = shippedLayout(kHeaderLayout);
inline constexpr CompiledLayout kRowCompiled = shippedLayout(kRowLayout);
inline constexpr CompiledLayout kPlotTitleCompiled = shippedLayout(kPlotTitleLayout);
inline constexpr CompiledLayout kForceCompiled = shippedLayout(kForceLayout);
inline constexpr CompiledLayout kHeadingCompiled[] = {
    shippedLayout(kTemperatureHeading), shippedLayout(kDisplacementHeading), shippedLayout(kStrainHeading),
    shippedLayout(kStressHeading)};

// The heading layout of a field, as stored and as compiled, in the order of Field.
constexpr const char* headingLayout(Field field) {
  constexpr const char* kHeadings[] = {kTemperatureHeading, kDisplacementHeading, kStrainHeading, kStressHeading};
  return kHeadings[static_cast<int>(field)];
}
constexpr const CompiledLayout& compiledHeading(Field field) { return kHeadingCompiled[static_cast<int>(field)]; }

}  // namespace zandovir
