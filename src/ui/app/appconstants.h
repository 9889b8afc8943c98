#pragma once
#include <QString>
#include <QStringList>

namespace koromi::app {

// The frame's caption, the title of every message box that has none of its
// own, and the footer of every printed page.
inline const QString APP_TITLE = QStringLiteral("ＫＯＲＯＭＩ");

inline const QString UNTITLED_CAPTION = QStringLiteral("(無題)");
inline const QString MODIFIED_TAG = QStringLiteral("変更あり");

// The toolbar's button keys; the last six are the document buttons.
inline const QString KEY_NEW = QStringLiteral("新規作成");
inline const QString KEY_OPEN = QStringLiteral("開く");
inline const QString KEY_SAVE = QStringLiteral("上書き保存");
inline const QString KEY_PRINT = QStringLiteral("印刷");
inline const QString KEY_CUT = QStringLiteral("切り取り");
inline const QString KEY_COPY = QStringLiteral("コピー");
inline const QString KEY_PASTE = QStringLiteral("貼り付け");
inline const QString KEY_SEARCH = QStringLiteral("検索");

inline const QStringList DOCUMENT_BUTTON_KEYS = {KEY_SAVE, KEY_PRINT, KEY_CUT,
                                                 KEY_COPY, KEY_PASTE, KEY_SEARCH};

}  // namespace koromi::app
