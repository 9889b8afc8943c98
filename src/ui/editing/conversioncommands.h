#pragma once
// The six whole-text conversions of a document window: the text is converted
// a few lines at a time and what changed is replaced as one edit and one
// undo step, which keeps only what changed; a text that the conversion
// leaves as it is is not touched, so the document does not become modified.

#include "core/editing/convert.h"

namespace koromi::document { class frmEdit; }

namespace koromi::editing {

class ConversionCommands {
 public:
  void convertText(document::frmEdit &document, Conversion conversion);
};

}  // namespace koromi::editing
