/*
 * Parses page ranges as a user types them and answers which pages they cover. fromText()
 * normalises the text, splits it at commas and parses each item; one bad item rejects the whole
 * text. An empty span list stands for every page.
 */
#include "core/printing/pageset.h"

#include <QString>

#include <algorithm>

namespace koromi::printing {
namespace {

std::optional<qint64> pageNumber(QStringView text) {
  bool ok = false;
  const qint64 page = text.trimmed().toLongLong(&ok);
  if (!ok || page < 1) return std::nullopt;
  return page;
}

// Splits at the first hyphen, so "1-2-3" fails on "2-3", and "3-" fails because its empty side is
// no number.
std::optional<PageSpan> span(QStringView item) {
  const qsizetype dash = item.indexOf(u'-');
  if (dash < 0) {
    const auto page = pageNumber(item);
    if (!page) return std::nullopt;
    return PageSpan{*page, *page};
  }
  const auto from = pageNumber(item.first(dash));
  const auto to = pageNumber(item.sliced(dash + 1));
  if (!from || !to || *to < *from) return std::nullopt;
  return PageSpan{*from, *to};
}

}  // namespace

PageSet::PageSet(std::initializer_list<PageSpan> spans) : PageSet(QList<PageSpan>(spans)) {}

PageSet::PageSet(QList<PageSpan> spans) : spans_(std::move(spans)) {
  // first() relies on this order. Overlapping spans are not merged.
  std::sort(spans_.begin(), spans_.end(),
            [](const PageSpan &a, const PageSpan &b) { return a.from < b.from; });
}

std::optional<PageSet> PageSet::fromText(QStringView text) {
  // Full-width digits, commas and hyphens become their ASCII forms; a
  // Japanese comma or a long dash means the same.
  QString plain = text.toString().normalized(QString::NormalizationForm_KC);
  // Must follow the normalisation, which turns half-width forms of the comma and long dash into
  // the ones replaced here.
  plain.replace(u'、', u',').replace(u'−', u'-').replace(u'ー', u'-').replace(u'〜', u'-').replace(u'~', u'-');
  if (plain.trimmed().isEmpty()) return std::nullopt;
  QList<PageSpan> spans;
  for (QStringView item : QStringView(plain).split(u',')) {
    const auto parsed = span(item);
    if (!parsed) return std::nullopt;
    spans.append(*parsed);
  }
  return PageSet(std::move(spans));
}

bool PageSet::contains(qint64 page) const {
  if (everyPage()) return true;
  return std::any_of(spans_.cbegin(), spans_.cend(), [page](const PageSpan &s) {
    return page >= s.from && (s.to == 0 || page <= s.to);
  });
}

qint64 PageSet::first() const { return everyPage() ? 1 : spans_.constFirst().from; }

qint64 PageSet::last() const {
  // Stays 0 for an empty list, which fits its meaning of every page.
  qint64 last = 0;
  for (const PageSpan &s : spans_) {
    if (s.to == 0) return 0;
    last = std::max(last, s.to);
  }
  return last;
}

}  // namespace koromi::printing
