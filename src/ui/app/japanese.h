#pragma once
class QCoreApplication;

namespace koromi::app {

// Qt's own dialogs and buttons ("はい", "いいえ", "キャンセル") speak Japanese
// whatever the locale. Returns whether Qt's Japanese translations were found.
bool installJapaneseTranslations(QCoreApplication &app);

}  // namespace koromi::app
