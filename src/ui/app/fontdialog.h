#pragma once
// Qt's font dialog opened on a document's exact font: the size as it is
// (11.25, not 11), the face that matches its weight, and what the user did not
// touch comes back unchanged.

#include <QString>

#include "ui/app/dialogservice.h"

class QFontDialog;

namespace koromi::app {

class FontDialogPreset {
 public:
  FontDialogPreset(QFontDialog &dialog, const FontChoice &initial);
  // The font the dialog shows now, in the document's terms.
  FontChoice chosen() const;

 private:
  QString currentStyle() const;

  QFontDialog &dialog_;
  FontChoice initial_;
  QString presetStyle_;
};

// A font face's style name as a Japanese user reads it ("Bold" -> "太字").
QString japaneseStyleName(const QString &style);

}  // namespace koromi::app
