/*
 * Turns a field value into what a cell shows: a string from GetDisplayText and, for the kinds that
 * draw themselves, a picture from PaintValue. Both start by reading the value through a shared
 * helper of the class, such as StateOf, FractionOf or PointsOf, so text and drawing agree. The
 * check box and progress bar editors call the same helpers, which ties a cell to its open editor.
 * Values may arrive as numbers, Booleans, text, bytes or Null, so emptiness is tested before a
 * value is converted. The painting methods keep nothing between calls except decoded pictures in
 * the application's pixmap cache.
 */
#include "platform/widgets/editors/KvOtherEditProperties.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/KvDecimal.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtGui/QPalette>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

namespace {

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

// Loose comparison of check values: 1, -1 and True agree, as do 0 and False.
bool checkValueMatches(const QVariant& value, const QVariant& wanted) {
  // Two empty values match, an empty and a filled one do not. Without this test an invalid value
  // would turn into false below and match a ValueUnchecked of False, so Null would look unchecked.
  if (isEmptyValue(value) || isEmptyValue(wanted)) return isEmptyValue(value) && isEmptyValue(wanted);
  if (value == wanted) return true;
  const int vt = value.metaType().id(), wt = wanted.metaType().id();
  // One Boolean side is enough to compare both as Booleans. A number is true unless it is 0, and
  // text that is no number is true only when it reads "True" in any case. So "-1" against True
  // converts to -1, counts as true and matches.
  if (vt == QMetaType::Bool || wt == QMetaType::Bool) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    const bool vb = vt == QMetaType::Bool ? value.toBool() : (ok ? v != 0 : value.toString().compare("True", Qt::CaseInsensitive) == 0);
    // The flag ok is used again here, so vb has to be settled before this conversion overwrites
    // it.
    const double w = wanted.toDouble(&ok);
    const bool wb = wt == QMetaType::Bool ? wanted.toBool() : (ok ? w != 0 : wanted.toString().compare("True", Qt::CaseInsensitive) == 0);
    return vb == wb;
  }
  // With no Boolean involved, values of different types still match when their text forms are the
  // same.
  return kvVarToStr(value) == kvVarToStr(wanted);
}

// Reads any value as a number without failing: empty gives 0, currency goes through its decimal
// type, and text that Qt cannot convert gets a second try with kvTryStrToFloat. What is still
// unreadable counts as 0.
double toDouble(const QVariant& v) {
  if (isEmptyValue(v)) return 0;
  if (kvVarIsCurrency(v)) return v.value<KvDecimal>().toDouble();
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (ok) return d;
  double parsed = 0;
  return kvTryStrToFloat(v.toString(), &parsed) ? parsed : 0;
}

}  // namespace

// ---- check box ---------------------------------------------------------------

TcxCheckBoxProperties::TcxCheckBoxProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

// The order decides: the configured values are tried before NullStyle, so an empty ValueUnchecked
// makes Null unchecked under every style, and checked wins if both values match. Partially checked
// covers Null as well as a filled value that matches neither, such as "X" with "Y" and "N"
// configured.
Qt::CheckState TcxCheckBoxProperties::StateOf(const QVariant& value) const {
  if (checkValueMatches(value, m_ValueChecked)) return Qt::Checked;
  if (checkValueMatches(value, m_ValueUnchecked)) return Qt::Unchecked;
  if (isEmptyValue(value) && m_NullStyle == KvEd::nssUnchecked) return Qt::Unchecked;
  return Qt::PartiallyChecked;
}

// The way back from StateOf. Without a ValueGrayed the grayed state is stored as a proper Null,
// not as an invalid variant.
QVariant TcxCheckBoxProperties::ValueOf(Qt::CheckState state) const {
  switch (state) {
    case Qt::Checked: return m_ValueChecked;
    case Qt::Unchecked: return m_ValueUnchecked;
    default: return isEmptyValue(m_ValueGrayed) ? kvNull() : m_ValueGrayed;
  }
}

QString TcxCheckBoxProperties::GetDisplayText(const QVariant& value) const {
  switch (StateOf(value)) {
    case Qt::Checked: return m_DisplayChecked;
    case Qt::Unchecked: return m_DisplayUnchecked;
    default: return m_DisplayGrayed;
  }
}

void TcxCheckBoxProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                       const QPalette&, bool) const {
  // The box keeps a check box's own colours on any cell background.
  QStyleOptionButton opt;
  // The box is at most 16 pixels and shrinks with a lower row. In a cell of 40 by 20 at the origin
  // the centre is (19, 9), so the box starts at (11, 1).
  const int size = qMin(rect.height(), 16);
  opt.rect = QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
  opt.palette = QApplication::palette();
  opt.state = QStyle::State_Enabled;
  switch (StateOf(value)) {
    case Qt::Checked: opt.state |= QStyle::State_On; break;
    case Qt::Unchecked: opt.state |= QStyle::State_Off; break;
    default:
      // Null and a filled value that matches neither setting share this state but are drawn
      // differently; only the second gets the style's own partly checked mark.
      if (isEmptyValue(value)) {
        // Null is grey: a greyed check, or an empty inactive box.
        opt.state = m_NullStyle == KvEd::nssInactive ? QStyle::State_Off : QStyle::State_On;
        // The state above was assigned, not added to, so State_Enabled is gone as well; the
        // palette group follows it to disabled.
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
        const QColor grey = opt.palette.color(QPalette::Disabled, QPalette::Mid);
        // Setting a role without naming a group changes it in all groups, so the grey shows
        // whichever group the style reads.
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) opt.palette.setColor(role, grey);
        opt.palette.setColor(QPalette::Base, opt.palette.color(QPalette::Disabled, QPalette::Window));
      } else {
        opt.state |= QStyle::State_NoChange;
      }
      break;
  }
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter);
}

TdxToggleSwitchProperties::TdxToggleSwitchProperties(QObject* owner) : TcxCheckBoxProperties(owner) {}

void TdxToggleSwitchProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                           const QPalette& palette, bool selected) const {
  const Qt::CheckState state = StateOf(value);
  // The track is twice as wide as high and stays between 6 and 14 pixels high. A row of 20 gives a
  // track of 28 by 14 and a knob of 10.
  const int h = qMax(6, qMin(rect.height() - 4, 14));
  const QString indicator = state == Qt::Checked ? m_StateIndicatorOn : state == Qt::Unchecked ? m_StateIndicatorOff : QString();
  QRect track(rect.left() + 2, rect.center().y() - h / 2, 2 * h, h);
  // The switch is centred only when neither state has a text. Testing both texts, not just the
  // current one, keeps it from jumping sideways when the value changes.
  if (m_StateIndicatorOn.isEmpty() && m_StateIndicatorOff.isEmpty()) track.moveLeft(rect.center().x() - h);
  QColor trackColor = palette.color(QPalette::Active, QPalette::Highlight);
  if (selected) trackColor = trackColor.darker(150);
  // Off and Null replace the highlight colour, so the darkening for a selected row remains only on
  // a switch that is on, where the track would otherwise merge with the row.
  if (state == Qt::Unchecked) trackColor = palette.color(QPalette::Mid);
  else if (state != Qt::Checked) trackColor = palette.color(QPalette::Midlight);
  const int knob = h - 4;
  int knobLeft = track.left() + 2;
  // QRect::right() is the last pixel inside, hence the 1: with a track of 28 and a knob of 10 the
  // knob covers offsets 16 to 25 and leaves 2 pixels free, the same gap as on the left.
  if (state == Qt::Checked) knobLeft = track.right() - 1 - knob;
  else if (state != Qt::Unchecked) knobLeft = track.center().x() - knob / 2;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(trackColor);
  painter->drawRoundedRect(track, h / 2.0, h / 2.0);
  painter->setBrush(QApplication::palette().color(QPalette::Base));
  painter->drawEllipse(QRect(knobLeft, track.top() + 2, knob, knob));
  if (!indicator.isEmpty()) {
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text starts 6 pixels past the track's last pixel and uses the full cell height, so it is
    // centred on the row and not on the track.
    painter->drawText(rect.adjusted(track.right() - rect.left() + 6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, indicator);
  }
  painter->restore();
}

// ---- memo and rich edit --------------------------------------------------------

TcxMemoProperties::TcxMemoProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

// Cutting at the line feed leaves the carriage return of a CR LF pair behind, so it is removed
// too: "ab\r\ncd" shows as "ab".
QString TcxMemoProperties::GetDisplayText(const QVariant& value) const {
  // A cell shows the first line.
  return kvVarToStr(isEmptyValue(value) ? QVariant(QString()) : value).section(QLatin1Char('\n'), 0, 0).remove('\r');
}

TcxRichEditProperties::TcxRichEditProperties(QObject* owner) : TcxMemoProperties(owner) {}

QString TcxRichEditProperties::GetDisplayText(const QVariant& value) const {
  if (isEmptyValue(value)) return QString();
  // From here on a null byte array means that the value came as text.
  const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
  const QString text = bytes.isNull() ? kvVarToStr(value) : QString::fromUtf8(bytes);
  // RTF is tried before HTML. Text is passed on as Latin-1, which keeps one byte for each
  // character up to U+00FF, the form in which the RTF reader takes its input.
  if (!m_PlainText && KvRtf::isRtf(bytes.isNull() ? text.toLatin1() : bytes)) {
    QTextDocument doc;
    // RTF that cannot be read is no error for a cell: the exception is dropped and the value goes
    // on to the HTML and plain text handling below.
    try {
      KvRtf::read(bytes.isNull() ? text.toLatin1() : bytes, &doc);
      return doc.toPlainText().section(QLatin1Char('\n'), 0, 0);
    } catch (const EKvError&) {
    }
  }
  // Only text that looks like HTML pays for building a document; the rest takes the memo's first
  // line.
  if (m_PlainText || !Qt::mightBeRichText(text)) return TcxMemoProperties::GetDisplayText(value);
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText().section(QLatin1Char('\n'), 0, 0);
}

// ---- labels ----------------------------------------------------------------

TcxLabelProperties::TcxLabelProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

TdxFormattedLabelProperties::TdxFormattedLabelProperties(QObject* owner) : TcxLabelProperties(owner) {}

// Walks the tags from left to right, escapes the text between them and translates each tag by
// itself, without checking that opening and closing tags pair up. "a<b [b]x[/b]" becomes "a&lt;b
// <b>x</b>".
QString TdxFormattedLabelProperties::ToHtml(const QString& text) {
  // Groups are the slash, the name and the optional argument. A bracketed word outside this list
  // does not match and stays in the text as written.
  static const QRegularExpression tag(QStringLiteral(R"(\[(/?)(b|i|u|s|color|url)(?:=([^\]]*))?\])"),
                                      QRegularExpression::CaseInsensitiveOption);
  QString out;
  int pos = 0;
  auto it = tag.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(pos, m.capturedStart() - pos).toHtmlEscaped();
    pos = m.capturedEnd();
    const bool closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2).toLower();
    // The argument ends up inside a quoted attribute, so a quote in it has to be escaped or it
    // would end the attribute early.
    const QString arg = m.captured(3).toHtmlEscaped();
    if (name == QLatin1String("color")) out += closing ? QStringLiteral("</span>") : QStringLiteral("<span style=\"color:%1\">").arg(arg);
    else if (name == QLatin1String("url")) out += closing ? QStringLiteral("</a>") : QStringLiteral("<a href=\"%1\">").arg(arg);
    else out += QStringLiteral("<%1%2>").arg(closing ? QStringLiteral("/") : QString(), name);
  }
  out += text.mid(pos).toHtmlEscaped();
  // Line breaks are turned into tags last, because escaping would have made visible text of a tag
  // inserted earlier.
  out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return out;
}

// Drops the same tags that ToHtml translates. The two patterns must be changed together, or a cell
// would show markup that the label renders. "[color=red]Hi[/color]" gives "Hi".
QString TdxFormattedLabelProperties::ToPlain(const QString& text) {
  static const QRegularExpression tag(QStringLiteral(R"(\[/?(b|i|u|s|color|url)(=[^\]]*)?\])"),
                                      QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  return out.remove(tag);
}

QString TdxFormattedLabelProperties::GetDisplayText(const QVariant& value) const {
  return isEmptyValue(value) ? QString() : ToPlain(kvVarToStr(value));
}

// ---- image -----------------------------------------------------------------

TcxImageProperties::TcxImageProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

QString TcxImageProperties::GetDisplayText(const QVariant&) const { return QString(); }

void TcxImageProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                    const QPalette& palette, bool selected) const {
  QPixmap pm;
  if (!isEmptyValue(value)) {
    // Decoded once per picture, not at every paint of its cell.
    const QByteArray bytes = value.toByteArray();
    // Both hash and length must agree for two values to share an entry. The hash need only hold
    // within this process, since the cache lives in its memory.
    const QString key = QStringLiteral("kvimage:%1:%2").arg(qHash(bytes)).arg(bytes.size());
    // Only a picture that decodes is stored. Other bytes leave the pixmap null, which is treated
    // below as no picture, and are tried again at the next paint.
    if (!QPixmapCache::find(key, &pm) && pm.loadFromData(bytes)) QPixmapCache::insert(key, pm);
  }
  QRect area = rect;
  // Beside a caption the picture gets a third of the width, but at least a square of the row
  // height and never more than the cell: 40 pixels in a cell of 120 by 20.
  if (!pm.isNull() && !m_Caption.isEmpty()) area.setWidth(qMin(rect.width(), qMax(rect.height(), rect.width() / 3)));
  QRect target;
  if (!pm.isNull()) {
    QSize size = pm.size();
    // A picture that fits keeps its own size unless Stretch is set. One of 100 by 100 in an area
    // of 40 by 20 becomes 20 by 20 when proportional.
    if (m_Stretch || size.width() > area.width() || size.height() > area.height())
      size.scale(area.size(), m_Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
    target = QRect(area.topLeft(), size);
    if (m_Center) target.moveCenter(area.center());
    painter->drawPixmap(target, pm);
  }
  if (m_Caption.isEmpty()) return;
  painter->save();
  painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // With a picture the caption starts 5 pixels past its right edge as drawn, so it follows the
  // scaled and centred picture; alone it has the whole cell.
  const QRect textRect = pm.isNull() ? rect.adjusted(2, 0, -2, 0) : rect.adjusted(target.right() - rect.left() + 5, 0, -2, 0);
  painter->drawText(textRect, Qt::AlignVCenter | (pm.isNull() ? Qt::AlignHCenter : Qt::AlignLeft),
                    painter->fontMetrics().elidedText(m_Caption, Qt::ElideRight, textRect.width()));
  painter->restore();
}

// ---- progress bar ------------------------------------------------------------

TcxProgressBarProperties::TcxProgressBarProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

double TcxProgressBarProperties::FractionOf(const QVariant& value) const {
  // An empty or reversed range gives 0 and keeps the division below from dividing by zero.
  if (m_Max <= m_Min) return 0;
  // Values outside the range are held at its ends. With Min 50 and Max 150 a value of 75 gives
  // 0.25, 200 gives 1, and Null, read as 0, gives 0.
  return qBound(0.0, (toDouble(value) - m_Min) / (m_Max - m_Min), 1.0);
}

// A fixed Text wins over the percentage and shows even for Null; the percentage needs a value.
QString TcxProgressBarProperties::GetDisplayText(const QVariant& value) const {
  if (!m_ShowText) return QString();
  if (!m_Text.isEmpty()) return m_Text;
  if (isEmptyValue(value)) return QString();
  return QStringLiteral("%1%").arg(qRound(FractionOf(value) * 100));
}

void TcxProgressBarProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                          const QPalette& palette, bool selected) const {
  painter->save();
  const QRect frame = rect.adjusted(2, 2, -2, -2);
  painter->setPen(palette.color(QPalette::Mid));
  // A one pixel pen draws the outline one pixel beyond the rectangle's width and height, so both
  // are reduced to stay inside the frame.
  painter->drawRect(frame.adjusted(0, 0, -1, -1));
  const double f = FractionOf(value);
  QRect bar = frame.adjusted(1, 1, -1, -1);
  // A horizontal bar grows to the right by its width; a vertical one keeps its bottom and moves
  // its top edge up.
  if (m_Orientation == KvEd::orHorizontal) bar.setWidth(int(bar.width() * f));
  else bar.setTop(bar.bottom() - int(bar.height() * f));
  QColor color = m_BarColor == clDefault ? palette.color(QPalette::Active, QPalette::Highlight) : kvColorToQColor(m_BarColor, &palette);
  // On a selected row (painted in the highlight colour) the bar stays visible.
  if (selected && m_BarColor == clDefault) color = color.darker(150);
  painter->fillRect(bar, color);
  if (m_ShowText) {
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(frame, Qt::AlignCenter, GetDisplayText(value));
  }
  painter->restore();
}

TcxProgressBarEditProperties::TcxProgressBarEditProperties(QObject* owner) : TcxProgressBarProperties(owner) {}

// ---- track bar ---------------------------------------------------------------

TcxTrackBarProperties::TcxTrackBarProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

void TcxTrackBarProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                       const QPalette& palette, bool) const {
  painter->save();
  const int y = rect.center().y();
  painter->setPen(palette.color(QPalette::Mid));
  painter->drawLine(rect.left() + 4, y, rect.right() - 4, y);
  const double f = m_Max > m_Min ? qBound(0.0, (toDouble(value) - m_Min) / double(m_Max - m_Min), 1.0) : 0;
  // The thumb's centre travels over the cell width less 4 pixels at each end. With a range of 0 to
  // 10, a value of 5 in a cell 108 wide puts it 54 pixels from the left.
  const int x = rect.left() + 4 + int((rect.width() - 8) * f);
  painter->setBrush(palette.color(QPalette::Button));
  painter->drawRect(x - 3, y - 6, 6, 12);
  painter->restore();
}

// ---- sparkline ----------------------------------------------------------------

TdxSparklineProperties::TdxSparklineProperties(QObject* owner) : TcxCustomEditProperties(owner) {}

// A list keeps one point for each element, with 0 for an empty or unreadable one, so positions are
// kept. Text is split at semicolons and white space and drops unreadable pieces: "3; x 2" gives 3
// and 2. A comma does not separate.
QList<double> TdxSparklineProperties::PointsOf(const QVariant& value) {
  QList<double> out;
  if (isEmptyValue(value)) return out;
  if (value.metaType().id() == QMetaType::QVariantList) {
    for (const QVariant& v : value.toList()) out.append(toDouble(v));
    return out;
  }
  for (const QString& part : kvVarToStr(value).split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
    double d = 0;
    if (kvTryStrToFloat(part, &d)) out.append(d);
  }
  return out;
}

QString TdxSparklineProperties::GetDisplayText(const QVariant&) const { return QString(); }

void TdxSparklineProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                        const QPalette& palette, bool) const {
  const QList<double> pts = PointsOf(value);
  // A line needs two points, and the step between points below divides by their count less one.
  if (pts.size() < 2) return;
  double lo = pts[0], hi = pts[0];
  for (double d : pts) lo = qMin(lo, d), hi = qMax(hi, d);
  const QRectF area = QRectF(rect).adjusted(2, 2, -2, -2);
  QPainterPath path;
  for (int i = 0; i < pts.size(); ++i) {
    const double x = area.left() + area.width() * i / (pts.size() - 1);
    // The lowest value lies on the bottom edge and the highest on the top: 3;5;2 gives heights of
    // one third, full and zero. Equal values would divide by zero, so they run along the middle.
    const double y = hi > lo ? area.bottom() - area.height() * (pts[i] - lo) / (hi - lo) : area.center().y();
    if (i == 0) path.moveTo(x, y);
    else path.lineTo(x, y);
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QColor color = m_LineColor == clDefault ? palette.color(QPalette::Highlight) : kvColorToQColor(m_LineColor, &palette);
  painter->setPen(QPen(color, m_LineWidth));
  painter->drawPath(path);
  painter->restore();
}

TdxSparklineEditProperties::TdxSparklineEditProperties(QObject* owner) : TdxSparklineProperties(owner) {}
