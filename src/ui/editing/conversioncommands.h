#pragma once
// The six whole-text conversions of a document window: the whole text is
// replaced as one edit and one undo step, and a text that the conversion
// leaves as it is is not touched, so the document does not become modified.

#include "core/editing/convert.h"

namespace koromi::document { class frmEdit; }

namespace koromi::editing {

class ConversionCommands {
 public:
  void convertText(document::frmEdit &document, Conversion conversion);
};

}  // namespace koromi::editing
