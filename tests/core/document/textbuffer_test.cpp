// The text buffer reads and edits like a plain string, undoes and redoes
// exactly, knows where its paragraphs start, and keeps the file forms of the
// duplicate CP932 codes where their characters still stand.
#include "bufferstate.h"
#include "core/document/textbuffer.h"
#include "core/document/textfile.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <map>

namespace koromi::document {
namespace {

using cp932::AltForm;

// U+2252 "≒" read from its NEC row 13 form 87 90, U+2160 "Ⅰ" from its IBM
// form FA 4A; encoding picks the other form of each.
constexpr quint16 kNearlyEqualForm = 0x8790;
constexpr quint16 kRomanOneForm = 0xFA4A;

// The text and its forms as a user would compare them.
struct State {
  QString text;
  // Keyed by position, so two states compare equal whatever order the forms were added in.
  std::map<qsizetype, quint16> forms;
  bool operator==(const State &) const = default;
};

State stateOf(const TextBuffer &buffer) {
  State s{buffer.whole(), {}};
  for (const AltForm &f : buffer.altForms()) s.forms[f.pos] = f.bytes;
  return s;
}

using testing_support::expectParagraphStarts;

// The change says exactly what became of the text.
void expectChangeDescribes(const TextChange &change, const QString &before, const QString &after) {
  // Before change.pos both texts are alike, so the added part can be cut from the new text at the
  // same position. With "abcdef", pos 1, removed 3 and added 2, the "XY" of "aXYef" replaces
  // "bcd".
  QString replayed = before;
  replayed.replace(change.pos, change.removed, after.mid(change.pos, change.added));
  ASSERT_EQ(replayed, after);
  // Only LFs count: a CR LF is one paragraph end and a lone CR none.
  ASSERT_EQ(change.paragraphsGained, after.count(u'\n') - before.count(u'\n'));
}

// Every form stands on a character that has it.
void expectFormsOnTheirCharacters(const TextBuffer &buffer) {
  const QString &text = buffer.whole();
  for (const AltForm &f : buffer.altForms()) {
    ASSERT_LT(f.pos, text.size());
    // Any form but 87 90 is taken for that of "Ⅰ", so a test that loads a third form must extend
    // this line first.
    ASSERT_EQ(text[f.pos], f.bytes == kNearlyEqualForm ? u'≒' : u'Ⅰ') << f.pos;
  }
}

// Runs random undos, redos, conversions and replacements beside a model. The model is two stacks
// of whole states: an undo must give the top of undoable and moves the state it left to redoable,
// a redo does the reverse, and a new edit clears redoable.
TEST(TextBuffer, EditsUndoAndRedoHereAndThereAgreeWithAPlainString) {
  const QString pieces[] = {"a", "\r\n", "日本語", "", "≒", "x\ny", QString(300, u'z')};
  // The fixed seed makes the step number in a failure message enough to find the same edit again.
  QRandomGenerator random(23);
  TextBuffer buffer;
  buffer.load(u"≒a\r\nⅠb≒\r\nc"_qs, {{0, kNearlyEqualForm}, {4, kRomanOneForm}, {6, kNearlyEqualForm}});
  std::vector<State> undoable, redoable;  // the states each undo or redo gives back
  for (int step = 0; step < 3000; ++step) {
    // Inserted "≒" come without a form, so forms would grow rare over the run; loading the text
    // anew gives one to each. A load also empties the history, hence the cleared stacks.
    if (step % 100 == 99) {  // a fresh file, its every "≒" read in the other form
      std::vector<AltForm> forms;
      const QString text = buffer.whole();
      for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'≒') forms.push_back({i, kNearlyEqualForm});
      buffer.load(text, forms);
      undoable.clear();
      redoable.clear();
    }
    const State before = stateOf(buffer);
    TextChange change;
    // Of twelve values, 0 and 1 undo, 2 redoes, 3 converts and the rest replace. A choice that has
    // nothing to undo or redo falls through to the next branch.
    const int what = random.bounded(12);
    if (what < 2 && buffer.canUndo()) {
      change = buffer.undo().change;
      ASSERT_EQ(stateOf(buffer), undoable.back()) << step;
      undoable.pop_back();
      redoable.push_back(before);
    } else if (what < 3 && buffer.canRedo()) {
      change = buffer.redo().change;
      ASSERT_EQ(stateOf(buffer), redoable.back()) << step;
      redoable.pop_back();
      undoable.push_back(before);
    } else if (what < 4) {
      // A conversion of a stretch: the forms outside what differs stay.
      QString converted = before.text;
      // The start may be the very end of the text, and the stretch may hold nothing to raise; the
      // conversion then changes nothing.
      const qsizetype from = random.bounded(int(converted.size() + 1));
      for (qsizetype i = from; i < std::min(converted.size(), from + 40); ++i)
        converted[i] = converted[i].toUpper();
      const std::optional<TextChange> assigned = buffer.assign(converted, {});
      ASSERT_EQ(buffer.whole(), converted);
      // An unchanged text makes no undo step and leaves the redo steps alone, so the stacks must
      // stay as they are too.
      if (!assigned) continue;
      change = *assigned;
      const State after = stateOf(buffer);
      for (auto [p, bytes] : before.forms) {
        // A form behind the change moves by added minus removed. Within the change a form may stay
        // or go, so there it is only checked, further down, that those left stand on their own
        // character.
        const qsizetype at = p < change.pos ? p : p - change.removed + change.added;
        if (p < change.pos || p >= change.pos + change.removed) {
          ASSERT_EQ(after.forms.count(at), 1u) << step;
        }
      }
      expectFormsOnTheirCharacters(buffer);
      undoable.push_back(before);
      redoable.clear();
    } else {
      const qsizetype size = buffer.size();
      const qsizetype pos = random.bounded(int(size + 1));
      // bounded() excludes its limit, so the + 1 lets a removal reach the end of the text. Up to
      // five units go, and the cut may fall between a CR and its LF.
      const qsizetype removed = random.bounded(int(std::min<qsizetype>(5, size - pos) + 1));
      const QString &inserted = pieces[random.bounded(int(std::size(pieces)))];
      // Passed as no typing, so that each replacement is an undo step of its own; joined steps
      // would leave the stacks longer than the history. Even nothing replaced by nothing counts as
      // a step here.
      change = buffer.replace(pos, pos + removed, inserted, {}, false);
      State expected = before;
      expected.text.replace(pos, removed, inserted);
      expected.forms.clear();  // forms inside the removed part go, those behind it move
      // With two units removed at 3 and three inserted, a form at 6 moves to 7, while those at 3
      // and 4 go.
      for (auto [p, bytes] : before.forms)
        if (p < pos) expected.forms[p] = bytes;
        else if (p >= pos + removed) expected.forms[p - removed + inserted.size()] = bytes;
      ASSERT_EQ(stateOf(buffer), expected) << step;
      undoable.push_back(before);
      redoable.clear();
    }
    expectChangeDescribes(change, before.text, buffer.whole());
    expectParagraphStarts(buffer);
    const qsizetype from = random.bounded(int(buffer.size() + 1));
    const qsizetype length = random.bounded(int(buffer.size() - from + 1));
    ASSERT_EQ(buffer.text().mid(from, length), buffer.whole().mid(from, length));
    // An ASSERT inside a helper leaves only that helper, so the loop has to look for the failure
    // itself and stop.
    if (HasFatalFailure()) FAIL() << "after step " << step;
  }
}

TEST(TextBuffer, TypingIsOneUndoStepUntilALineBreakOrAJump) {
  struct Case {
    const char *name;
    std::vector<std::pair<qsizetype, QString>> typed;  // position, text, all typing
    QString afterOneUndo;
  };
  // In the second case one undo takes both the line break and the "b": the break starts a new
  // step, which the letter behind it joins. In the third the "c" goes in front, giving "cab", and
  // only it is undone.
  const Case cases[] = {
      {"consecutive letters", {{0, "a"}, {1, "b"}, {2, "c"}}, ""},
      {"a line break ends the step", {{0, "a"}, {1, "\r\n"}, {3, "b"}}, "a"},
      {"typing elsewhere starts a step", {{0, "a"}, {1, "b"}, {0, "c"}}, "ab"},
  };
  for (const Case &c : cases) {
    TextBuffer buffer;
    for (const auto &[pos, text] : c.typed) buffer.replace(pos, pos, text, {pos, pos}, true);
    buffer.undo();
    EXPECT_EQ(buffer.whole(), c.afterOneUndo) << c.name;
  }
}

TEST(TextBuffer, UndoGivesTheSelectionBackAndRedoPutsTheCaretBehind) {
  TextBuffer buffer;
  buffer.load(u"abcdef"_qs);
  // The anchor lies behind the caret, as after selecting backwards; undo has to give back the
  // direction too, not just the range. Redo puts the caret at 1 + 2 = 3, behind the "XY".
  buffer.replace(1, 4, u"XY"_qs, {4, 1});
  const TextBuffer::Step undone = buffer.undo();
  EXPECT_EQ(buffer.whole(), u"abcdef"_qs);
  EXPECT_EQ(undone.selection.anchor, 4);
  EXPECT_EQ(undone.selection.caret, 1);
  const TextBuffer::Step redone = buffer.redo();
  EXPECT_EQ(buffer.whole(), u"aXYef"_qs);
  EXPECT_EQ(redone.selection.caret, 3);
  buffer.replace(0, 0, u"!"_qs, {});
  EXPECT_FALSE(buffer.canRedo());  // a new edit drops what could be redone
}

TEST(TextBuffer, UndoAndRedoBringBackTheFormsTheEditRemoved) {
  TextBuffer buffer;
  buffer.load(u"≒a≒\r\n"_qs, {{0, kNearlyEqualForm}, {2, kNearlyEqualForm}});
  const State loaded = stateOf(buffer);
  buffer.replace(0, 3, u"b"_qs, {});
  EXPECT_TRUE(buffer.altForms().empty());
  buffer.undo();
  EXPECT_EQ(stateOf(buffer), loaded);
  buffer.redo();
  EXPECT_TRUE(buffer.altForms().empty());
  // A second undo shows that the redo kept the removed forms for it, not only the text.
  buffer.undo();
  EXPECT_EQ(stateOf(buffer), loaded);
}

TEST(TextBuffer, WholeTextAssignmentKeepsTheFormsOfCharactersLeftAsTheyWere) {
  struct Case {
    const char *name;
    QString before;
    std::vector<AltForm> forms;
    QString after;
    // Positions in the new text, in rising order; the order counts, as whole vectors are compared.
    std::vector<qsizetype> keptAt;
  };
  // Half-width ｶﾞ is two units and ガ one, so in the third case the form moves from 5 to 4. Where a
  // line break comes in, the form lives on if the text from it to the end is unchanged; in the
  // last case neither the start nor the end matches, and it is given up though its "≒" still
  // stands.
  const Case cases[] = {
      {"a change far from the forms", u"≒ab\r\ncd≒"_qs, {{0, kNearlyEqualForm}, {7, kNearlyEqualForm}},
       u"≒aB\r\ncd≒"_qs, {0, 7}},
      {"changes around a form in the same line", u"a≒b\r\n"_qs, {{1, kNearlyEqualForm}},
       u"A≒B\r\n"_qs, {1}},
      {"a shorter line before the form's line", u"ｶﾞ\r\nx≒y\r\nｶﾞ"_qs, {{5, kNearlyEqualForm}},
       u"ガ\r\nX≒Y\r\nガ"_qs, {4}},
      {"a shorter start of the form's own line", u"ｶﾞ≒"_qs, {{2, kNearlyEqualForm}},
       u"ガ≒"_qs, {1}},
      {"the form's character itself changes", u"aⅠb"_qs, {{1, kRomanOneForm}}, u"AⅱB"_qs, {}},
      {"a line break more before the form", u"a≒b"_qs, {{1, kNearlyEqualForm}}, u"A\r\n≒b"_qs, {3}},
      {"a line break more and changes around the form", u"a≒b"_qs, {{1, kNearlyEqualForm}},
       u"\r\nA≒B"_qs, {}},
  };
  for (const Case &c : cases) {
    TextBuffer buffer;
    buffer.load(c.before, c.forms);
    const State loaded = stateOf(buffer);
    // Each case must change its text, since an assignment that changes nothing returns no value.
    ASSERT_TRUE(buffer.assign(c.after, {}).has_value()) << c.name;
    EXPECT_EQ(buffer.whole(), c.after) << c.name;
    std::vector<qsizetype> kept;
    for (const AltForm &f : buffer.altForms()) kept.push_back(f.pos);
    EXPECT_EQ(kept, c.keptAt) << c.name;
    expectFormsOnTheirCharacters(buffer);
    const State assigned = stateOf(buffer);
    buffer.undo();
    EXPECT_EQ(stateOf(buffer), loaded) << c.name;
    buffer.redo();
    EXPECT_EQ(stateOf(buffer), assigned) << c.name;
  }
}

TEST(TextBuffer, AssigningTheSameTextIsNoEditAndACrLfIsNeverCutInTwo) {
  TextBuffer buffer;
  buffer.load(u"abc\r\ndef"_qs);
  EXPECT_FALSE(buffer.assign(u"abc\r\ndef"_qs, {}).has_value());
  EXPECT_FALSE(buffer.canUndo());
  // The texts agree up to and including the CR, so a plain comparison would start the change at 4.
  // The paragraph count falls by one because the CR left alone ends no paragraph.
  const std::optional<TextChange> change = buffer.assign(u"abc\rdef"_qs, {});
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->pos, 3);  // the whole CR LF is replaced, not just its LF
  EXPECT_EQ(change->removed, 2);
  EXPECT_EQ(change->paragraphsGained, -1);
}

// What a user checks with a file of duplicate codes: edits that are undone,
// and a conversion that changes nothing near them, save the bytes read.
TEST(TextBuffer, EditThenUndoAndAnUnrelatedConversionSaveTheBytesRead) {
  const QByteArray file("abc \x87\x90 x\r\n\xfa\x4a def\r\n");
  const DocumentText read = decodeDocumentBytes(file);
  // The "≒" at 4 and the "Ⅰ" at 9 were both read from the codes that encoding would not pick, so
  // their bytes survive a save only through these forms.
  ASSERT_EQ(read.altForms.size(), 2u);
  TextBuffer buffer;
  buffer.load(read.text, read.altForms);
  // Takes the buffer by reference, so each call encodes the text and forms of that moment in the
  // format first read.
  const auto saved = [&] { return encodeDocumentText(buffer.whole(), read.format, buffer.altForms()).bytes; };

  buffer.replace(0, buffer.size(), u"all gone"_qs, {});
  buffer.undo();
  EXPECT_EQ(saved(), file);
  buffer.replace(4, 4, u"≒"_qs, {}, true);  // typed: the standard form
  // Removes the "≒" that was read, now at 5 behind the typed one. The text looks as it did at
  // first but its form is gone, so the bytes come back only after both undos.
  buffer.replace(5, 6, QString(), {});
  buffer.undo();
  buffer.undo();
  EXPECT_EQ(saved(), file);

  QString upper = buffer.whole();
  for (QChar &c : upper)
    if (c >= u'a' && c <= u'z') c = c.toUpper();
  // Letters change before and behind the "≒", so its form has to be kept in the middle of a
  // changed line.
  ASSERT_TRUE(buffer.assign(upper, {}).has_value());
  const QByteArray upperFile("ABC \x87\x90 X\r\n\xfa\x4a DEF\r\n");
  EXPECT_EQ(saved(), upperFile);
}

}  // namespace
}  // namespace koromi::document
