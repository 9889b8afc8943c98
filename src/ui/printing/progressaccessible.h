#pragma once
// A box that shows progress as a row of blocks reads to screen readers as a
// progress bar: its value is the number of blocks shown, out of `maximum`.

class QLineEdit;

namespace koromi::printing {

void showAsProgressBar(QLineEdit *box, int maximum);

}  // namespace koromi::printing
