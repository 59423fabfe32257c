/*
 * Holds the shared styles as a table built once, and turns a style's font values into a QFont that
 * works on this machine. KvGuiStyle::font passes the Windows family name through kvMapFontFamily,
 * which picks an installed family on the first request for that name and remembers it. Lookups by
 * name return pointers into the same static list.
 */
#include "framework/ui/gui/KvGuiStyles.h"

#include <QtCore/QHash>
#include <QtGui/QFontDatabase>

namespace {

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kLime(0, 255, 0);

// A style built value by value: each sets only what it lists.
struct Make {
  // The setters return the builder itself so that calls chain. A value that is not set stays an
  // empty optional or an empty font name, which tells users of the style to leave that aspect
  // alone.
  KvGuiStyle s;
  explicit Make(const char* name) { s.name = QString::fromLatin1(name); }
  Make& back(QColor c) { s.color = c; return *this; }
  Make& text(QColor c) { s.textColor = c; return *this; }
  Make& font(const char* family, int height, bool bold = false, bool italic = false) {
    s.fontName = QString::fromLatin1(family);
    s.fontHeight = height;
    s.bold = bold;
    s.italic = italic;
    return *this;
  }
  // Lets a finished chain stand directly as an element of the list in makeStyles.
  operator KvGuiStyle() const { return s; }
};

QList<KvGuiStyle> makeStyles() {
  return {
      Make("cxsIncSearch").back(kLime).text(kBlack),
      Make("cxsCalibri_8_Bold").font("Segoe UI", 9, true),
      Make("cxsCalibri_9").font("Segoe UI", 10),
      Make("cxsCalibri_9_Red_Bold").font("Segoe UI", 10, true).text(kRed),
      Make("cxsCalibri_8_Red_Bold").font("Segoe UI", 9, true).text(kRed),
      Make("cxsCalibri_7").font("Segoe UI", 7),
      Make("cxsCalibri_9_Grey_Bckg").back(QColor(0xF0, 0xF0, 0xF0)).font("Segoe UI", 10),
      Make("cxsCalibri_9_Red_Bckg").back(QColor(0xFF, 0xD0, 0xD0)).font("Segoe UI", 10),
      Make("cxsCalibri_9_ReadOnly").back(QColor(0xDE, 0xE7, 0xF8)).font("Segoe UI", 9),
      Make("cxsSelection").back(QColor(0xFF, 0xEC, 0x88)).text(kBlack),
      Make("cxsInactive").back(QColor(0xFF, 0xF4, 0xB4)),
      Make("cxsReadOnly").back(QColor(0xE8, 0xE8, 0xE8)),
      Make("cxsCalibri_9_Bold").font("Segoe UI", 10, true),
      Make("cxsOdd").back(QColor(0xF4, 0xF4, 0xF4)),
      Make("cxsEven").back(kWhite),
      Make("cxsTahoma_8").font("Tahoma", 9),
      Make("cxsCalibri_8").font("Calibri", 9),
      Make("cxsBoldHeader").back(QColor(0xB0, 0xC8, 0xF0)),
      Make("cxsHeader").back(QColor(0xB0, 0xC8, 0xF0)),
      Make("cxsContent"),
      Make("cxsIndicator").back(QColor(0xB0, 0xC8, 0xF0)),
      Make("cxsFixed").back(QColor(0xE8, 0xE8, 0xE8)),
      Make("cxsSchemaEditorInactivePage").font("Tahoma", 10, false, true),
      Make("cxStyle1").back(kWhite).text(kBlack),
      Make("cxsBold").font("Tahoma", 11, true),
  };
}

// Installed families that look and measure closest, best first.
struct FontMap {
  const char* windows;
  const char* candidates[4];
};
// A shorter candidate row is filled up with nullptr, which pickInstalled skips.
const FontMap kFontMaps[] = {
    {"Tahoma", {"DejaVu Sans", "Liberation Sans", "Noto Sans", nullptr}},
    {"Segoe UI", {"Noto Sans", "DejaVu Sans", "Liberation Sans", nullptr}},
    {"Calibri", {"Carlito", "Noto Sans", "DejaVu Sans", "Liberation Sans"}},
};

// The real Windows font wins when it is installed. For Calibri without it, Carlito is tried next,
// then Noto Sans, and so on along the row.
QString pickInstalled(const FontMap& m) {
  const QStringList families = QFontDatabase::families();
  if (families.contains(QLatin1String(m.windows), Qt::CaseInsensitive)) return QLatin1String(m.windows);
  for (const char* c : m.candidates)
    if (c && families.contains(QLatin1String(c), Qt::CaseInsensitive)) return QLatin1String(c);
  return QString();  // nothing better known: the default font stands in
}

}  // namespace

QFont KvGuiStyle::font(const QFont& base) const {
  // Starting from a copy keeps whatever the style does not set, such as underline or weight hints
  // of the caller's font.
  QFont f = base;
  if (!hasFont()) return f;
  f.setFamily(kvMapFontFamily(fontName));
  // Sets pixels, not points, so the text height does not follow the screen's DPI; the height must
  // be above zero.
  f.setPixelSize(fontHeight);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

const QList<KvGuiStyle>& kvGuiStyles() {
  // Built on the first call and constant afterwards, so pointers from kvFindGuiStyle stay valid
  // until the program ends.
  static const QList<KvGuiStyle> styles = makeStyles();
  return styles;
}

const KvGuiStyle* kvFindGuiStyle(const QString& name) {
  for (const KvGuiStyle& s : kvGuiStyles())
    if (s.name == name) return &s;
  return nullptr;
}

QString kvMapFontFamily(const QString& family) {
  for (const FontMap& m : kFontMaps) {
    if (family.compare(QLatin1String(m.windows), Qt::CaseInsensitive) != 0) continue;
    // Keyed by the table's spelling, so "tahoma" and "Tahoma" share one entry. A font installed
    // after the first request is not noticed until restart.
    static QHash<QString, QString> resolved;
    auto it = resolved.find(QLatin1String(m.windows));
    if (it == resolved.end()) {
      QString picked = pickInstalled(m);
      // With no candidate present, the default font's family at this moment is what gets
      // remembered.
      if (picked.isEmpty()) picked = QFont().family();
      // A name mapped to itself needs no substitution. If Tahoma is missing and DejaVu Sans is
      // found, QFont("Tahoma") is redirected to DejaVu Sans from here on.
      if (picked.compare(QLatin1String(m.windows), Qt::CaseInsensitive) != 0)
        QFont::insertSubstitution(QLatin1String(m.windows), picked);
      it = resolved.insert(QLatin1String(m.windows), picked);
    }
    return *it;
  }
  return family;
}
