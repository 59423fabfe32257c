#pragma once
// The named display styles that grids and editors share, as data: each sets
// only the values it lists (a background, a text colour, a font). Font
// heights are in pixels. The Windows font names the styles use (Tahoma,
// Segoe UI, Calibri) map to fonts installed here.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

struct KvGuiStyle {
  QString name;
  std::optional<QColor> color;      // background
  std::optional<QColor> textColor;
  QString fontName;                 // empty: the style sets no font
  int fontHeight = 0;               // pixels
  bool bold = false;
  bool italic = false;

  bool hasFont() const { return !fontName.isEmpty(); }
  // The style's font over `base` (base unchanged when the style sets none).
  QFont font(const QFont& base = QFont()) const;
};

// The 25 styles in their order.
const QList<KvGuiStyle>& kvGuiStyles();
// The style of that name (exact), or nullptr.
const KvGuiStyle* kvFindGuiStyle(const QString& name);

// The installed family that stands in for a Windows font name; other names
// are returned as they are. Registers Qt font substitutions on first use, so
// QFont("Tahoma") finds the same family.
QString kvMapFontFamily(const QString& family);
