/*
 * Holds the named looks that layout items draw their spacing, colours and caption fonts from. The
 * list creates its looks in the constructor, each starting from the defaults in the header and
 * overriding a few values, and finds them again by name. followFont() later rewrites the fonts of
 * two of them and signals the change.
 */
#include "platform/widgets/layout/KvLayoutLook.h"

// Unset parts keep the base font's values. A look can add bold but not remove it: a bold base
// stays bold.
QFont KvLookFont::resolve(const QFont &base) const {
  QFont f = base;
  if (!family.isEmpty()) f.setFamily(family);
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  if (bold) f.setBold(true);
  return f;
}

KvLayoutLook::KvLayoutLook(const QString &name, Kind kind, QObject *parent)
    : QObject(parent), m_kind(kind) {
  setObjectName(name);
}

KvLayoutLookList::KvLayoutLookList(QObject *parent) : QObject(parent) {
  using K = KvLayoutLook::Kind;
  const QColor rowGroupColor(0xE0, 0xE4, 0xE8);

  KvLayoutLook *l = add(kRowGroup, K::Standard);
  l->groupPaddingTop = l->groupPaddingBottom = 0;
  l->groupColor = rowGroupColor;
  l->itemPaddingLeft = l->itemPaddingRight = 2;

  l = add(kBoldCaption, K::Standard);
  l->itemCaptionFont = {QStringLiteral("Tahoma"), 11, true};

  l = add(kRedCaption, K::Standard);
  l->itemCaptionColor = Qt::red;

  l = add(kLinkCaption, K::Standard);
  l->itemCaptionColor = Qt::blue;

  l = add(kCaption, K::Standard);
  l->itemCaptionColor = Qt::black;
  l->itemCaptionColorWhenDisabled = true;

  l = add(kDefault, K::Toolkit);
  l->groupPaddingTop = l->groupPaddingBottom = 0;
  l->rootAreaHorz = 1;
  l->rootAreaVert = 2;

  l = add(kEditView, K::Toolkit);
  l->groupCaptionFont = {QStringLiteral("Tahoma"), 13, true};

  l = add(kRow, K::Toolkit);
  l->itemPaddingLeft = l->itemPaddingRight = 2;
}

// The list is the QObject parent, so looks live exactly as long as it does unless deleted sooner.
KvLayoutLook *KvLayoutLookList::add(const QString &name, KvLayoutLook::Kind kind) {
  auto *l = new KvLayoutLook(name, kind, this);
  m_looks.append(l);
  return l;
}

KvLayoutLook *KvLayoutLookList::find(const QString &name) const {
  for (KvLayoutLook *l : m_looks)
    if (l->name() == name) return l;
  return nullptr;
}

void KvLayoutLookList::followFont(const QFont &pageFont) {
  // pixelSize() is -1 for a font set in points; the size is then converted at 96 dpi, so 9 points
  // become 12 pixels.
  const int px = pageFont.pixelSize() > 0 ? pageFont.pixelSize()
                                          : qRound(pageFont.pointSizeF() * 96.0 / 72.0);
  KvLayoutLook *ev = editView();
  ev->groupCaptionFont.family = pageFont.family();
  ev->groupCaptionFont.pixelSize = px;
  ev->notifyChanged();
  KvLayoutLook *bc = boldCaption();
  bc->itemCaptionFont.family = pageFont.family();
  bc->itemCaptionFont.pixelSize = px;
  bc->notifyChanged();
}
