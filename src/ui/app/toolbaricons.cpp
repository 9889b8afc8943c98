#include "ui/app/toolbaricons.h"

#include <QIconEngine>
#include <QLineF>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <array>

namespace koromi::app {
namespace {

// Every picture is drawn on a 16 x 16 grid. Straight strokes run through
// pixel centres (x.5) so that they stay one sharp pixel wide at 1x.
constexpr int kSide = 16;

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLight(192, 192, 192);
const QColor kDark(128, 128, 128);

// Chooses between the colour and the black, white and grey tone of a part.
// Outlines and black parts take `line`: black on a light toolbar, the
// toolbar's text colour on a dark one, where black would vanish.
struct Ink {
  bool colour;
  QColor line;
  QColor pick(const QColor &coloured, const QColor &grey) const { return colour ? coloured : grey; }
};

QColor lineFor(const QPalette &palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? palette.color(QPalette::WindowText) : kBlack;
}

void fillOutlined(QPainter &p, const Ink &ink, const QPainterPath &shape, const QColor &fill) {
  p.setPen(QPen(ink.line, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPath(shape);
}

void fillOutlined(QPainter &p, const Ink &ink, const QPolygonF &shape, const QColor &fill) {
  QPainterPath path;
  path.addPolygon(shape);
  path.closeSubpath();
  fillOutlined(p, ink, path, fill);
}

void fillOutlined(QPainter &p, const Ink &ink, const QRectF &rect, const QColor &fill) {
  QPainterPath path;
  path.addRect(rect);
  fillOutlined(p, ink, path, fill);
}

// A solid block of whole pixels, without outline.
void fillBlock(QPainter &p, const QRectF &rect, const QColor &colour) {
  p.fillRect(rect, colour);
}

// Horizontal lines of "text" one pixel high, every other row.
void textLines(QPainter &p, qreal left, qreal right, qreal firstRow, int count, const QColor &colour) {
  for (int i = 0; i < count; ++i) fillBlock(p, QRectF(left, firstRow + 2 * i, right - left, 1), colour);
}

// A sheet with its top right corner folded over, `fold` pixels deep.
void sheet(QPainter &p, const QRectF &r, qreal fold, const Ink &ink) {
  const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  fillOutlined(p, ink, QPolygonF({{l, t}, {rt - fold, t}, {rt, t + fold}, {rt, b}, {l, b}}), kWhite);
  fillOutlined(p, ink, QPolygonF({{rt - fold, t}, {rt - fold, t + fold}, {rt, t + fold}}),
               ink.pick(QColor(150, 190, 240), kLight));
}

void drawBlankSheet(QPainter &p, const Ink &ink) {
  sheet(p, QRectF(2.5, 0.5, 11, 15), 4, ink);
}

void drawOpenFolder(QPainter &p, const Ink &ink) {
  const QColor back = ink.pick(QColor(214, 160, 30), kDark);
  const QColor front = ink.pick(QColor(255, 214, 90), kLight);
  fillOutlined(p, ink, QPolygonF({{0.5, 4.5}, {1.5, 3.5}, {4.5, 3.5}, {5.5, 4.5}, {10.5, 4.5},
                             {10.5, 14.5}, {0.5, 14.5}}),
               back);
  fillOutlined(p, ink, QPolygonF({{0.5, 14.5}, {3.5, 8.5}, {15.5, 8.5}, {12.5, 14.5}}), front);

  // The arrow leaves the folder upwards and bends over to the right.
  const QColor arrow = ink.pick(QColor(20, 140, 40), ink.line);
  QPainterPath bend;
  bend.moveTo(7.0, 5.0);
  bend.cubicTo(7.5, 1.0, 12.5, 0.5, 13.5, 4.0);
  p.setPen(QPen(arrow, 1.5, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(bend);
  p.setPen(Qt::NoPen);
  p.setBrush(arrow);
  p.drawPolygon(QPolygonF({{11.0, 3.5}, {16.0, 3.5}, {13.5, 7.0}}));
}

void drawFloppyDisk(QPainter &p, const Ink &ink) {
  const QColor body = ink.pick(QColor(40, 80, 170), kDark);
  fillOutlined(p, ink, QPolygonF({{0.5, 0.5}, {14.5, 0.5}, {15.5, 1.5}, {15.5, 15.5}, {0.5, 15.5}}), body);
  fillOutlined(p, ink, QRectF(3.5, 0.5, 9, 7), kWhite);
  textLines(p, 5, 11, 3, 2, ink.pick(QColor(40, 80, 170), kDark));
  fillOutlined(p, ink, QRectF(4.5, 10.5, 8, 5), ink.pick(QColor(215, 215, 225), kLight));
  fillBlock(p, QRectF(9, 12, 2, 3), body);
}

void drawPrinter(QPainter &p, const Ink &ink) {
  fillOutlined(p, ink, QRectF(3.5, 0.5, 9, 7), kWhite);
  textLines(p, 5, 11, 2, 2, ink.pick(QColor(40, 80, 170), kDark));
  fillOutlined(p, ink, QRectF(0.5, 6.5, 15, 6), ink.pick(QColor(200, 200, 185), kLight));
  fillBlock(p, QRectF(1, 10, 14, 2), ink.pick(QColor(150, 150, 135), kDark));
  fillBlock(p, QRectF(12, 8, 2, 1), ink.pick(QColor(40, 200, 60), kWhite));
  fillOutlined(p, ink, QPolygonF({{3.5, 11.5}, {12.5, 11.5}, {13.5, 15.5}, {2.5, 15.5}}), kWhite);
  textLines(p, 5, 11, 13, 1, ink.pick(QColor(40, 80, 170), kDark));
}

// One blade of the scissors: wide at the pivot end, pointed at the tip.
QPolygonF blade(QPointF base, QPointF tip, qreal width) {
  const QLineF axis(base, tip);
  const QLineF normal = axis.normalVector().unitVector();
  const QPointF side = (normal.p2() - normal.p1()) * (width / 2);
  return QPolygonF({base - side, tip, base + side});
}

void drawScissors(QPainter &p, const Ink &ink) {
  p.setPen(QPen(ink.line, 1.0));
  p.setBrush(ink.pick(QColor(150, 170, 200), kDark));
  p.drawPolygon(blade({5.0, 10.0}, {11.5, 0.0}, 3.0));
  p.drawPolygon(blade({11.0, 10.0}, {4.5, 0.0}, 3.0));

  p.setPen(Qt::NoPen);
  p.setBrush(ink.line);
  p.drawEllipse(QPointF(8.0, 5.4), 0.9, 0.9);

  QPainterPath rings;
  for (const QPointF centre : {QPointF(4.0, 12.0), QPointF(12.0, 12.0)}) {
    rings.addEllipse(centre, 3.5, 3.5);
    rings.addEllipse(centre, 1.5, 1.5);
  }
  rings.setFillRule(Qt::OddEvenFill);
  p.setBrush(ink.pick(QColor(210, 30, 30), ink.line));
  p.drawPath(rings);
}

void drawTwoSheets(QPainter &p, const Ink &ink) {
  const QColor lines = ink.pick(QColor(40, 80, 170), kDark);
  sheet(p, QRectF(0.5, 0.5, 9, 10), 3, ink);
  textLines(p, 2, 6, 4, 3, lines);
  sheet(p, QRectF(5.5, 4.5, 10, 11), 3, ink);
  textLines(p, 7, 14, 9, 3, lines);
}

void drawClipboard(QPainter &p, const Ink &ink) {
  QPainterPath board;
  board.addRoundedRect(QRectF(0.5, 1.5, 11, 14), 1, 1);
  fillOutlined(p, ink, board, ink.pick(QColor(176, 112, 48), kDark));
  fillOutlined(p, ink, QRectF(3.5, 0.5, 5, 3), ink.pick(QColor(200, 205, 215), kLight));
  sheet(p, QRectF(6.5, 5.5, 9, 10), 3, ink);
  textLines(p, 8, 14, 10, 3, ink.pick(QColor(40, 80, 170), kDark));
}

void drawBinoculars(QPainter &p, const Ink &ink) {
  const QColor barrel = ink.pick(QColor(40, 55, 95), ink.line);
  const QColor metal = ink.pick(QColor(110, 125, 160), kDark);
  const QColor glass = ink.pick(QColor(110, 200, 255), kLight);
  fillOutlined(p, ink, QRectF(6.5, 6.5, 3, 4), metal);
  for (const qreal left : {0.5, 9.5}) {
    fillOutlined(p, ink, QRectF(left + 2, 1.5, 2, 3), metal);
    QPainterPath body;
    body.addRoundedRect(QRectF(left, 4.5, 6, 10), 1.5, 1.5);
    fillOutlined(p, ink, body, barrel);
    fillBlock(p, QRectF(left + 1.5, 6, 1, 4), metal);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(QPointF(left + 3, 12.5), 2.2, 1.4);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(left + 2.2, 12.1), 0.7, 0.5);
  }
}

using Drawing = void (*)(QPainter &, const Ink &);
constexpr std::array<Drawing, 8> kDrawings = {
    drawBlankSheet, drawOpenFolder, drawFloppyDisk, drawPrinter,
    drawScissors,   drawTwoSheets,  drawClipboard,  drawBinoculars,
};

constexpr std::array<qreal, 4> kPixelRatios = {1.0, 1.5, 2.0, 3.0};

QPixmap render(Drawing draw, const Ink &ink, qreal ratio) {
  const int side = qRound(kSide * ratio);
  QPixmap pixmap(side, side);
  pixmap.setDevicePixelRatio(ratio);  // the painter then works in logical pixels
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, ink);
  return pixmap;
}

// Draws a picture only when a size of it is first asked for: a toolbar at
// one pixel ratio needs one of the four, and start-up need not wait for the
// rest. What is drawn goes into an ordinary icon, which chooses among the
// pictures (and makes the disabled one) as it would with all of them.
class DrawnIconEngine : public QIconEngine {
 public:
  DrawnIconEngine(Drawing draw, QColor line) : draw_(draw), line_(line) {}

  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    drawFor(size);
    return drawn_.pixmap(size, 1.0, mode, state);
  }
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    drawFor(rect.size() * ratio);
    drawn_.paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    drawFor(size);
    return drawn_.actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    drawFor({});
    return drawn_.availableSizes(mode, state);
  }
  bool isNull() override { return false; }
  QIconEngine *clone() const override { return new DrawnIconEngine(draw_, line_); }
  QString key() const override { return QStringLiteral("koromi-drawn"); }

 private:
  // Draws the ratio whose pixels `size` is; for any other size, all of them,
  // so that the icon chooses as it always would.
  void drawFor(const QSize &size) {
    for (std::size_t i = 0; i < kPixelRatios.size(); ++i) {
      const bool exact = size == QSize(qRound(kSide * kPixelRatios[i]), qRound(kSide * kPixelRatios[i]));
      if (exact && drawnRatios_[i]) return;
      if (exact) return drawRatio(i);
    }
    for (std::size_t i = 0; i < kPixelRatios.size(); ++i)
      if (!drawnRatios_[i]) drawRatio(i);
  }
  void drawRatio(std::size_t i) {
    drawnRatios_[i] = true;
    drawn_.addPixmap(render(draw_, Ink{false, line_}, kPixelRatios[i]), QIcon::Normal);
    drawn_.addPixmap(render(draw_, Ink{true, line_}, kPixelRatios[i]), QIcon::Active);
  }

  Drawing draw_;
  QColor line_;
  QIcon drawn_;
  std::array<bool, kPixelRatios.size()> drawnRatios_{};
};

}  // namespace

QIcon toolbarIcon(int n, const QPalette &palette) {
  if (n < 1 || n > static_cast<int>(kDrawings.size())) return {};
  return QIcon(new DrawnIconEngine(kDrawings[n - 1], lineFor(palette)));
}

}  // namespace koromi::app
