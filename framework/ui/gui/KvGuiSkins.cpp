/*
 * Answers skin names and palettes from one constant table. A lookup walks the table and builds a
 * new QPalette from the matching row, so a skin is added or recoloured by editing its row alone.
 */
#include "framework/ui/gui/KvGuiSkins.h"

namespace {

struct Skin {
  const char* name;
  QRgb window, base, alternate, text, button, highlight, highlightText, disabledText;
};

// Colours are 0xRRGGBB in the field order of Skin. The row order is also the order kvSkinNames
// returns.
const Skin kSkins[] = {
    {"Office2019Colorful", 0xF3F3F3, 0xFFFFFF, 0xF4F4F4, 0x262626, 0xFDFDFD, 0x2B579A, 0xFFFFFF, 0xA0A0A0},
    {"Office2019White", 0xFFFFFF, 0xFFFFFF, 0xF7F7F7, 0x262626, 0xFFFFFF, 0xC5C5C5, 0x000000, 0xA6A6A6},
    {"Office2019Gray", 0xE6E6E6, 0xFFFFFF, 0xF0F0F0, 0x262626, 0xF0F0F0, 0x7A7A7A, 0xFFFFFF, 0x9A9A9A},
    {"Office2019DarkGray", 0x666666, 0x4A4A4A, 0x555555, 0xF0F0F0, 0x5C5C5C, 0x2B579A, 0xFFFFFF, 0x9A9A9A},
    {"Office2019Black", 0x262626, 0x333333, 0x2C2C2C, 0xF0F0F0, 0x3A3A3A, 0x3C6EB4, 0xFFFFFF, 0x7A7A7A},
};

}  // namespace

QStringList kvSkinNames() {
  QStringList names;
  for (const Skin& s : kSkins) names << QString::fromLatin1(s.name);
  return names;
}

std::optional<QPalette> kvSkinPalette(const QString& name) {
  for (const Skin& s : kSkins) {
    if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) != 0) continue;
    QPalette p;
    // QColor built from a QRgb ignores the alpha byte, so these six-digit values come out opaque.
    p.setColor(QPalette::Window, QColor(s.window));
    p.setColor(QPalette::WindowText, QColor(s.text));
    p.setColor(QPalette::Base, QColor(s.base));
    p.setColor(QPalette::AlternateBase, QColor(s.alternate));
    p.setColor(QPalette::Text, QColor(s.text));
    p.setColor(QPalette::Button, QColor(s.button));
    p.setColor(QPalette::ButtonText, QColor(s.text));
    p.setColor(QPalette::ToolTipBase, QColor(s.base));
    p.setColor(QPalette::ToolTipText, QColor(s.text));
    p.setColor(QPalette::Highlight, QColor(s.highlight));
    p.setColor(QPalette::HighlightedText, QColor(s.highlightText));
    p.setColor(QPalette::PlaceholderText, QColor(s.disabledText));
    // The calls above set a role in all colour groups, so the greyed text has to follow them or it
    // would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      p.setColor(QPalette::Disabled, role, QColor(s.disabledText));
    return p;
  }
  return std::nullopt;
}
