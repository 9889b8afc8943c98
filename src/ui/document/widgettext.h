#pragma once
// The text box shows a document through Qt's text document, which has its
// own idea of line breaks: it splits paragraphs at CR, LF and U+2029 and
// reports them as U+2029. A document's text uses CR LF between lines and may
// hold a lone CR or LF as an ordinary character, so the two forms are mapped
// one to one:
//   CR LF          <-> paragraph break
//   lone LF        <-> U+2028 (shown as a line break inside the paragraph)
//   lone CR        <-> U+FDD2
//   U+2028, U+2029, U+FDD0, U+FDD1 <-> U+FDD3 .. U+FDD6
// U+FDD2..U+FDD6 are noncharacters, which Unicode reserves for exactly this
// kind of internal use; nothing else changes, NULs and no-break spaces
// included.

#include <QString>
#include <QStringView>

namespace koromi::widgettext {

inline constexpr char16_t ParagraphBreak = u'\n';  // as handed to Qt
inline constexpr char16_t QtParagraph = 0x2029;    // as Qt hands it back

// Document text -> what is inserted into the text document.
QString toWidget(QStringView text);
// What the text document holds (toRawText, selectedText) -> document text.
QString fromWidget(QStringView widget);

}  // namespace koromi::widgettext
