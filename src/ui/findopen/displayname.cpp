#include "ui/findopen/displayname.h"

#include "core/document/cp932.h"
#include "core/document/pathbytes.h"

#include <QStringList>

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

}  // namespace

QString displayName(const QString &name) {
  if (nextLoneSurrogate(name, 0) < 0) return name;
  const QString shiftJis = cp932::decode(document::pathToBytes(name));
  if (nextLoneSurrogate(shiftJis, 0) < 0) return shiftJis;
  QString shown = name;
  for (qsizetype i = nextLoneSurrogate(shown, 0); i >= 0; i = nextLoneSurrogate(shown, i + 1))
    shown[i] = QChar::ReplacementCharacter;
  return shown;
}

QString displayPath(const QString &path) {
  QStringList components = path.split(u'/');
  for (QString &component : components) component = displayName(component);
  return components.join(u'/');
}

}  // namespace koromi::findopen
