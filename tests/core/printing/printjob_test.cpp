/*
 * Runs print jobs against a recording device and compares the recorded calls, texts and positions
 * with values worked out by hand. InitPrintMetrics derives pitch, page lines, height and width
 * from the device, and the frame and body positions build on them. A job goes either through run()
 * in one call or through runSlice(), which fills one page at a time until it returns an outcome.
 * Later tests cover page sets, progress, failures, and line breaks compared with a slow reference
 * scan.
 */
#include "core/printing/printjob.h"
#include "core/printing/recordingdevice.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace koromi::printing {
namespace {

const QString kTitle = u"ＫＯＲＯＭＩ"_qs;
const QString kDate = u"2024/01/02"_qs;

// A4-like area: p = 5 (4 mm text), L = 57, H = 285, W = 190.
RecordingRule a4Rule() { return {.scaleWidth = 200, .scaleHeight = 287.9f, .lineHeight = 4}; }

PrintRequest requestFor(const QString &text) { return {text, u"IPAGothic"_qs, 10.5f, kTitle}; }

// Fixed caption and date, so that the frame texts can be compared literally and do not depend on
// the day of the run.
PrintHooks fixedHooks() {
  return {.caption = [] { return std::optional<QString>(u"/home/u/a.txt"_qs); },
          .dateText = [] { return kDate; }};
}

// The texts the body printed, without the frames.
QStringList bodyLines(const RecordingDevice &device) {
  QStringList lines;
  for (const PrintedText &printed : device.printed())
    if (!printed.bold) lines.append(printed.text);
  return lines;
}

TEST(PrintMetrics, RoundPitchAndWidthToTheEvenNeighbour) {
  struct Case {
    float textHeight, scaleWidth, scaleHeight;
    qint32 p, L, H, W;
  };
  const Case cases[] = {
      {2, 210, 287.9f, 2, 143, 286, 200},  // 2.5 -> 2
      {6, 210, 287.9f, 8, 35, 280, 200},   // 7.5 -> 8
      {4, 200.5f, 287.9f, 5, 57, 285, 190},
      {4, 201.5f, 287.9f, 5, 57, 285, 192},
  };
  for (const Case &c : cases) {
    RecordingDevice device({c.scaleWidth, c.scaleHeight, c.textHeight});
    PrintJob job(device, requestFor({}));
    job.InitPrintMetrics();
    EXPECT_EQ(job.lngLineHeight, c.p) << c.textHeight;
    EXPECT_EQ(job.lngPageLines, c.L) << c.textHeight;
    EXPECT_EQ(job.lngPageHeight, c.H) << c.textHeight;
    EXPECT_EQ(job.lngPrintWidth, c.W) << c.scaleWidth;
  }
}

TEST(PrintMetrics, SetTheDocumentFontAndMillimetresBeforeMeasuring) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor({}));
  job.InitPrintMetrics();
  // The order matters because the text height depends on the font and is returned in the current
  // scale unit; measured earlier, it would give a pitch for the wrong font or unit.
  EXPECT_EQ(device.log().mid(0, 4),
            (QStringList{u"Font.Name = IPAGothic"_qs, u"Font.Size = 10.5"_qs, u"ScaleMode = 6"_qs,
                         u"TextHeight \"A\""_qs}));
}

TEST(PrintFrame, DrawsHeaderAndFooterInOrder) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor({}), fixedHooks());
  job.InitPrintMetrics();
  job.intPageNo = 12;
  // Skips what InitPrintMetrics sent, so that only the frame's own commands are compared.
  const qsizetype before = device.commands().size();
  // The right-hand texts end at W = 190: the page number starts at 190 - 8 = 182 and the date at
  // 190 - 20 = 170. The footer's y of 280 is H less one pitch, 285 - 5. Bold and italic must be
  // off again at the end, or the body would print in the frame's style.
  job.PrintPageFrame();
  // "12頁" is 2 + 2 + 4 mm wide, the date 10 x 2 mm.
  EXPECT_EQ(device.commands().mid(before), (QStringList{
                                               u"Font.Bold = True"_qs,
                                               u"Font.Italic = True"_qs,
                                               u"DrawWidth = 3"_qs,
                                               u"CurrentX = 10"_qs,
                                               u"CurrentY = 5"_qs,
                                               u"Print \"/home/u/a.txt\" at (10, 5)"_qs,
                                               u"CurrentX = 182"_qs,
                                               u"CurrentY = 5"_qs,
                                               u"Print \"12頁\" at (182, 5)"_qs,
                                               u"Line (10, 10)-(190, 10), 0"_qs,
                                               u"CurrentX = 10"_qs,
                                               u"CurrentY = 280"_qs,
                                               u"Print \"ＫＯＲＯＭＩ\" at (10, 280)"_qs,
                                               u"CurrentX = 170"_qs,
                                               u"CurrentY = 280"_qs,
                                               u"Print \"2024/01/02\" at (170, 280)"_qs,
                                               u"Line (10, 280)-(190, 280), 0"_qs,
                                               u"Font.Bold = False"_qs,
                                               u"Font.Italic = False"_qs,
                                           }));
}

TEST(PrintFrame, PageNumbersGoPast32767) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor({}), fixedHooks());
  job.InitPrintMetrics();
  // One more than a signed 16-bit integer can hold, so a page counter of that size would wrap to a
  // negative number.
  job.intPageNo = 32768;
  job.PrintPageFrame();
  // Index 1 is the page number, since the frame prints the caption first and the number second.
  EXPECT_EQ(device.printed().at(1).text, u"32768頁"_qs);
}

TEST(PrintFrame, CaptionIsReadForEveryPageAndKeptWhenTheDocumentIsGone) {
  RecordingDevice device(a4Rule());
  QStringList captions = {u"first"_qs, u"second"_qs};
  PrintHooks hooks = fixedHooks();
  hooks.caption = [&]() -> std::optional<QString> {
    // Stands for a document that has gone: the third page gets no caption from the hook and must
    // repeat the one from the second.
    if (captions.isEmpty()) return std::nullopt;
    return captions.takeFirst();
  };
  PrintJob job(device, requestFor({}), hooks);
  job.InitPrintMetrics();
  for (int page = 0; page < 3; ++page) job.PrintPageFrame();
  QStringList printedCaptions;
  // Only the caption starts at (10, 5); the page number shares its y but sits at the right edge.
  for (const PrintedText &printed : device.printed())
    if (printed.x == 10 && printed.y == 5) printedCaptions.append(printed.text);
  EXPECT_EQ(printedCaptions, (QStringList{u"first"_qs, u"second"_qs, u"second"_qs}));
}

TEST(PrintJob, EmptyDocumentGivesOnePageWithItsFrameOnly) {
  RecordingDevice device(a4Rule());
  std::vector<int> progress;
  PrintHooks hooks = fixedHooks();
  hooks.progress = [&](int blocks) { progress.push_back(blocks); };
  PrintJob job(device, requestFor({}), hooks);
  EXPECT_EQ(job.run().status, PrintOutcome::Printed);
  // The four texts are caption, page number, title and date. With no characters to use up, the
  // progress hook is not called either.
  EXPECT_EQ(device.printed().size(), 4u);
  EXPECT_EQ(device.commands().filter(u"NewPage"_qs).size(), 0);
  EXPECT_EQ(device.commands().last(), u"EndDoc"_qs);
  EXPECT_EQ(device.jobsBegun(), 1);
  EXPECT_TRUE(progress.empty());
}

// The first line starts at 4.25 x 5 = 21.25 and the next ones follow at steps of 4 + 1.25 = 5.25.
// The empty line takes a full step, while the CR LF at the end of the text adds no fourth line.
// These values are exact in binary, so the floats can be compared with ==.
TEST(PrintJob, BodyLinesStartAtFourAndAQuarterPitchesAndKeepAQuarterPitchApart) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor(u"ab\r\n\r\ncd\r\n"_qs), fixedHooks());
  ASSERT_EQ(job.run().status, PrintOutcome::Printed);
  std::vector<std::pair<QString, float>> lines;
  for (const PrintedText &printed : device.printed())
    if (!printed.bold) {
      EXPECT_EQ(printed.x, 10);
      lines.emplace_back(printed.text, printed.y);
    }
  // Each line is 4 mm high plus 1.25 mm.
  const std::vector<std::pair<QString, float>> expected = {
      {u"ab"_qs, 21.25f}, {u""_qs, 26.5f}, {u"cd"_qs, 31.75f}};
  EXPECT_EQ(lines, expected);
}

TEST(PrintJob, NewPageBeforeTheLineThatStartsBelowTheLastBodyPosition) {
  // Bottom after k lines is 20 + 5.25 k; a page ends once that passes 265.
  for (int lines : {47, 48}) {
    RecordingDevice device(a4Rule());
    PrintJob job(device, requestFor(u"x\r\n"_qs.repeated(lines)), fixedHooks());
    ASSERT_EQ(job.run().status, PrintOutcome::Printed);
    const PrintedText &last = device.printed().back();
    EXPECT_EQ(last.page, lines == 47 ? 1 : 2) << lines;
    EXPECT_EQ(job.intPageNo, last.page);
    if (lines == 48) {
      EXPECT_EQ(last.y, 21.25f);
      // The narrower number "2頁" is 2 + 4 mm wide and therefore starts at 190 - 6 = 184.
      EXPECT_TRUE(device.commands().contains(u"Print \"2頁\" at (184, 5)"_qs));
    }
  }
}

// The last body position lies 20 above H: 285 - 20 = 265 on the A4-like area, but only 35 - 20 =
// 15 here. The body starts at 20, already past it, so a page break comes before each line. A line
// is still printed after every break, which is what lets such a job finish.
TEST(PrintJob, FewPageLinesPutTheFirstLineOnPageTwo) {
  RecordingDevice device({.scaleWidth = 200, .scaleHeight = 35, .lineHeight = 4});  // L = 7
  PrintJob job(device, requestFor(u"a\r\nb"_qs), fixedHooks());
  ASSERT_EQ(job.run().status, PrintOutcome::Printed);
  ASSERT_EQ(job.lngPageLines, 7);
  std::vector<int> bodyPages;
  for (const PrintedText &printed : device.printed())
    if (!printed.bold) bodyPages.push_back(printed.page);
  EXPECT_EQ(bodyPages, (std::vector<int>{2, 3}));
}

// Lines enough for three pages (47 body lines a page at p = 5, L = 57).
QString threePages() {
  QStringList lines;
  // 140 lines fill two pages of 47 and leave 46 for the third.
  for (int i = 1; i <= 140; ++i) lines << u"line %1"_qs.arg(i);
  return lines.join(u"\r\n"_qs);
}

TEST(PrintJob, EachSliceFillsOnePage) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor(threePages()), fixedHooks());
  // Only slices that return no outcome are recorded. The third slice finishes the job and ends the
  // loop, so two entries stand for three pages. The number after a slice is still that of the page
  // just filled, because the move to the next page belongs to the following slice.
  std::vector<qint64> pageAfterSlice;
  std::optional<PrintOutcome> outcome;
  while (!(outcome = job.runSlice())) pageAfterSlice.push_back(job.intPageNo);
  EXPECT_EQ(outcome->status, PrintOutcome::Printed);
  EXPECT_EQ(pageAfterSlice, (std::vector<qint64>{1, 2}));
  EXPECT_EQ(job.intPageNo, 3);
  EXPECT_EQ(bodyLines(device).size(), 140);
}

TEST(PrintJob, CancelAbandonsTheJobBeforeTheNextPage) {
  RecordingDevice device(a4Rule());
  PrintJob job(device, requestFor(threePages()), fixedHooks());
  ASSERT_FALSE(job.runSlice());
  const qsizetype linesOnPageOne = bodyLines(device).size();
  // The flag is looked at before the next slice sends anything: no NewPage and no further line
  // appear, and the job closes with KillDoc in place of EndDoc.
  job.blnPrintCancel = true;  // the Cancel button, between two slices
  const std::optional<PrintOutcome> outcome = job.runSlice();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, PrintOutcome::Cancelled);
  EXPECT_EQ(bodyLines(device).size(), linesOnPageOne);
  EXPECT_FALSE(device.commands().contains(u"NewPage"_qs));
  EXPECT_EQ(device.commands().last(), u"KillDoc"_qs);
  EXPECT_FALSE(device.commands().contains(u"EndDoc"_qs));
  EXPECT_FALSE(device.jobOpen());
}

// A page set prints its pages only, numbered as in the whole document, on
// as many sheets as it has pages; the lines are those of the whole layout.
TEST(PrintJob, APageSetPrintsOnlyItsPages) {
  // The full printout is the reference; each case below must reproduce the matching pages from it,
  // including the page numbers in their headers.
  RecordingDevice whole(a4Rule());
  PrintJob all(whole, requestFor(threePages()), fixedHooks());
  ASSERT_EQ(all.run().status, PrintOutcome::Printed);

  struct Case {
    PageSet set;
    std::vector<int> pages;  // of the whole document, in the order printed
  };
  // An upper bound of 0 leaves the span open to the last page. Spans reaching past the end are cut
  // there, so 3 to 9 prints page 3, and a span wholly past it is ignored as long as another one
  // matches. Pages come out in document order even when the spans are given in reverse.
  const Case cases[] = {{{{2, 2}}, {2}},         {{{2, 0}}, {2, 3}},         {{{1, 2}}, {1, 2}},
                        {{{3, 9}}, {3}},         {{{1, 1}, {3, 3}}, {1, 3}}, {{{3, 3}, {1, 1}}, {1, 3}},
                        {{{1, 1}, {5, 6}}, {1}}, {{{2, 2}, {3, 0}}, {2, 3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pages.size());
    RecordingDevice device(a4Rule());
    PrintRequest request = requestFor(threePages());
    request.pages = c.set;
    PrintJob job(device, request, fixedHooks());
    ASSERT_EQ(job.run().status, PrintOutcome::Printed);
    std::vector<PrintedText> expected;
    std::vector<int> sheet;
    // Collects the expected texts page by page and notes the sheet each belongs on: for pages 1
    // and 3, the texts of page 3 are expected on sheet 2.
    for (size_t n = 0; n < c.pages.size(); ++n)
      for (const PrintedText &printed : whole.printed())
        if (printed.page == c.pages[n]) {
          expected.push_back(printed);
          sheet.push_back(int(n) + 1);
        }
    ASSERT_EQ(device.printed().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(device.printed()[i].text, expected[i].text);
      EXPECT_EQ(device.printed()[i].y, expected[i].y);
      EXPECT_EQ(device.printed()[i].page, sheet[i]);
    }
    // Pages that are left out must not feed paper, so there is one NewPage fewer than there are
    // printed pages.
    EXPECT_EQ(device.commands().count(u"NewPage"_qs), qsizetype(c.pages.size()) - 1);
    EXPECT_EQ(device.jobsBegun(), 1);
    EXPECT_EQ(device.commands().last(), u"EndDoc"_qs);
  }
}

// Pages as a user types them: numbers and ranges between commas.
TEST(PageSet, ReadsTypedPagesExactly) {
  struct Case {
    const char *text;
    std::vector<std::pair<qint64, qint64>> spans;  // empty: refused
  };
  const Case cases[] = {
      {"2", {{2, 2}}},           {"1,3", {{1, 1}, {3, 3}}}, {"2-5", {{2, 5}}},
      {" 1 - 2 , 7 ", {{1, 2}, {7, 7}}}, {"3,1", {{1, 1}, {3, 3}}},
      {"１，３", {{1, 1}, {3, 3}}},  {"２－４", {{2, 4}}},   {"1、3", {{1, 1}, {3, 3}}},
      {"", {}}, {" ", {}}, {"0", {}}, {"3-1", {}}, {"1,,3", {}}, {"a", {}}, {"1-", {}},
      {"-2", {}}, {"1-2-3", {}}, {"1.5", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<PageSet> set = PageSet::fromText(QString::fromUtf8(c.text));
    if (c.spans.empty()) {
      EXPECT_FALSE(set.has_value());
      continue;
    }
    ASSERT_TRUE(set.has_value());
    std::vector<std::pair<qint64, qint64>> spans;
    for (const PageSpan &s : set->spans()) spans.emplace_back(s.from, s.to);
    EXPECT_EQ(spans, c.spans);
  }
  const PageSet set = *PageSet::fromText(u"1,3"_qs);
  EXPECT_TRUE(set.contains(1));
  EXPECT_FALSE(set.contains(2));
  EXPECT_TRUE(set.contains(3));
  EXPECT_EQ(set.first(), 1);
  EXPECT_EQ(set.last(), 3);
  // A default-constructed set holds no restriction, which is why requests that leave pages unset
  // print the whole document.
  EXPECT_TRUE(PageSet().contains(1000));
}

TEST(PrintJob, ARangePastTheLastPageFailsWithoutOutput) {
  RecordingDevice device(a4Rule());
  PrintRequest request = requestFor(threePages());
  // From page 4 to the end of a three-page document. The message names the page count, so the
  // layout has to reach the end of the text before the job can fail, and no job may have begun on
  // the device by then.
  request.pages = {{4, 0}};
  PrintJob job(device, request, fixedHooks());
  const PrintOutcome outcome = job.run();
  EXPECT_EQ(outcome.status, PrintOutcome::Failed);
  EXPECT_TRUE(outcome.message.contains(u"文書は 3 頁です"_qs)) << outcome.message.toStdString();
  EXPECT_EQ(device.jobsBegun(), 0);
}

TEST(PrintJob, ProgressCountsTheCharactersUsed) {
  // The arguments are the total and the characters still left; the used share is scaled to 25
  // blocks and rounded down. With 63 of 100 left, 37 x 25 / 100 = 9.25 gives 9.
  EXPECT_EQ(progressBlocks(100, 63), 9);
  EXPECT_EQ(progressBlocks(3, 2), 8);
  EXPECT_EQ(progressBlocks(3, 0), 25);

  RecordingDevice device(a4Rule());
  std::vector<int> progress;
  PrintHooks hooks = fixedHooks();
  hooks.progress = [&](int blocks) { progress.push_back(blocks); };
  PrintJob job(device, requestFor(u"a\r\nb\r\nc"_qs), hooks);  // 7 characters
  job.run();
  // Line breaks count as used characters: 3 of 7 gives 10.7 and so 10, 6 of 7 gives 21.4 and so
  // 21, and 7 of 7 gives 25.
  EXPECT_EQ(progress, (std::vector<int>{10, 21, 25}));
}

// Lines ending in LF print as their CR LF twin does, page for page; a lone
// CR is a character in both.
TEST(PrintJob, AnLfDocumentPrintsTheSamePagesAsItsCrLfTwin) {
  QStringList lines;
  for (int i = 1; i <= 120; ++i)
    lines << (i % 7 == 0 ? QString() : i % 11 == 0 ? QString(150, u'w') : u"行 %1\r半"_qs.arg(i));
  const QString lf = lines.join(u'\n') + u'\n';
  const QString crlf = lines.join(u"\r\n"_qs) + u"\r\n"_qs;
  RecordingDevice lfDevice(a4Rule()), crlfDevice(a4Rule());
  ASSERT_EQ(PrintJob(lfDevice, requestFor(lf), fixedHooks()).run().status, PrintOutcome::Printed);
  ASSERT_EQ(PrintJob(crlfDevice, requestFor(crlf), fixedHooks()).run().status, PrintOutcome::Printed);
  EXPECT_EQ(lfDevice.commands(), crlfDevice.commands());
  EXPECT_GE(lfDevice.printed().back().page, 3);
  EXPECT_TRUE(bodyLines(lfDevice).contains(u"行 1\r半"_qs));
}

TEST(PrintJob, WidthBreakKeepsEveryCharacterAndEqualWidthFits) {
  // W = 190: 90 narrow characters are 180 mm, plus 10 exactly W.
  const QString fitting(90, u'a');
  struct Case {
    float narrowWidth;
    QStringList lines;
  };
  const Case cases[] = {
      {2, {fitting, u"bc"_qs}},
      {2.000001f, {QString(89, u'a'), u"abc"_qs}},  // a hair over W
  };
  for (const Case &c : cases) {
    RecordingDevice device({.scaleWidth = 200, .scaleHeight = 287.9f, .lineHeight = 4,
                            .narrowWidth = c.narrowWidth});
    PrintJob job(device, requestFor(fitting + u"bc"_qs), fixedHooks());
    ASSERT_EQ(job.run().status, PrintOutcome::Printed);
    EXPECT_EQ(bodyLines(device), c.lines) << c.narrowWidth;
  }
}

// With W = 10 the added 10 mm uses up the whole width, so not even one character fits. Each line
// must take one anyway, or the position would never advance and the job would not end.
TEST(PrintJob, NarrowPrintableAreaStillEndsTheJob) {
  RecordingDevice device({.scaleWidth = 20, .scaleHeight = 287.9f, .lineHeight = 4});  // W = 10
  PrintJob job(device, requestFor(u"ab𠮷"_qs), fixedHooks());
  EXPECT_EQ(job.run().status, PrintOutcome::Printed);
  EXPECT_EQ(bodyLines(device), (QStringList{u"a"_qs, u"b"_qs, u"𠮷"_qs}));
}

// The plain scan over the remaining text, measuring every prefix on the
// device, with the same two choices: a pair stays whole, and a line takes at
// least one character.
QStringList scanEveryPrefix(PrinterDevice &device, QString rest, qint32 width) {
  // True when a cut at this index would separate the two halves of a surrogate pair. The bounds
  // come first because both neighbours are read.
  const auto splitsPair = [&](qsizetype at) {
    return at > 0 && at < rest.size() && rest[at - 1].isHighSurrogate() && rest[at].isLowSurrogate();
  };
  QStringList lines;
  while (!rest.isEmpty()) {
    const qsizetype n = rest.size();
    const qsizetype lf = rest.indexOf(u'\n');  // ends the line, with a CR in front of it
    const bool crlf = lf > 0 && rest[lf - 1] == u'\r';
    // The value of i at which the line break begins, counted from 1: in "ab\r\n" lf is 3 and so is
    // c, in "ab\n" lf is 2 and c is 3. Zero means no break, which i never equals as it starts at
    // 1.
    const qsizetype c = lf < 0 ? 0 : crlf ? lf : lf + 1;
    qsizetype cut = n;
    qsizetype skip = 0;
    for (qsizetype i = 1; i <= n; ++i) {
      // Comes before the width test, so the break characters are never measured and a line that
      // just fits keeps its break instead of leaving an empty line behind.
      if (i == c) {
        cut = i - 1;
        skip = crlf ? 2 : 1;
        break;
      }
      if (device.TextWidth(QStringView(rest).left(i)) + 10 > width) {
        cut = i - 1;
        // Stepping back off a split pair can bring the cut to 0 when the pair opens the line; the
        // next statement then takes both halves, or a single ordinary character. skip stays 0
        // here, so a break right behind the cut starts the next line.
        if (cut > 0 && splitsPair(cut)) --cut;
        if (cut == 0) cut = splitsPair(1) ? 2 : 1;
        break;
      }
    }
    lines.append(rest.left(cut));
    rest = rest.mid(cut + skip);
  }
  return lines;
}

QString randomText(QRandomGenerator &random, int size) {
  static const QStringList pieces = {u"a"_qs,  u"Z"_qs,  u"あ"_qs, u"漢"_qs, u"\r\n"_qs,
                                     u"\r"_qs, u"\n"_qs, u"𠮷"_qs, u" "_qs,  u"\r\n\r\n"_qs};
  QString text;
  while (text.size() < size) {
    // Runs of one piece make long lines as well as short ones.
    const QString &piece = pieces[random.bounded(int(pieces.size()))];
    // The upper bound is exclusive: pieces starting with CR are added once, the others 1 to 39
    // times. A lone CR followed by a run of LF still forms a CR LF across two pieces.
    text += piece.repeated(random.bounded(1, piece.startsWith(u'\r') ? 2 : 40));
  }
  return text;
}

TEST(PrintJob, BreaksExactlyWhereEveryPrefixIsMeasured) {
  // The constant seed produces the same texts on every run, so a failing round can be repeated.
  QRandomGenerator random(20240611);
  const RecordingRule rule{.scaleWidth = 60.5f, .scaleHeight = 100, .lineHeight = 4};  // W = 50
  for (int round = 0; round < 300; ++round) {
    const QString text = randomText(random, random.bounded(1, 600));
    RecordingDevice device(rule);
    PrintJob job(device, requestFor(text), fixedHooks());
    ASSERT_EQ(job.run().status, PrintOutcome::Printed);
    // A second device keeps the reference scan's measurements apart from the job's. The scan uses
    // the job's own rounded width, 60.5 - 10 = 50.5 and then 50, so that only the choice of cuts
    // is compared.
    RecordingDevice plain(rule);
    ASSERT_EQ(bodyLines(device), scanEveryPrefix(plain, text, job.lngPrintWidth))
        << "text: " << text.toStdString();
  }
}

// Each failure, whether from the metrics or from a device call, must end in the same way: status
// Failed, a fixed opening sentence followed by the reason, and KillDoc as the last command so that
// no job stays open. A text height of 0.3 gives 0.375, which rounds to a pitch of 0.
TEST(PrintJob, FailuresEndTheJobWithAMessage) {
  struct Case {
    const char *name;
    RecordingRule rule;
    QString failingCall;  // empty: the device works
    QString reasonPart;
  };
  const Case cases[] = {
      {"pitch rounds to 0", {.lineHeight = 0.3f}, {}, u"0 mm"_qs},
      {"absurd printable height", {.scaleHeight = 1e30f}, {}, u"扱えない"_qs},
      {"first output", a4Rule(), u"Print"_qs, u"記録用"_qs},
      {"new page", a4Rule(), u"NewPage"_qs, u"記録用"_qs},
      {"end of job", a4Rule(), u"EndDoc"_qs, u"記録用"_qs},
  };
  for (const Case &c : cases) {
    RecordingDevice device(c.rule);
    if (!c.failingCall.isEmpty()) device.failAt(c.failingCall);
    // 100 lines exceed the 47 that fit on a page of the A4-like area, so the case that fails at
    // NewPage does reach that call.
    PrintJob job(device, requestFor(u"x\r\n"_qs.repeated(100)), fixedHooks());
    const PrintOutcome outcome = job.run();
    EXPECT_EQ(outcome.status, PrintOutcome::Failed) << c.name;
    EXPECT_TRUE(outcome.message.startsWith(u"印刷できませんでした。"_qs)) << c.name;
    EXPECT_TRUE(outcome.message.contains(c.reasonPart)) << c.name;
    EXPECT_EQ(device.commands().last(), u"KillDoc"_qs) << c.name;
    EXPECT_FALSE(device.jobOpen()) << c.name;
  }
}

TEST(PrintJob, PitchOfZeroFailsBeforeAnyOutput) {
  RecordingDevice device({.lineHeight = 0.3f});
  PrintJob job(device, requestFor(u"x"_qs), fixedHooks());
  job.run();
  EXPECT_TRUE(device.printed().empty());
  EXPECT_EQ(device.jobsBegun(), 0);
}

}  // namespace
}  // namespace koromi::printing
