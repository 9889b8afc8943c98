/*
 * Turns an error code into a message for the user. A fixed Japanese text is looked up first; a
 * code without one gets the C library's own description together with its number.
 */
#include "core/document/textfile.h"

#include <cerrno>
#include <cstring>

namespace koromi::document {
namespace {

// strerror_r comes in a GNU form (returns the text) and a POSIX form (fills
// the buffer); these overloads accept either.
[[maybe_unused]] const char *strerrorText(const char *text, const char *) { return text; }
// The return type of strerror_r picks the overload. A non-zero result here means the call failed,
// so the buffer is not relied on and the text stays empty.
[[maybe_unused]] const char *strerrorText(int rc, const char *buffer) {
  return rc == 0 ? buffer : "";
}

const char16_t *japaneseErrorText(int errnum) {
  // Labels must differ in value: EWOULDBLOCK beside EAGAIN would not compile on Linux, where the
  // two are equal.
  switch (errnum) {
    case kErrorNotRegularFile:
      return u"通常のファイルではありません（名前付きパイプや装置などは開けません）";
    case ENOENT: return u"ファイルまたはフォルダーが見つかりません";
    case EACCES: return u"アクセスが拒否されました（権限がありません）";
    case EPERM: return u"この操作は許可されていません";
    case ENOSPC: return u"ディスクの空き容量が足りません";
    case EDQUOT: return u"ディスクの使用量の上限を超えました";
    case EIO: return u"ディスクの読み書き中にエラーが発生しました";
    case EROFS: return u"読み取り専用の場所には書き込めません";
    case EISDIR: return u"フォルダーです。ファイルを指定してください";
    case ENOTDIR: return u"パスの途中にフォルダーでないものがあります";
    case ENAMETOOLONG: return u"ファイル名またはパスが長すぎます";
    case ELOOP: return u"シンボリックリンクが深すぎるか、循環しています";
    case EEXIST: return u"同じ名前のファイルが既にあります";
    case EBUSY: return u"ファイルまたは装置が使用中です";
    case ETXTBSY: return u"実行中のプログラムのファイルには書き込めません";
    case EFBIG: return u"ファイルが大きすぎます";
    case EMFILE: return u"開いているファイルが多すぎます";
    case ENFILE: return u"システム全体で開いているファイルが多すぎます";
    case ENXIO: return u"装置が見つからないか、接続されていません";
    case EINVAL: return u"この場所ではその操作はできません";
    case ENOMEM: return u"メモリーが足りません";
    case EXDEV: return u"別のファイルシステムの間では移動できません";
    case EAGAIN: return u"一時的に利用できません。しばらくしてからもう一度お試しください";
    case EINTR: return u"操作が中断されました";
    case ESTALE: return u"ネットワーク上のファイルが無効になりました";
    default: return nullptr;
  }
}

}  // namespace

QString systemErrorText(int errnum) {
  if (const char16_t *text = japaneseErrorText(errnum)) return QString::fromUtf16(text);
  char buffer[256] = {};
  // The GNU form may return a string of its own and leave the buffer untouched, so only the
  // returned pointer is used.
  const char *text = strerrorText(strerror_r(errnum, buffer, sizeof buffer), buffer);
  // The number still identifies the error when the description is empty.
  return QStringLiteral("%1（エラー番号 %2）").arg(QString::fromLocal8Bit(text)).arg(errnum);
}

}  // namespace koromi::document
