/*
 * Turns edit values into the text shown for them, and builds the starting set of buttons for the
 * settings that have buttons. The display methods deal with an empty value first, then let a
 * display format decide if they use one, and otherwise fall back to a text form suited to the kind
 * of value. Painting a hyperlink goes through the same display text, so what is drawn and what is
 * reported agree.
 */
#include "platform/widgets/editors/KvTextEditProperties.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditItems.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

namespace {

// An unset QVariant and a Null both count as empty; zero and an empty string do not.
bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

double toDouble(const QVariant& v) {
  // A currency variant holds a KvDecimal, which does its own conversion to double.
  if (kvVarIsCurrency(v)) return v.value<KvDecimal>().toDouble();
  return kvVarToFloat(v);
}

}  // namespace

TcxTextEditProperties::TcxTextEditProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

// The type of the variant, not its content, decides whether DisplayFormat applies: the number 12
// is formatted, while the string "12" goes through kvVarToStr unchanged.
QString TcxTextEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return m_Nullstring;
  if (!m_DisplayFormat.isEmpty()) {
    const int id = value.metaType().id();
    if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime)
      return kvFormatDateTime(m_DisplayFormat, kvVarToDateTime(value));
    if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong ||
        kvVarIsCurrency(value))
      return kvFormatFloat(m_DisplayFormat, toDouble(value));
  }
  return kvVarToStr(value);
}

TcxHyperLinkEditProperties::TcxHyperLinkEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

QString TcxHyperLinkEditProperties::LinkOf(const QString& text) const {
  const QString t = text.trimmed();
  // Blank text yields an empty result rather than the bare prefix, so a caller can tell that there
  // is no link.
  if (t.isEmpty()) return t;
  // The "://" may stand anywhere in the text, while mailto: must open it, in upper or lower case.
  if (t.contains(QLatin1String("://")) || t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) return t;
  return m_Prefix + t;
}

void TcxHyperLinkEditProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                            const QPalette& palette, bool selected) const {
  // The font and pen changed below are put back by restore(), so the underline does not leak into
  // whatever the painter draws next.
  painter->save();
  QFont f = painter->font();
  f.setUnderline(true);
  painter->setFont(f);
  // A selected value gives up the link colour for the palette's highlighted text colour, which is
  // made to be read on the selection background.
  painter->setPen(selected ? palette.color(QPalette::HighlightedText) : kvColorToQColor(m_LinkColor, &palette));
  painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, GetDisplayText(value));
  painter->restore();
}

TcxMaskEditProperties::TcxMaskEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

TcxButtonEditProperties::TcxButtonEditProperties(QObject* owner)
    : TcxTextEditProperties(owner), buttons_(KvEditItemCollection::Of<TcxEditButton>(this)) {
  // Runs for the derived settings too, before their own constructors replace this button with a
  // drop-down one.
  addDefaultButton(KvEd::bkEllipsis);
}

void TcxButtonEditProperties::addDefaultButton(KvEd::TcxEditButtonKind kind) {
  // Clearing first keeps it at one button however often constructors call this. It also discards
  // buttons added by anyone else, so it belongs in construction only.
  buttons_->Clear();
  static_cast<TcxEditButton*>(buttons_->Add())->m_Kind = kind;
}

TcxBlobEditProperties::TcxBlobEditProperties(QObject* owner) : TcxButtonEditProperties(owner) {
  addDefaultButton(KvEd::bkDown);
}

// Only a memo shows its content, cut to the first line so it fits a single row: "one\ntwo" gives
// "one". Other kinds show a fixed text, and Nullstring is not used here.
QString TcxBlobEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return QStringLiteral("(pusty)");
  if (m_BlobEditKind == KvEd::bekMemo) return kvVarToStr(value).section(QLatin1Char('\n'), 0, 0);
  return m_BlobEditKind == KvEd::bekPict ? QStringLiteral("(grafika)") : QStringLiteral("(blob)");
}

TcxCalcEditProperties::TcxCalcEditProperties(QObject* owner) : TcxButtonEditProperties(owner) {
  addDefaultButton(KvEd::bkDown);
}

TcxPopupEditProperties::TcxPopupEditProperties(QObject* owner) : TcxButtonEditProperties(owner) {
  addDefaultButton(KvEd::bkDown);
}

TcxCurrencyEditProperties::TcxCurrencyEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

// A display format takes over completely: DecimalPlaces and UseThousandSeparator count only when
// it is empty.
QString TcxCurrencyEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return m_Nullstring;
  if (!m_DisplayFormat.isEmpty()) return kvFormatFloat(m_DisplayFormat, toDouble(value));
  const double d = toDouble(value);
  return m_UseThousandSeparator ? kvFloatToStrNumber(d, m_DecimalPlaces) : kvFloatToStrFixed(d, m_DecimalPlaces);
}

TcxSpinEditProperties::TcxSpinEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

TcxDateEditProperties::TcxDateEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

QString TcxDateEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return m_Nullstring;
  if (!m_DisplayFormat.isEmpty()) return kvFormatDateTime(m_DisplayFormat, kvVarToDateTime(value));
  const TDateTime dt = kvVarToDateTime(value);
  // Kind decides whether the time is part of the text when there is no display format.
  return m_Kind == KvEd::ckDateTime ? kvDateTimeToStr(dt) : kvDateToStr(dt);
}

TcxTimeEditProperties::TcxTimeEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

QString TcxTimeEditProperties::TimeFormatText() const {
  switch (m_TimeFormat) {
    case KvEd::tfHour: return QStringLiteral("hh");
    // Minutes are "nn" because "mm" means the month in these patterns.
    case KvEd::tfHourMin: return QStringLiteral("hh:nn");
    default: return QStringLiteral("hh:nn:ss");
  }
}

QString TcxTimeEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return m_Nullstring;
  QString pattern = TimeFormatText();
  // "ddddd" is the short date, put before the time with a space between.
  if (m_ShowDate) pattern = QStringLiteral("ddddd ") + pattern;
  return kvFormatDateTime(pattern, kvVarToDateTime(value));
}

TdxTokenEditProperties::TdxTokenEditProperties(QObject* owner) : TcxTextEditProperties(owner) {}

QStringList TdxTokenEditProperties::Tokens(const QVariant& value) const {
  QStringList out;
  if (isEmptyValue(value)) return out;
  // An empty delimiter must not reach split(), which would then cut the text into single
  // characters.
  const QString delimiter = m_EditValueDelimiter.isEmpty() ? QStringLiteral(";") : m_EditValueDelimiter;
  for (const QString& part : kvVarToStr(value).split(delimiter)) {
    const QString t = part.trimmed();
    // Keeps the first of equal tokens and their order, and compares case: "b; a;;b;B" gives b, a,
    // B.
    if (!t.isEmpty() && !out.contains(t)) out.append(t);
  }
  return out;
}
