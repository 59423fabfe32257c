#pragma once
// A gauge control: one widget holding scales side by side, each a dial
// (KvGaugeCircularScale) or a seven-segment read-out (KvGaugeDigitalScale).
// A scale shows one value; its data binding (KvGaugeDataBinding) can take
// that value from a field of the current record of a data source, following
// the record as it moves. The control paints its own face, or only the
// scales when transparent.

#include "platform/widgets/gauge/KvGaugeStyles.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>

class KvDataSource;
class KvGaugeControl;
class KvGaugeDataBinding;
class QPainter;

class KvGaugeScale : public QObject {
  Q_OBJECT
 public:
  explicit KvGaugeScale(KvGaugeControl* control);
  ~KvGaugeScale() override;

  KvGaugeControl* control() const { return control_; }
  QString styleName() const { return styleName_; }
  void setStyleName(const QString& name);
  KvGaugePalette palette() const { return KvGaugeStyles::Palette(styleName_); }

  // The value shown (Null: none).
  QVariant value() const { return value_; }
  void setValue(const QVariant& value);
  // The binding that feeds value from a data source.
  KvGaugeDataBinding* dataBinding() const { return binding_.get(); }

  // The area of the control the scale takes.
  QRectF rect() const;
  virtual void paint(QPainter& p, const QRectF& r) const = 0;

 protected:
  void update() const;

 private:
  QPointer<KvGaugeControl> control_;
  QString styleName_;
  QVariant value_;
  std::unique_ptr<KvGaugeDataBinding> binding_;
};

// A dial from minValue (lower left) to maxValue (lower right) over 270
// degrees, clockwise, with ticks, labels, ranges and a needle.
class KvGaugeCircularScale : public KvGaugeScale {
  Q_OBJECT
 public:
  struct Range {
    double start = 0, end = 0;
    QColor color;  // invalid: the palette's range colour
  };
  explicit KvGaugeCircularScale(KvGaugeControl* control) : KvGaugeScale(control) {}

  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setRange(double minValue, double maxValue);
  int majorTickCount() const { return majorTicks_; }
  void setMajorTickCount(int n);

  // Adds a range with the control's defaults: the upper fifth of the scale
  // in the palette's range colour.
  Range& addRange();
  const QList<Range>& ranges() const { return ranges_; }

  // The needle's angle in degrees (counter-clockwise from three o'clock) for
  // a value: the minimum's for Null or a value that is no number; clamped.
  double angleOf(const QVariant& value) const;
  double needleAngle() const { return angleOf(value()); }
  // The dial's centre and radius within r.
  QPointF center(const QRectF& r) const { return r.center(); }
  double radius(const QRectF& r) const;

  void paint(QPainter& p, const QRectF& r) const override;

 private:
  double min_ = 0, max_ = 100;
  int majorTicks_ = 11;
  QList<Range> ranges_;
};

// A right-aligned seven-segment read-out of digitCount cells. Null shows
// blank cells; a number that needs more cells than there are shows dashes in
// every cell, never a part of it. Decimals are rounded to the cells left.
class KvGaugeDigitalScale : public KvGaugeScale {
  Q_OBJECT
 public:
  // Segments a..g as bits 0..6 (a top, b top right, c bottom right, d
  // bottom, e bottom left, f top left, g middle).
  struct Cell {
    quint8 segments = 0;
    bool dot = false;
    bool operator==(const Cell&) const = default;
  };
  explicit KvGaugeDigitalScale(KvGaugeControl* control) : KvGaugeScale(control) {}

  int digitCount() const { return digits_; }
  void setDigitCount(int n);
  // What the cells show now, as text (blank cells as spaces, '.' after the
  // digit it follows).
  QString displayText() const;
  QList<Cell> cells() const;
  static quint8 segmentsOf(QChar c);
  // The cell's rectangle within r and the centre of one of its segments.
  QRectF cellRect(const QRectF& r, int cell) const;
  QPointF segmentCenter(const QRectF& r, int cell, int segment) const;

  void paint(QPainter& p, const QRectF& r) const override;

 private:
  int digits_ = 5;
};

// Feeds a scale's value from a field of the current record.
class KvGaugeDataBinding {
 public:
  explicit KvGaugeDataBinding(KvGaugeScale* scale);
  ~KvGaugeDataBinding();
  KvDataSource* dataSource() const;
  void setDataSource(KvDataSource* source);
  QString fieldName() const { return fieldName_; }
  void setFieldName(const QString& name);
  // Reads the field again (Null without a field, record or data set).
  void refresh();

 private:
  class Link;
  KvGaugeScale* scale_;
  QString fieldName_;
  std::unique_ptr<Link> link_;
};

class KvGaugeControl : public QWidget {
  Q_OBJECT
 public:
  explicit KvGaugeControl(QWidget* parent = nullptr);
  ~KvGaugeControl() override;

  bool transparent() const { return transparent_; }
  void setTransparent(bool value);

  KvGaugeCircularScale* addCircularScale();
  KvGaugeDigitalScale* addDigitalScale();
  const QList<KvGaugeScale*>& scales() const { return scales_; }
  // Scales share the width equally, in the order they were added.
  QRectF scaleRect(const KvGaugeScale* scale) const;

  QSize sizeHint() const override { return {260, 200}; }
  QSize minimumSizeHint() const override { return {60, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  friend class KvGaugeScale;
  void forget(KvGaugeScale* scale);
  QList<KvGaugeScale*> scales_;
  bool transparent_ = false;
};
