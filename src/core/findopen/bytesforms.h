#pragma once
// What the CP932 codec makes of single bytes and byte pairs, asked of the
// codec itself, so that byte-level searching agrees with decoding. Only the
// units a search string needs are looked up: a search's set-up stays short.

#include <QByteArray>

#include <array>

namespace koromi::cp932forms {

// The byte sequences (one or two bytes) that decode to one UTF-16 unit. Most
// characters have one form; the NEC/IBM duplicates have two or three;
// characters outside CP932 have none. A lone surrogate U+DC80-U+DCFF has its
// byte.
struct Forms {
  std::array<QByteArray, 4> bytes;
  int count = 0;
};

Forms formsOf(char16_t unit);

// Whether the codec reads the two bytes as one character.
bool isPair(unsigned char lead, unsigned char trail);

}  // namespace koromi::cp932forms
