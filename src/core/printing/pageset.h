#pragma once
// The pages a print job prints, numbered as in the whole document: every
// page, or the pages of one or more ranges ("1,3" is pages 1 and 3).

#include <QList>
#include <QStringView>

#include <initializer_list>
#include <optional>

namespace koromi::printing {

struct PageSpan {
  qint64 from = 1;
  qint64 to = 0;  // 0: to the document's last page
};

class PageSet {
 public:
  PageSet() = default;  // every page
  PageSet(std::initializer_list<PageSpan> spans);
  explicit PageSet(QList<PageSpan> spans);

  // Page numbers and ranges separated by commas, as a user types them:
  // "2", "1,3", "2-5", "1-2, 7" (full-width digits and signs too). Nothing
  // for a malformed text, a page 0 or a range that runs backwards.
  static std::optional<PageSet> fromText(QStringView text);

  bool everyPage() const { return spans_.isEmpty(); }
  bool contains(qint64 page) const;
  qint64 first() const;  // the first page printed
  qint64 last() const;   // the last page printed; 0: to the document's end
  const QList<PageSpan> &spans() const { return spans_; }

 private:
  QList<PageSpan> spans_;
};

}  // namespace koromi::printing
