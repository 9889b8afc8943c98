// An edit of many runs (a conversion, a Replace All) gives the text a plain
// string gives, undoes and redoes exactly, forms and all, and leaves in the
// history only what it changed; the history keeps to its budget and names
// each text by its undo position.
#include "bufferstate.h"
#include "core/document/changedruns.h"
#include "core/document/textbuffer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>

namespace koromi::document {
namespace {

using cp932::AltForm;
using testing_support::expectParagraphStarts;
using testing_support::kNearlyEqualForm;
using testing_support::stateOf;
using State = testing_support::BufferState;

// Lines of kana, Latin, "≒" (every one read in its other form) and a few
// that a map leaves alone; long enough to be mapped in several pieces.
TextBuffer proseBuffer(qsizetype lines) {
  const QString kinds[] = {u"かなカナ≒abc漢字"_qs, u"≒≒ＡＢＣ ｶﾞ"_qs, u"ただの行"_qs, u""_qs,
                           QString(700, u'か') + u"≒"_qs};
  QString text;
  for (qsizetype i = 0; i < lines; ++i) text += kinds[i % 5] + (i % 3 ? u"\r\n"_qs : u"\n"_qs);
  return testing_support::bufferWithNearlyEqualForms(text);
}

QString eachUnit(QStringView text, const std::function<QString(QChar)> &map) {
  QString out;
  for (QChar c : text) out += map(c);
  return out;
}

struct MapCase {
  const char *name;
  std::function<QString(QStringView)> map;
};

const MapCase kMaps[] = {
    {"one length", [](QStringView t) { return eachUnit(t, [](QChar c) {
       return c == u'か' ? QString(u'カ') : c == u'a' ? QString(u'A') : QString(c); }); }},
    {"longer", [](QStringView t) { return eachUnit(t, [](QChar c) {
       return c == u'カ' ? u"ｶﾞ"_qs : QString(c); }); }},
    {"shorter", [](QStringView t) { QString s = t.toString(); return s.replace(u"ｶﾞ"_qs, u"ガ"_qs); }},
    {"everything", [](QStringView t) { return eachUnit(t, [](QChar c) {
       return c == u'\n' || c == u'\r' ? QString(c) : QString(u'x'); }); }},
};

TEST(TextBufferRuns, TransformGivesTheMappedTextAndUndoesAndRedoesExactly) {
  for (const MapCase &c : kMaps) {
    TextBuffer buffer = proseBuffer(3000);
    const State loaded = stateOf(buffer);
    const std::optional<TextChange> change = buffer.transform(c.map, {5, 7});
    ASSERT_TRUE(change) << c.name;
    EXPECT_EQ(buffer.whole(), c.map(loaded.text)) << c.name;
    expectParagraphStarts(buffer);
    QString replayed = loaded.text;
    replayed.replace(change->pos, change->removed, buffer.whole().mid(change->pos, change->added));
    EXPECT_EQ(replayed, buffer.whole()) << c.name;
    for (const AltForm &f : buffer.altForms()) ASSERT_EQ(buffer.whole()[f.pos], u'≒') << c.name;
    const State converted = stateOf(buffer);
    const TextBuffer::Step undone = buffer.undo();
    EXPECT_EQ(stateOf(buffer), loaded) << c.name;
    EXPECT_EQ(undone.selection.anchor, 5);
    EXPECT_EQ(undone.selection.caret, 7);
    expectParagraphStarts(buffer);
    buffer.redo();
    EXPECT_EQ(stateOf(buffer), converted) << c.name;
    buffer.undo();
    EXPECT_EQ(stateOf(buffer), loaded) << c.name;
  }
}

// A map that changes only some characters keeps the forms of the rest.
TEST(TextBufferRuns, TransformKeepsTheFormsOfCharactersItLeaves) {
  TextBuffer buffer = proseBuffer(50);
  const qsizetype forms = qsizetype(buffer.altForms().size());
  buffer.transform(kMaps[0].map, {});
  EXPECT_EQ(qsizetype(buffer.altForms().size()), forms);
}

TEST(TextBufferRuns, AnUnchangedTextIsNoEdit) {
  TextBuffer buffer = proseBuffer(10);
  const std::uint64_t position = buffer.undoPosition();
  EXPECT_FALSE(buffer.transform([](QStringView t) { return t.toString(); }, {}));
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(buffer.undoPosition(), position);
}

// The step of a conversion holds what it changed, not the whole text twice.
TEST(TextBufferRuns, AConversionStepCostsWhatItChanged) {
  TextBuffer buffer = proseBuffer(3000);
  buffer.transform([](QStringView t) { QString s = t.toString(); return s.replace(u'a', u'A'); },
                   {});  // a unit in a few lines changes
  EXPECT_LT(buffer.historyMemory(), buffer.size() * qsizetype(sizeof(QChar)) / 2);
}

TEST(TextBufferRuns, ReplaceRunsReplacesEachRunAndUndoesAsOneStep) {
  TextBuffer buffer;
  buffer.load(u"a≒b\r\nab\nxab"_qs, {{1, kNearlyEqualForm}});
  const State loaded = stateOf(buffer);
  const std::optional<TextChange> change =
      buffer.replaceRuns({{0, 1, 2}, {5, 1, 0}, {9, 2, 1}}, u"AAZ"_qs, {});
  ASSERT_TRUE(change);
  EXPECT_EQ(buffer.whole(), u"AA≒b\r\nb\nxZ"_qs);
  EXPECT_EQ(stateOf(buffer).forms, (std::vector<std::pair<qsizetype, quint16>>{{2, kNearlyEqualForm}}));
  EXPECT_EQ(change->pos, 0);
  EXPECT_EQ(change->removed, 11);
  EXPECT_EQ(change->added, 10);
  buffer.undo();
  EXPECT_EQ(stateOf(buffer), loaded);
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_FALSE(buffer.replaceRuns({}, {}, {}));
}

TEST(ChangedRuns, TurnTheFirstTextIntoTheSecond) {
  const std::pair<QString, QString> cases[] = {
      {u"abc"_qs, u"abc"_qs},          {u"abcdefghijklmnopqrstu"_qs, u"Abcdefghijklmnopqrstu"_qs},
      {u"a\r\nb"_qs, u"a\nb"_qs},      {u"x\r\ny"_qs, u"x\r\nY"_qs},
      {u"ab\ncd\n"_qs, u"abb\nd\n"_qs}, {u"a"_qs, u""_qs},
      {u"ab\ncd"_qs, u"ab"_qs},        {u"aXbXXXXXXXXXXXXXXc"_qs, u"aYbYXXXXXXXXXXXXYc"_qs},
  };
  for (const auto &[before, after] : cases) {
    QString replayed;
    qsizetype read = 0, shift = 0;
    for (const TextRun &run : changedRuns(before, after)) {
      ASSERT_GE(run.pos, read);
      replayed += before.mid(read, run.pos - read) + after.mid(run.pos + shift, run.added);
      read = run.pos + run.removed;
      shift += run.added - run.removed;
    }
    EXPECT_EQ(replayed + before.mid(read), after) << before.toStdString();
  }
}

TEST(UndoPosition, NamesEachTextAndComesBackWithUndoAndRedo) {
  TextBuffer buffer;
  buffer.load(u"abc"_qs);
  const std::uint64_t loaded = buffer.undoPosition();
  buffer.replace(3, 3, u"d"_qs, {3, 3}, true);
  const std::uint64_t typedOne = buffer.undoPosition();
  EXPECT_NE(typedOne, loaded);
  buffer.replace(4, 4, u"e"_qs, {4, 4}, true);  // joins the typing step, yet another text
  const std::uint64_t typedTwo = buffer.undoPosition();
  EXPECT_NE(typedTwo, typedOne);
  buffer.undo();
  EXPECT_EQ(buffer.undoPosition(), loaded);
  buffer.redo();
  EXPECT_EQ(buffer.undoPosition(), typedTwo);
  buffer.undo();
  buffer.replace(0, 1, u"z"_qs, {});  // a new text once again
  EXPECT_NE(buffer.undoPosition(), typedTwo);
  EXPECT_NE(buffer.undoPosition(), loaded);
  buffer.load(u"abc"_qs);  // a fresh read is a text of its own
  EXPECT_NE(buffer.undoPosition(), loaded);
}

// Steps of 1 MiB each under a budget of 3.5 MiB: the oldest go, the newest
// always stays, and no undo position comes back.
TEST(UndoPosition, TheBudgetDropsTheOldestStepsAndNoPositionIsGivenTwice) {
  EditHistory history;
  history.setBudget(qsizetype(7) << 19);
  std::vector<std::uint64_t> seen{history.position()};
  const auto bigStep = [] {
    return EditStep{.runs = {{0, 1, 1 << 19}}, .other = QString(1 << 19, u'x'), .otherForms = {}};
  };
  for (int i = 0; i < 6; ++i) {
    history.record(bigStep());
    seen.push_back(history.position());
    EXPECT_LE(history.memory(), qsizetype(7) << 19);
  }
  int undone = 0;
  for (; history.canUndo(); ++undone) {
    history.takeUndo();
    history.settle();
  }
  EXPECT_EQ(undone, 3);  // the three oldest went
  EXPECT_EQ(history.position(), seen[3]);
  for (; history.canRedo(); --undone) {
    history.takeRedo();
    history.settle();
  }
  EXPECT_EQ(undone, 0);
  EXPECT_EQ(history.position(), seen.back());
  history.setBudget(0);  // the one step nearest the text stays
  EXPECT_TRUE(history.canUndo());
  history.takeUndo();
  history.settle();
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), history.position()), 1);
  history.clear();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), history.position()), 0);
}

}  // namespace
}  // namespace koromi::document
