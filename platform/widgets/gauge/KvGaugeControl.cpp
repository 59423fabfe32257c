/*
 * Draws scales side by side in one widget and lets a data field drive each. A value reaches a
 * scale through setValue, called directly or by its binding, whose link refreshes when the data
 * set's state or record changes. Storing a value only schedules a repaint; paintEvent later has
 * each scale draw itself in its share of the width. A scale enters the control's list in its
 * constructor and leaves it through forget in its destructor, so the control deletes its scales
 * before its own members go.
 */
#include "platform/widgets/gauge/KvGaugeControl.h"

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

constexpr double kStartAngle = 225.0;  // the minimum, lower left
constexpr double kSweep = 270.0;       // clockwise to the maximum, lower right

// Degrees run counter-clockwise from three o'clock while widget y grows downwards, hence the
// minus: 90 degrees lies above the centre.
QPointF polar(const QPointF& c, double radius, double degrees) {
  const double a = qDegreesToRadians(degrees);
  return {c.x() + radius * std::cos(a), c.y() - radius * std::sin(a)};
}

// A value as a number; false for Null and for what is no number.
bool numberOf(const QVariant& v, double* out) {
  if (!v.isValid() || v.isNull()) return false;
  bool ok = false;
  const double d = v.toDouble(&ok);
  // Infinity and NaN count as no number. On failure the output is left untouched, so callers
  // preset the value they fall back to.
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// Two decimals without trailing zeros: 12.50 gives "12.5" and 100.00 gives "100", as trimming
// stops once the point is gone. -0.001 would end as "-0" and is shown as "0".
QString trimmedLabel(double v) {
  QString s = QString::number(v, 'f', 2);
  while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

}  // namespace

// ---- scale ------------------------------------------------------------------

KvGaugeScale::KvGaugeScale(KvGaugeControl* control)
    : QObject(control), control_(control), binding_(std::make_unique<KvGaugeDataBinding>(this)) {
  if (control) control->scales_.append(this);
}

KvGaugeScale::~KvGaugeScale() {
  // The binding keeps a plain pointer to this scale, so it goes before any other part of the scale
  // is torn down.
  binding_.reset();
  if (control_) control_->forget(this);
}

void KvGaugeScale::setStyleName(const QString& name) {
  styleName_ = name;
  update();
}

void KvGaugeScale::setValue(const QVariant& value) {
  value_ = value;
  update();
}

QRectF KvGaugeScale::rect() const { return control_ ? control_->scaleRect(this) : QRectF(); }

void KvGaugeScale::update() const {
  if (control_) control_->update();
}

// ---- circular ---------------------------------------------------------------

void KvGaugeCircularScale::setRange(double minValue, double maxValue) {
  // An empty or reversed range is ignored and the old one kept, since angleOf divides by the
  // difference.
  if (maxValue <= minValue) return;
  min_ = minValue;
  max_ = maxValue;
  update();
}

void KvGaugeCircularScale::setMajorTickCount(int n) {
  // Fewer than two ticks would make the step count in paint zero, and paint divides by it.
  majorTicks_ = qMax(2, n);
  update();
}

// The bounds are fixed at the call, so a later setRange does not move them; on 0 to 100 the band
// is 80 to 100. The reference points into the list and may dangle after the next addRange.
KvGaugeCircularScale::Range& KvGaugeCircularScale::addRange() {
  ranges_.append({min_ + (max_ - min_) * 0.8, max_, QColor()});
  update();
  return ranges_.last();
}

// On 0 to 100, a value of 50 gives 225 - 135 = 90 degrees, straight up, and 100 gives -45. A value
// that is no number leaves v at the minimum.
double KvGaugeCircularScale::angleOf(const QVariant& value) const {
  double v = min_;
  numberOf(value, &v);
  v = qBound(min_, v, max_);
  return kStartAngle - kSweep * (v - min_) / (max_ - min_);
}

double KvGaugeCircularScale::radius(const QRectF& r) const { return qMin(r.width(), r.height()) / 2.0 * 0.92; }

void KvGaugeCircularScale::paint(QPainter& p, const QRectF& r) const {
  const KvGaugePalette pal = palette();
  const QPointF c = center(r);
  const double rad = radius(r);
  if (rad < 4) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(pal.frame, qMax(1.0, rad * 0.03)));
  p.setBrush(pal.face);
  p.drawEllipse(c, rad, rad);

  auto arcRect = [&](double k) { return QRectF(c.x() - rad * k, c.y() - rad * k, 2 * rad * k, 2 * rad * k); };
  // Ranges as bands inside the scale line.
  for (const Range& range : ranges_) {
    const double a0 = angleOf(range.start), a1 = angleOf(range.end);
    p.setPen(QPen(range.color.isValid() ? range.color : pal.range, rad * 0.07, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt takes arcs in sixteenths of a degree, negative spans running clockwise. A band from 80 to
    // 100 on a 0 to 100 dial runs from 9 to -45 degrees: start 144, span -864.
    p.drawArc(arcRect(0.78), int(a0 * 16), int((a1 - a0) * 16));
  }
  // The scale line, ticks and labels.
  p.setPen(QPen(pal.arc, qMax(1.0, rad * 0.02)));
  p.drawArc(arcRect(0.85), int(kStartAngle * 16), int(-kSweep * 16));
  QFont f = p.font();
  f.setPixelSize(qMax(6, int(rad * 0.11)));
  p.setFont(f);
  const int minorPerMajor = 4;
  // Eleven major ticks give 10 * 4 = 40 steps, so every fourth step is a major tick with a label.
  const int steps = (majorTicks_ - 1) * minorPerMajor;
  for (int i = 0; i <= steps; ++i) {
    const double a = kStartAngle - kSweep * i / steps;
    const bool major = i % minorPerMajor == 0;
    p.setPen(QPen(pal.tick, major ? qMax(1.0, rad * 0.025) : qMax(1.0, rad * 0.012)));
    p.drawLine(polar(c, rad * 0.85, a), polar(c, rad * (major ? 0.97 : 0.92), a));
    if (major) {
      const double v = min_ + (max_ - min_) * i / steps;
      const QPointF at = polar(c, rad * 0.68, a);
      const QRectF box(at.x() - rad * 0.2, at.y() - rad * 0.08, rad * 0.4, rad * 0.16);
      p.setPen(pal.label);
      p.drawText(box, Qt::AlignCenter, trimmedLabel(v));
    }
  }
  // The needle and its hub.
  p.setPen(QPen(pal.needle, qMax(2.0, rad * 0.045), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, polar(c, rad * 0.8, needleAngle()));
  p.setPen(Qt::NoPen);
  p.setBrush(pal.needle);
  p.drawEllipse(c, rad * 0.07, rad * 0.07);
  p.restore();
}

// ---- digital ----------------------------------------------------------------

void KvGaugeDigitalScale::setDigitCount(int n) {
  digits_ = qMax(1, n);
  update();
}

quint8 KvGaugeDigitalScale::segmentsOf(QChar c) {
  static const quint8 digits[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return digits[c.unicode() - '0'];
  if (c == QLatin1Char('-')) return 0x40;
  return 0;
}

QString KvGaugeDigitalScale::displayText() const {
  double v = 0;
  if (!numberOf(value(), &v)) return QString(digits_, QLatin1Char(' '));
  // A point shares the cell of the digit before it, so "-12.5" needs four cells.
  auto cellsOf = [](const QString& s) { return int(s.size() - s.count(QLatin1Char('.'))); };
  QString text;
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    text = QString::number(qint64(v));
  } else {
    // The decimals get the cells the whole part leaves: 12.3456 in five cells becomes "12.346".
    // For -0.5 the truncated part prints as "0" without its sign, so one cell is added for the
    // minus.
    const int whole = cellsOf(QString::number(qint64(std::trunc(v)))) + (v < 0 && v > -1 ? 1 : 0);
    const int decimals = qMax(0, digits_ - whole);
    text = QString::number(v, 'f', decimals);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
      text.chop(1);
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
  }
  // Checked on the finished text because rounding can add a digit: 99999.6 in five cells becomes
  // "100000" and shows dashes.
  if (cellsOf(text) > digits_) return QString(digits_, QLatin1Char('-'));
  return QString(digits_ - cellsOf(text), QLatin1Char(' ')) + text;
}

QList<KvGaugeDigitalScale::Cell> KvGaugeDigitalScale::cells() const {
  QList<Cell> out;
  for (QChar c : displayText()) {
    // The point lights the dot of the cell before it, so the list keeps exactly one entry per
    // digit position.
    if (c == QLatin1Char('.') && !out.isEmpty()) out.last().dot = true;
    else out.append({segmentsOf(c), false});
  }
  return out;
}

QRectF KvGaugeDigitalScale::cellRect(const QRectF& r, int cell) const {
  const QRectF inner = r.adjusted(r.width() * 0.05, r.height() * 0.1, -r.width() * 0.05, -r.height() * 0.1);
  const double w = inner.width() / digits_;
  // The height is capped at 1.8 times the cell width and centred, so digits in a tall control are
  // not stretched.
  const double h = qMin(inner.height(), w * 1.8);
  const double top = inner.center().y() - h / 2;
  return QRectF(inner.left() + w * cell, top, w, h).adjusted(w * 0.12, 0, -w * 0.12, 0);
}

namespace {
// Bars are 16 percent of the cell width thick, at least one pixel. Horizontal bars are inset by
// that thickness and vertical ones stop half of it from the middle line, so they meet at corners
// without overlapping.
QRectF segmentRect(const QRectF& c, int segment) {
  const double t = qMax(1.0, c.width() * 0.16);
  const double mid = c.center().y();
  switch (segment) {
    case 0: return {c.left() + t, c.top(), c.width() - 2 * t, t};
    case 1: return {c.right() - t, c.top() + t, t, mid - c.top() - 1.5 * t};
    case 2: return {c.right() - t, mid + t / 2, t, c.bottom() - mid - 1.5 * t};
    case 3: return {c.left() + t, c.bottom() - t, c.width() - 2 * t, t};
    case 4: return {c.left(), mid + t / 2, t, c.bottom() - mid - 1.5 * t};
    case 5: return {c.left(), c.top() + t, t, mid - c.top() - 1.5 * t};
    default: return {c.left() + t, mid - t / 2, c.width() - 2 * t, t};
  }
}
}  // namespace

QPointF KvGaugeDigitalScale::segmentCenter(const QRectF& r, int cell, int segment) const {
  return segmentRect(cellRect(r, cell), segment).center();
}

void KvGaugeDigitalScale::paint(QPainter& p, const QRectF& r) const {
  const KvGaugePalette pal = palette();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF back = r.adjusted(r.width() * 0.02, r.height() * 0.05, -r.width() * 0.02, -r.height() * 0.05);
  p.setPen(QPen(pal.frame, 1.5));
  p.setBrush(pal.face);
  p.drawRoundedRect(back, 6, 6);
  const QList<Cell> list = cells();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < list.size(); ++i) {
    const QRectF c = cellRect(r, i);
    for (int s = 0; s < 7; ++s) {
      // Unlit segments are drawn too, in their own colour, so a blank cell still shows its
      // outline.
      p.setBrush(list[i].segments & (1 << s) ? pal.digitOn : pal.digitOff);
      p.drawRect(segmentRect(c, s));
    }
    p.setBrush(list[i].dot ? pal.digitOn : pal.digitOff);
    const double t = qMax(1.0, c.width() * 0.16);
    p.drawEllipse(QPointF(c.right() + t * 0.6, c.bottom() - t / 2), t / 2, t / 2);
  }
  p.restore();
}

// ---- binding ----------------------------------------------------------------

class KvGaugeDataBinding::Link : public KvDataLink {
 public:
  explicit Link(KvGaugeDataBinding* owner) : owner_(owner) { setVisualControl(true); }

 protected:
  void activeChanged() override { owner_->refresh(); }
  void recordChanged(KvField* field) override {
    // A null field stands for a change not tied to one field, so it refreshes as well.
    if (!field || field->fieldName().compare(owner_->fieldName_, Qt::CaseInsensitive) == 0) owner_->refresh();
  }

 private:
  KvGaugeDataBinding* owner_;
};

KvGaugeDataBinding::KvGaugeDataBinding(KvGaugeScale* scale) : scale_(scale), link_(std::make_unique<Link>(this)) {}

KvGaugeDataBinding::~KvGaugeDataBinding() = default;

KvDataSource* KvGaugeDataBinding::dataSource() const { return link_->dataSource(); }

void KvGaugeDataBinding::setDataSource(KvDataSource* source) {
  link_->setDataSource(source);
  refresh();
}

void KvGaugeDataBinding::setFieldName(const QString& name) {
  fieldName_ = name;
  refresh();
}

// The value starts out invalid and is set in every case, so an inactive link or unknown field
// clears the scale instead of leaving the last record's value. This also replaces a value set by
// hand.
void KvGaugeDataBinding::refresh() {
  QVariant v;
  KvDataSet* ds = link_->dataSet();
  if (link_->active() && ds && !fieldName_.isEmpty())
    if (KvField* f = ds->findField(fieldName_)) v = f->value();
  scale_->setValue(v);
}

// ---- control ----------------------------------------------------------------

KvGaugeControl::KvGaugeControl(QWidget* parent) : QWidget(parent) {}

KvGaugeControl::~KvGaugeControl() {
  // The scales go first, while the list they leave still exists.
  const QList<KvGaugeScale*> list = scales_;
  for (KvGaugeScale* s : list) delete s;
}

void KvGaugeControl::setTransparent(bool value) {
  transparent_ = value;
  setAttribute(Qt::WA_NoSystemBackground, value);
  setAutoFillBackground(!value);
  update();
}

KvGaugeCircularScale* KvGaugeControl::addCircularScale() {
  // The constructor adds the scale to scales_ and makes the control its parent, so the control
  // owns it.
  auto* s = new KvGaugeCircularScale(this);
  update();
  return s;
}

KvGaugeDigitalScale* KvGaugeControl::addDigitalScale() {
  auto* s = new KvGaugeDigitalScale(this);
  update();
  return s;
}

QRectF KvGaugeControl::scaleRect(const KvGaugeScale* scale) const {
  const int i = int(scales_.indexOf(const_cast<KvGaugeScale*>(scale)));
  // An unlisted scale gets an empty rectangle, which also keeps an empty list from reaching the
  // division. Two scales in a width of 260 get 130 each.
  if (i < 0) return {};
  const double w = double(width()) / scales_.size();
  return QRectF(w * i, 0, w, height());
}

void KvGaugeControl::forget(KvGaugeScale* scale) {
  scales_.removeAll(scale);
  update();
}

void KvGaugeControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), palette().window());
  for (const KvGaugeScale* s : scales_) s->paint(p, scaleRect(s));
}
