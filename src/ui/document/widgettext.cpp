/*
 * Translates between document text and the form Qt's text document holds, one UTF-16 unit at a
 * time. Some characters that Qt or this mapping uses for itself are swapped for substitutes on the
 * way in and restored on the way out. A paragraph break goes in as LF, but fromWidget accepts both
 * U+2029 and LF for it.
 */
#include "document/widgettext.h"

namespace koromi::widgettext {
namespace {

constexpr char16_t LoneLf = 0x2028;
constexpr char16_t LoneCr = 0xFDD2;
constexpr char16_t Escaped2028 = 0xFDD3;
constexpr char16_t Escaped2029 = 0xFDD4;
constexpr char16_t EscapedFdd0 = 0xFDD5;
constexpr char16_t EscapedFdd1 = 0xFDD6;

}  // namespace

QString toWidget(QStringView text) {
  // Long enough for any input, as no unit grows: CR LF shrinks to one, so "a\r\nb" fills 3 of 4
  // units and truncate cuts the rest.
  QString out(text.size(), Qt::Uninitialized);
  char16_t *o = reinterpret_cast<char16_t *>(out.data());
  const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
  const char16_t *end = p + text.size();
  char16_t *start = o;
  while (p < end) {
    const char16_t c = *p++;
    switch (c) {
      case u'\r':
        if (p < end && *p == u'\n') {
          ++p;
          *o++ = ParagraphBreak;
        } else {
          *o++ = LoneCr;
        }
        break;
      case u'\n': *o++ = LoneLf; break;
      // A real U+2028 has to move aside, because that code now means a lone LF.
      case 0x2028: *o++ = Escaped2028; break;
      case 0x2029: *o++ = Escaped2029; break;
      case 0xFDD0: *o++ = EscapedFdd0; break;
      case 0xFDD1: *o++ = EscapedFdd1; break;
      default: *o++ = c;
    }
  }
  out.truncate(o - start);
  return out;
}

QString fromWidget(QStringView widget) {
  // Each break grows from one unit to two, so counting them first gives the exact length.
  qsizetype breaks = 0;
  for (QChar c : widget)
    if (c.unicode() == QtParagraph || c.unicode() == u'\n') ++breaks;
  QString out(widget.size() + breaks, Qt::Uninitialized);
  char16_t *o = reinterpret_cast<char16_t *>(out.data());
  for (QChar qc : widget) {
    const char16_t c = qc.unicode();
    switch (c) {
      case QtParagraph:
      case u'\n':
        *o++ = u'\r';
        *o++ = u'\n';
        break;
      case LoneLf: *o++ = u'\n'; break;
      case LoneCr: *o++ = u'\r'; break;
      case Escaped2028: *o++ = 0x2028; break;
      case Escaped2029: *o++ = 0x2029; break;
      case EscapedFdd0: *o++ = 0xFDD0; break;
      case EscapedFdd1: *o++ = 0xFDD1; break;
      default: *o++ = c;
    }
  }
  return out;
}

}  // namespace koromi::widgettext
