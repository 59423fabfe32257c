/*
 * Turns edit values into the texts, pictures and states that list-based editors show, and check
 * states back into values. A value is matched to an item and the item supplies the text, with a
 * default from the settings when none fits; colours fall back to their own name instead. For check
 * states, StatesOf and ValueOf must treat each format alike, or a value would change merely by
 * being shown and read back. The painting methods save the painter's state and restore it at the
 * end.
 */
#include "platform/widgets/editors/KvListEditProperties.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditItems.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

namespace {

// An invalid variant and a Null both count as having no value.
bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// Values of items compare as the program sees them: 1 equals "1".
bool valuesMatch(const QVariant& a, const QVariant& b) {
  // Empty values are settled first, so Null matches only another empty value and not, say, an
  // empty string through its text form.
  if (isEmptyValue(a) || isEmptyValue(b)) return isEmptyValue(a) && isEmptyValue(b);
  if (a == b) return true;
  // The text form bridges different types; texts have to agree exactly, case included.
  return kvVarToStr(a) == kvVarToStr(b);
}

}  // namespace

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

TcxComboBoxProperties::TcxComboBoxProperties(QObject* owner) : TcxCustomDropDownEditProperties(owner) {}

TcxMRUEditProperties::TcxMRUEditProperties(QObject* owner) : TcxCustomDropDownEditProperties(owner) {}

// Moves the text to the front instead of listing it twice. With a limit of 3, adding "b" to A, B,
// C gives b, A, C; adding "D" then gives D, b, A. The spelling entered last is the one kept.
void TcxMRUEditProperties::AddItem(const QString& text) {
  // Blank text is ignored; other text is stored as given, with its outer spaces.
  if (text.trimmed().isEmpty()) return;
  QStringList items = m_LookupItems;
  // Runs backwards so that removing an entry does not shift those still to be checked.
  for (int i = items.size() - 1; i >= 0; --i)
    if (items[i].compare(text, Qt::CaseInsensitive) == 0) items.removeAt(i);
  items.prepend(text);
  // A limit of zero or less means no limit.
  if (m_MaxItemCount > 0)
    while (items.size() > m_MaxItemCount) items.removeLast();
  // Set through the property system and not in the member directly, because a property write is
  // what sends the change notification.
  setProperty("LookupItems", items);
}

TcxFontNameComboBoxProperties::TcxFontNameComboBoxProperties(QObject* owner)
    : TcxCustomDropDownEditProperties(owner) {}

TcxColorComboBoxProperties::TcxColorComboBoxProperties(QObject* owner)
    : TcxCustomDropDownEditProperties(owner), items_(KvEditItemCollection::Of<TcxColorComboBoxItem>(this)) {}

// An empty value shows the default description, a listed colour its description, and any other
// colour its own name.
QString TcxColorComboBoxProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return m_DefaultDescription;
  // Narrowed to match the int in the item: 4278190085 (0xFF000005) becomes -16777211, the form in
  // which an item holds the same colour.
  const int color = int(kvVarToInt64(value));
  for (TCollectionItem* i : items_->ItemList()) {
    auto* item = static_cast<TcxColorComboBoxItem*>(i);
    if (item->m_Color == color) return item->m_Description;
  }
  return kvColorToString(color);
}

void TcxColorComboBoxProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                            const QPalette& palette, bool selected) const {
  painter->save();
  // A square 2 pixels inside the row: a height of 20 gives a box of 16 by 16.
  const QRect box(rect.left() + 2, rect.top() + 2, rect.height() - 4, rect.height() - 4);
  const TColor color = isEmptyValue(value) ? m_DefaultColor : TColor(kvVarToInt64(value));
  painter->fillRect(box, kvColorToQColor(color, &palette));
  painter->setPen(palette.color(QPalette::Text));
  painter->drawRect(box);
  if (m_ShowDescriptions) {
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // For that box of 16 the text starts 22 pixels from the left edge, clear of the swatch, which
    // begins at 2.
    painter->drawText(rect.adjusted(box.width() + 6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      GetDisplayText(value));
  }
  painter->restore();
}

TcxShellComboBoxProperties::TcxShellComboBoxProperties(QObject* owner) : TcxCustomDropDownEditProperties(owner) {}

TcxImageComboBoxProperties::TcxImageComboBoxProperties(QObject* owner)
    : TcxCustomDropDownEditProperties(owner), items_(KvEditItemCollection::Of<TcxImageComboBoxItem>(this)) {
  // Replaces the inherited style by writing the member, so no change is signalled during
  // construction.
  m_DropDownListStyle = KvEd::lsFixedList;
}

// The first match in list order wins. An empty value finds an item without a Value, if there is
// one; a null result makes the callers use their defaults.
TcxImageComboBoxItem* TcxImageComboBoxProperties::FindItemByValue(const QVariant& value) const {
  for (TCollectionItem* i : items_->ItemList()) {
    auto* item = static_cast<TcxImageComboBoxItem*>(i);
    if (valuesMatch(item->m_Value, value)) return item;
  }
  return nullptr;
}

QString TcxImageComboBoxProperties::GetDisplayText(const QVariant& value) const {
  if (TcxImageComboBoxItem* item = FindItemByValue(value)) return item->m_Description;
  return m_DefaultDescription;
}

void TcxImageComboBoxProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                            const QPalette& palette, bool selected) const {
  painter->save();
  TcxImageComboBoxItem* item = FindItemByValue(value);
  const int index = item ? item->m_ImageIndex : m_DefaultImageIndex;
  const QList<QPixmap> images = Images();
  QRect textRect = rect.adjusted(2, 0, -2, 0);
  // An index outside the image list, such as -1, draws nothing and leaves the text its full width.
  if (index >= 0 && index < images.size()) {
    const QPixmap& pm = images[index];
    const int y = rect.top() + (rect.height() - pm.height()) / 2;
    if (m_ImageAlign == KvEd::iaLeft) {
      painter->drawPixmap(rect.left() + 2, y, pm);
      // With a picture 16 pixels wide, drawn from 2 to 18, the text starts at 22.
      textRect.setLeft(rect.left() + pm.width() + 6);
    } else {
      painter->drawPixmap(rect.right() - pm.width() - 2, y, pm);
      textRect.setRight(rect.right() - pm.width() - 6);
    }
  }
  if (m_ShowDescriptions) {
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | (m_MultiLineText ? Qt::TextWordWrap : 0),
                      GetDisplayText(value));
  }
  painter->restore();
}

TcxCheckStatesProperties::TcxCheckStatesProperties(QObject* owner)
    : TcxCustomEditProperties(owner), items_(KvEditItemCollection::Of<TcxCheckItem>(this)) {}

// The result has exactly one flag per item, whatever the value contains: surplus data is ignored
// and missing data means unchecked.
QList<bool> TcxCheckStatesProperties::StatesOf(const QVariant& value) const {
  const int n = items_->Count();
  QList<bool> states(n, false);
  if (isEmptyValue(value)) return states;
  switch (m_EditValueFormat) {
    case KvEd::cvfInteger: {
      const qint64 bits = kvVarToInt64(value);
      // Bit i belongs to item i, so 5 (binary 101) checks items 0 and 2. The limit of 63 leaves
      // the sign bit out and keeps the shift within the type; items beyond it read as unchecked.
      for (int i = 0; i < n && i < 63; ++i) states[i] = (bits >> i) & 1;
      break;
    }
    case KvEd::cvfIndices:
      for (const QString& part : kvVarToStr(value).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = part.trimmed().toInt(&ok);
        // Parts that are no number or out of range are dropped: with 3 items, "0; 2;x;9" checks
        // items 0 and 2.
        if (ok && i >= 0 && i < n) states[i] = true;
      }
      break;
    case KvEd::cvfCaptions:
      // Captions are compared exactly after trimming the part, and items that share a caption are
      // all checked.
      for (const QString& part : kvVarToStr(value).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        for (int i = 0; i < n; ++i)
          if (static_cast<TcxCheckItem*>(items_->Items(i))->m_Description == part.trimmed()) states[i] = true;
      break;
    case KvEd::cvfStatesString: {
      const QString s = kvVarToStr(value);
      // Goes by position, and any character other than 1 means unchecked.
      for (int i = 0; i < n && i < s.size(); ++i) states[i] = s[i] == QLatin1Char('1');
      break;
    }
  }
  return states;
}

// The reverse of StatesOf: flag i is taken as the state of item i.
QVariant TcxCheckStatesProperties::ValueOf(const QList<bool>& states) const {
  switch (m_EditValueFormat) {
    case KvEd::cvfInteger: {
      qint64 bits = 0;
      for (int i = 0; i < states.size() && i < 63; ++i)
        if (states[i]) bits |= qint64(1) << i;
      // Masks up to 2147483647, which is 31 checked items, come back as int; once bit 31 is set
      // the value is a 64-bit integer. Bit 63 is not used, so the mask cannot be negative.
      return bits <= INT_MAX ? QVariant(int(bits)) : QVariant(bits);
    }
    case KvEd::cvfIndices: {
      QStringList parts;
      for (int i = 0; i < states.size(); ++i)
        if (states[i]) parts.append(QString::number(i));
      // With nothing checked this is an empty string, not Null; the caption format behaves the
      // same way.
      return parts.join(QLatin1Char(';'));
    }
    case KvEd::cvfCaptions: {
      QStringList parts;
      // The flags come from the caller and may outnumber the items, so both bounds are checked.
      for (int i = 0; i < states.size() && i < items_->Count(); ++i)
        if (states[i]) parts.append(static_cast<TcxCheckItem*>(items_->Items(i))->m_Description);
      return parts.join(QLatin1Char(';'));
    }
    case KvEd::cvfStatesString: {
      QString s;
      for (bool b : states) s.append(b ? QLatin1Char('1') : QLatin1Char('0'));
      return s;
    }
  }
  // Reached only if the format holds a number outside the enumeration, as each case above returns.
  return kvNull();
}

// Lists captions whatever the stored format is. StatesOf returns one flag per item, so the index
// is valid for Items.
QString TcxCheckStatesProperties::GetDisplayText(const QVariant& value) const {
  const QList<bool> states = StatesOf(value);
  QStringList parts;
  for (int i = 0; i < states.size(); ++i)
    if (states[i]) parts.append(static_cast<TcxCheckItem*>(items_->Items(i))->m_Description);
  return parts.join(QStringLiteral(";"));
}

TcxCheckComboBoxProperties::TcxCheckComboBoxProperties(QObject* owner) : TcxCheckStatesProperties(owner) {}

QString TcxCheckComboBoxProperties::GetDisplayText(const QVariant& value) const {
  const QList<bool> states = StatesOf(value);
  QStringList parts;
  for (int i = 0; i < states.size(); ++i) {
    if (!states[i]) continue;
    auto* item = static_cast<TcxCheckItem*>(Items()->Items(i));
    parts.append(item->m_ShortDescription.isEmpty() ? item->m_Description : item->m_ShortDescription);
  }
  if (parts.isEmpty()) return m_EmptySelectionText;
  // The space after the delimiter is for display only: with ";" the items A and C show as "A; C".
  return parts.join(m_Delimiter + QLatin1Char(' '));
}

TcxCheckGroupProperties::TcxCheckGroupProperties(QObject* owner) : TcxCheckStatesProperties(owner) {}

TcxCheckListBoxProperties::TcxCheckListBoxProperties(QObject* owner) : TcxCheckStatesProperties(owner) {}

TcxRadioGroupProperties::TcxRadioGroupProperties(QObject* owner)
    : TcxCustomEditProperties(owner), items_(KvEditItemCollection::Of<TcxRadioGroupItem>(this)) {}

// Gives the first matching item or -1. As values also compare by text, an item without a value and
// with the caption "1" matches the number 1.
int TcxRadioGroupProperties::IndexOfValue(const QVariant& value) const {
  for (int i = 0; i < items_->Count(); ++i) {
    auto* item = static_cast<TcxRadioGroupItem*>(items_->Items(i));
    // An item without a value stands for its caption.
    const QVariant v = isEmptyValue(item->m_Value) ? QVariant(item->m_Caption) : item->m_Value;
    if (valuesMatch(v, value)) return i;
  }
  return -1;
}

QString TcxRadioGroupProperties::GetDisplayText(const QVariant& value) const {
  const int i = IndexOfValue(value);
  if (i < 0) return m_DefaultCaption;
  return static_cast<TcxRadioGroupItem*>(items_->Items(i))->m_Caption;
}
