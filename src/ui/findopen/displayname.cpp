#include "ui/findopen/displayname.h"

#include "core/document/cp932.h"
#include "core/document/pathbytes.h"

#include <QStringList>

#include <algorithm>

namespace koromi::findopen {
namespace {

// Index of the next unpaired surrogate at or after from, or -1.
qsizetype nextLoneSurrogate(const QString &text, qsizetype from) {
  for (qsizetype i = from; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      return i;
  }
  return -1;
}

QString readableCharacters(const QString &name) {
  if (nextLoneSurrogate(name, 0) < 0) return name;
  const QString shiftJis = cp932::decode(document::pathToBytes(name));
  if (nextLoneSurrogate(shiftJis, 0) < 0) return shiftJis;
  QString shown = name;
  for (qsizetype i = nextLoneSurrogate(shown, 0); i >= 0; i = nextLoneSurrogate(shown, i + 1))
    shown[i] = QChar::ReplacementCharacter;
  return shown;
}

// U+0000 to U+001F become U+2400 to U+241F and DEL U+2421; the other
// characters that break a line (NEL, the line and paragraph separators)
// become the newline symbol U+2424, the remaining C1 controls U+FFFD.
char16_t controlPicture(char16_t c) {
  if (c < 0x20) return char16_t(0x2400 + c);
  if (c == 0x7F) return 0x2421;
  if (c == 0x85 || c == 0x2028 || c == 0x2029) return 0x2424;
  if (c >= 0x80 && c < 0xA0) return QChar::ReplacementCharacter;
  return c;
}

}  // namespace

QString displayName(const QString &name) {
  QString shown = readableCharacters(name);
  const auto isControl = [](QChar c) { return controlPicture(c.unicode()) != c.unicode(); };
  if (std::none_of(shown.cbegin(), shown.cend(), isControl)) return shown;
  for (QChar &c : shown) c = QChar(controlPicture(c.unicode()));
  return shown;
}

QString displayPath(const QString &path) {
  QStringList components = path.split(u'/');
  for (QString &component : components) component = displayName(component);
  return components.join(u'/');
}

}  // namespace koromi::findopen
