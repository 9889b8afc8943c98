/*
 * Checks the font and colour commands of a document window against scripted dialog answers. Each
 * table row pairs a menu item with its answers and a reader for the setting it changes, and the
 * fixture runs the row on the active one of two windows. The tests then compare settings as
 * strings, to show that OK changes that window alone and Cancel changes nothing. Two further tests
 * look at the values the dialogs open with.
 */
#include "framefixture.h"

#include "ui/app/appconstants.h"

#include <QAction>

#include <functional>

namespace koromi::test {
namespace {

// One of the view commands: its menu item, a scripted answer that picks a
// new value or cancels, and the text box setting it changes.
struct ViewCommand {
  const char *name;
  // A pointer to member, so that the table can name the item before a window exists; it is bound
  // to the target window when the command runs.
  QAction *document::frmEdit::*item;
  // The value that the frame's common dialog must hold after the command.
  int flags;
  // With false it gives an empty answer, which stands for Cancel.
  std::function<Answer(bool confirm)> answer;
  std::function<QString(document::TextBox &)> setting;
  QString chosen;  // the setting after OK
};

// Puts the font into one comparable string, such as "IPAGothic 11.25" or "IPAMincho 20.5 bold
// italic".
QString fontSetting(document::TextBox &box) {
  const QFont font = box.Font();
  return QStringLiteral("%1 %2%3%4")
      .arg(font.family())
      .arg(font.pointSizeF())
      .arg(font.bold() ? QStringLiteral(" bold") : QString())
      .arg(font.italic() ? QStringLiteral(" italic") : QString());
}

// Colours are compared in the #rrggbb form: 200, 0, 10 becomes #c8000a.
const ViewCommand kCommands[] = {
    {"Font", &document::frmEdit::mnuFont, 3,
     [](bool confirm) -> Answer {
       if (!confirm) return FontAnswer{};
       return FontAnswer{app::FontChoice{QStringLiteral("IPAMincho"), 20.5f, true, true}};
     },
     fontSetting, QStringLiteral("IPAMincho 20.5 bold italic")},
    {"TextColour", &document::frmEdit::mnuStrColor, 5,
     [](bool confirm) -> Answer { return ColorAnswer{confirm ? std::optional(QColor(200, 0, 10)) : std::nullopt}; },
     [](document::TextBox &box) { return box.ForeColor().name(); }, QStringLiteral("#c8000a")},
    {"BackColour", &document::frmEdit::mnuBackColor, 5,
     [](bool confirm) -> Answer { return ColorAnswer{confirm ? std::optional(QColor(0, 40, 90)) : std::nullopt}; },
     [](document::TextBox &box) { return box.BackColor().name(); }, QStringLiteral("#00285a")},
};

class ViewCommands : public FrameTest, public ::testing::WithParamInterface<ViewCommand> {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the frame and its first document are needed below.
    FrameTest::SetUp();
    other = active();
    frame->edit().NewDocument();
    settle();
    target = active();
    ASSERT_NE(target, other);
    QFont start(QStringLiteral("IPAGothic"));
    start.setPointSizeF(11.25);
    // Both windows start from the same font, which differs from the chosen one, so a change in the
    // wrong window shows.
    for (document::frmEdit *document : {other, target}) document->txtEdit->setFont(start);
  }
  void run(bool confirm) {
    // The answer is queued before the trigger, because the dialog asks for it while the command
    // runs.
    dialogs.then(GetParam().answer(confirm));
    (target->*GetParam().item)->trigger();
    settle();
  }
  QString setting(document::frmEdit *document) const { return GetParam().setting(*document->txtEdit); }

  document::frmEdit *other = nullptr;
  document::frmEdit *target = nullptr;
};

TEST_P(ViewCommands, OkCopiesTheChoiceIntoThisWindowOnly) {
  const QString before = setting(target);
  // Changing the text sets the modified tag, which the command must then leave as it is.
  target->txtEdit->setText(QStringLiteral("変更した本文"));
  const QString tag = target->txtEdit->Tag;
  ASSERT_EQ(tag, app::MODIFIED_TAG);
  run(true);
  EXPECT_EQ(setting(target), GetParam().chosen);
  EXPECT_EQ(setting(other), before);
  EXPECT_EQ(target->txtEdit->Tag, tag);
  EXPECT_EQ(other->txtEdit->Tag, QString());
  EXPECT_TRUE(frame->CommonDialog1.CancelError);
  EXPECT_EQ(frame->CommonDialog1.Flags, GetParam().flags);
}

TEST_P(ViewCommands, CancelChangesNothing) {
  const QString before = setting(target);
  run(false);
  EXPECT_EQ(setting(target), before);
  EXPECT_EQ(target->txtEdit->Tag, QString());
}

INSTANTIATE_TEST_SUITE_P(Menu, ViewCommands, ::testing::ValuesIn(kCommands),
                         [](const auto &info) { return std::string(info.param.name); });

using ViewDialogPresets = FrameTest;

TEST_F(ViewDialogPresets, TheFontDialogOpensOnTheWindowsFont) {
  QFont current(QStringLiteral("IPAMincho"));
  current.setPointSizeF(14.5);
  current.setBold(true);
  active()->txtEdit->setFont(current);
  dialogs.then(FontAnswer{});
  active()->mnuFont->trigger();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const app::FontChoice &preset = dialogs.shown()[0].font;
  EXPECT_EQ(preset.name, QStringLiteral("IPAMincho"));
  EXPECT_FLOAT_EQ(preset.size, 14.5f);
  EXPECT_TRUE(preset.bold);
  EXPECT_FALSE(preset.italic);
}

TEST_F(ViewDialogPresets, EachColourDialogOpensOnItsOwnColour) {
  active()->txtEdit->setForeColor(QColor(1, 2, 3));
  active()->txtEdit->setBackColor(QColor(250, 240, 230));
  // The answers are used in the order queued, and the record of shown dialogs keeps that order
  // too. Two distinct colours reveal a mix-up between them.
  dialogs.then(ColorAnswer{}).then(ColorAnswer{});
  active()->mnuStrColor->trigger();
  active()->mnuBackColor->trigger();
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].color, QColor(1, 2, 3));
  EXPECT_EQ(dialogs.shown()[1].color, QColor(250, 240, 230));
}

}  // namespace
}  // namespace koromi::test
