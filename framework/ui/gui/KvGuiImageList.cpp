/*
 * Draws the program's small icons in code instead of loading image files. A table maps an image
 * index to a glyph, a colour and two style flags; Pixmap looks the index up, lets draw paint it on
 * a transparent square and keeps the result for later calls. Icon wraps that pixmap.
 */
#include "framework/ui/gui/KvGuiImageList.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

enum class Glyph { Neutral, Cross, Copy, Print, Refresh, Star, Flag, Save, Plus, Minus, Pencil, Funnel, Gear,
                   Note, Tag, Folder, Report, Page, Element, Rows, Columns, Tabs };

struct Entry {
  int index;
  Glyph glyph;
  QRgb color;
  bool barred;  // a red bar: not allowed; a question mark would be noisier
  bool hollow;  // drawn in outline: no name given
};

// Indexes need not be contiguous or sorted, but each should appear once: the lookup stops at the
// first match. Colours are 0xRRGGBB without alpha, since QColor built from a QRgb is opaque.
const Entry kEntries[] = {
    {0, Glyph::Cross, 0xC0392B, false, false},   {1, Glyph::Copy, 0x2B579A, false, false},
    {2, Glyph::Print, 0x404040, false, false},   {3, Glyph::Refresh, 0x2E8B57, false, false},
    {4, Glyph::Star, 0xE6A817, false, false},    {5, Glyph::Flag, 0xC0392B, false, false},
    {6, Glyph::Save, 0xF8871D, false, false},    {7, Glyph::Plus, 0x2E8B57, false, false},
    {8, Glyph::Minus, 0xC0392B, false, false},   {9, Glyph::Pencil, 0x2B579A, false, false},
    {11, Glyph::Funnel, 0x2B579A, false, false}, {12, Glyph::Funnel, 0x2E8B57, false, false},
    {13, Glyph::Funnel, 0xC0392B, false, false}, {16, Glyph::Gear, 0x505050, false, false},
    {17, Glyph::Star, 0xE6A817, false, false},   {134, Glyph::Note, 0xE6C200, false, false},
    {149, Glyph::Tag, 0x2B579A, false, false},   {154, Glyph::Folder, 0xE6B422, false, false},
    {156, Glyph::Report, 0x2E8B57, false, false}, {157, Glyph::Page, 0x2B579A, false, false},
    {159, Glyph::Report, 0x808080, true, false}, {160, Glyph::Page, 0x808080, false, true},
    {161, Glyph::Page, 0x808080, true, false},   {162, Glyph::Report, 0x808080, false, true},
    {163, Glyph::Star, 0xE6A817, false, false},
    // The designer's page tree: an element, and layout groups by direction.
    {37, Glyph::Element, 0x2B579A, false, false},  {129, Glyph::Rows, 0x2E8B57, false, false},
    {130, Glyph::Columns, 0x2E8B57, false, false}, {131, Glyph::Tabs, 0x2E8B57, false, false},
};

// Coordinates are fixed and centred near (12, 12); they do not scale with kSize. Shapes are filled
// with a lighter tint unless hollow, so within a glyph a later shape covers an earlier one, as the
// second sheet of Copy does.
void draw(QPainter& p, const Entry& e) {
  const QColor c(e.color);
  QPen pen(c, 2);
  p.setPen(pen);
  p.setBrush(e.hollow ? Qt::NoBrush : QBrush(c.lighter(150)));
  switch (e.glyph) {
    case Glyph::Neutral: p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2); break;
    case Glyph::Cross: p.drawLine(6, 6, 18, 18); p.drawLine(18, 6, 6, 18); break;
    case Glyph::Copy: p.drawRect(4, 4, 11, 13); p.drawRect(9, 8, 11, 13); break;
    case Glyph::Print: p.drawRect(7, 3, 10, 7); p.drawRect(3, 10, 18, 8); p.drawRect(7, 15, 10, 6); break;
    case Glyph::Refresh: {
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
      // runs from 30 to 330 degrees, leaving a 60 degree gap on the right; the two lines meet near
      // its start as the arrowhead.
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
      p.drawLine(17, 4, 18, 9);
      p.drawLine(18, 9, 13, 9);
      break;
    }
    case Glyph::Star:
    case Glyph::Gear: {
      QPainterPath path;
      const int points = e.glyph == Glyph::Star ? 5 : 8;
      // Vertices alternate between the outer radius 10 and a smaller inner one. A star has 10
      // vertices, 36 degrees apart, a gear 16, 22.5 degrees apart. Subtracting half of pi puts
      // vertex 0 at the top, at (12, 2).
      for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2) ? (e.glyph == Glyph::Star ? 4.5 : 7.5) : 10.0;
        const double a = 3.14159265 * i / points - 3.14159265 / 2;
        const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
        // The first vertex must open the path with moveTo, or a line would be drawn from the
        // origin.
        i ? path.lineTo(pt) : path.moveTo(pt);
      }
      path.closeSubpath();
      p.drawPath(path);
      if (e.glyph == Glyph::Gear) p.drawEllipse(QPointF(12, 12), 3, 3);
      break;
    }
    case Glyph::Flag: p.drawLine(6, 3, 6, 21); p.drawRect(6, 4, 12, 8); break;
    case Glyph::Save: p.drawRect(4, 4, 16, 16); p.drawRect(8, 4, 8, 6); break;
    case Glyph::Plus: p.drawLine(12, 5, 12, 19); p.drawLine(5, 12, 19, 12); break;
    case Glyph::Minus: p.drawLine(5, 12, 19, 12); break;
    case Glyph::Pencil: p.drawLine(5, 19, 18, 6); p.drawLine(5, 19, 9, 18); break;
    case Glyph::Funnel: {
      // drawPolygon closes the outline itself; the count passed must match the array.
      const QPointF pts[] = {{4, 5}, {20, 5}, {14, 12}, {14, 19}, {10, 20}, {10, 12}};
      p.drawPolygon(pts, 6);
      break;
    }
    case Glyph::Note: p.drawRect(5, 4, 14, 16); p.drawLine(8, 9, 16, 9); p.drawLine(8, 13, 16, 13); break;
    case Glyph::Tag: {
      const QPointF pts[] = {{4, 4}, {13, 4}, {20, 11}, {13, 20}, {4, 11}};
      p.drawPolygon(pts, 5);
      break;
    }
    case Glyph::Folder: {
      const QPointF pts[] = {{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}};
      p.drawPolygon(pts, 6);
      break;
    }
    case Glyph::Report:
      p.drawRect(5, 3, 14, 18);
      p.drawLine(8, 17, 8, 13);
      p.drawLine(12, 17, 12, 9);
      p.drawLine(16, 17, 16, 11);
      break;
    case Glyph::Page: p.drawRect(5, 3, 14, 18); p.drawLine(8, 8, 16, 8); break;
    case Glyph::Element: p.drawRect(5, 8, 14, 8); break;
    case Glyph::Rows: p.drawRect(4, 4, 16, 7); p.drawRect(4, 13, 16, 7); break;
    case Glyph::Columns: p.drawRect(4, 4, 7, 16); p.drawRect(13, 4, 7, 16); break;
    case Glyph::Tabs: p.drawRect(4, 9, 16, 11); p.drawRect(4, 5, 6, 4); p.drawRect(10, 5, 6, 4); break;
  }
  // Painted last so the bar lies over the glyph, in red whatever the entry's colour.
  if (e.barred) {
    p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 2.5));
    p.drawLine(4, 20, 20, 4);
  }
}

const Entry* entryOf(int index) {
  for (const Entry& e : kEntries)
    if (e.index == index) return &e;
  return nullptr;
}

}  // namespace

// An index outside 0 to Count() - 1 gives a null pixmap, while one in range but absent from the
// table gets the neutral glyph. Results are cached per index, so each is painted once.
QPixmap KvGuiImageList::Pixmap(int index) const {
  if (index < 0 || index >= Count()) return QPixmap();
  if (const auto it = drawn_.constFind(index); it != drawn_.constEnd()) return *it;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is copied into the cache; a pixmap should
    // not be copied while it is being painted on.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    static const Entry neutral{-1, Glyph::Neutral, 0x7F8C8D, false, false};
    const Entry* e = entryOf(index);
    draw(p, e ? *e : neutral);
  }
  drawn_.insert(index, pixmap);
  return pixmap;
}

// An out-of-range index gives a null icon, which callers can test with isNull.
QIcon KvGuiImageList::Icon(int index) const {
  const QPixmap pixmap = Pixmap(index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
