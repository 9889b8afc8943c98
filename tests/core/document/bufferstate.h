#pragma once
// What the buffer tests compare: the text with its remembered file forms as
// a user would see them, the paragraph starts against a fresh count, and a
// buffer of lines in which every "≒" was read in its other CP932 form.

#include "core/document/paragraphindex.h"
#include "core/document/textbuffer.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

namespace koromi::document::testing_support {

inline constexpr quint16 kNearlyEqualForm = 0x8790;  // U+2252 "≒" in its NEC row 13 form

struct BufferState {
  QString text;
  std::vector<std::pair<qsizetype, quint16>> forms;
  bool operator==(const BufferState &) const = default;
};

inline BufferState stateOf(const TextBuffer &buffer) {
  BufferState s{buffer.whole(), {}};
  for (const cp932::AltForm &f : buffer.altForms()) s.forms.emplace_back(f.pos, f.bytes);
  return s;
}

inline void expectParagraphStarts(const TextBuffer &buffer) {
  ParagraphIndex fresh;
  fresh.rebuild(buffer.whole());
  ASSERT_EQ(buffer.paragraphs().count(), fresh.count());
  for (qsizetype k = 0; k < fresh.count(); ++k) ASSERT_EQ(buffer.paragraphs().start(k), fresh.start(k));
}

// `text` loaded with every "≒" in it read in its other form.
inline TextBuffer bufferWithNearlyEqualForms(const QString &text) {
  std::vector<cp932::AltForm> forms;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'≒') forms.push_back({i, kNearlyEqualForm});
  TextBuffer buffer;
  buffer.load(text, forms);
  return buffer;
}

}  // namespace koromi::document::testing_support
