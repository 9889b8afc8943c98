#pragma once
// The font and colour of one document window's text box. Nothing is saved
// or shared with other windows, and the document's modified mark is left as
// it is.

#include <functional>

class QColor;

namespace koromi::app { class frmMain; }
namespace koromi::document { class frmEdit; }

namespace koromi::view {

class ViewCommands {
 public:
  explicit ViewCommands(app::frmMain &frame) : frame_(frame) {}

  // The font and colour dialogs, preset from the window's text box.
  void chooseFont(document::frmEdit &document);
  void chooseTextColor(document::frmEdit &document);
  void chooseBackColor(document::frmEdit &document);

 private:
  void chooseColor(const QColor &current, const std::function<void(const QColor &)> &apply);

  app::frmMain &frame_;
};

}  // namespace koromi::view
