#pragma once
// One run of an edit made here and there in a text (a conversion, a Replace
// All, an undo step): `removed` units at `pos` give way to `added` units.

#include <QtGlobal>

namespace koromi::document {

struct TextRun {
  qsizetype pos = 0, removed = 0, added = 0;
  bool operator==(const TextRun &) const = default;
};

}  // namespace koromi::document
