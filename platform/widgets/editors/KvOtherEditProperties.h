#pragma once
// Settings of the remaining editors: check box and toggle switch, memo and
// rich edit, label and formatted label, image, progress bar, track bar and
// sparkline.

#include "platform/widgets/editors/TcxCustomEditProperties.h"

class TcxCheckBoxProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(bool, AllowGrayed, "False")
  KV_EPN(QString, Caption)
  KV_EPN(QString, DisplayChecked)
  KV_EPN(QString, DisplayGrayed)
  KV_EPN(QString, DisplayUnchecked)
  KV_EP(bool, ImmediatePost, "False")
  KV_EP(KvEd::TcxCheckBoxNullValueShowingStyle, NullStyle, "nssGrayedChecked")
  KV_EPN(QVariant, ValueChecked)
  KV_EPN(QVariant, ValueGrayed)
  KV_EPN(QVariant, ValueUnchecked)

 public:
  Q_INVOKABLE explicit TcxCheckBoxProperties(QObject* owner = nullptr);
  // Qt::Checked, Unchecked or PartiallyChecked for a value (ValueChecked and
  // ValueUnchecked compared loosely, so 1 and True both check a Boolean box).
  Qt::CheckState StateOf(const QVariant& value) const;
  QVariant ValueOf(Qt::CheckState state) const;
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  bool m_AllowGrayed = false, m_ImmediatePost = false;
  QString m_Caption, m_DisplayChecked = QStringLiteral("True"), m_DisplayGrayed, m_DisplayUnchecked = QStringLiteral("False");
  KvEd::TcxCheckBoxNullValueShowingStyle m_NullStyle = KvEd::nssGrayedChecked;
  QVariant m_ValueChecked = true, m_ValueGrayed, m_ValueUnchecked = false;
};

class TdxToggleSwitchProperties : public TcxCheckBoxProperties {
  Q_OBJECT
  KV_EPN(QString, StateIndicatorOn)
  KV_EPN(QString, StateIndicatorOff)

 public:
  Q_INVOKABLE explicit TdxToggleSwitchProperties(QObject* owner = nullptr);
  // A switch: the knob right on a track in the highlight colour when on,
  // left on a grey track when off, in the middle of a paler track for Null;
  // the state's indicator text beside it.
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  QString m_StateIndicatorOn, m_StateIndicatorOff;
};

class TcxMemoProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(bool, ImmediatePost, "False")
  KV_EP(int, MaxLength, "0")
  KV_EP(KvEd::TcxScrollStyle, ScrollBars, "ssNone")
  KV_EP(int, VisibleLineCount, "0")
  KV_EP(bool, WantReturns, "True")
  KV_EP(bool, WantTabs, "False")
  KV_EP(bool, WordWrap, "True")

 public:
  Q_INVOKABLE explicit TcxMemoProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  bool m_ImmediatePost = false, m_WantReturns = true, m_WantTabs = false, m_WordWrap = true;
  int m_MaxLength = 0, m_VisibleLineCount = 0;
  KvEd::TcxScrollStyle m_ScrollBars = KvEd::ssNone;
};

class TcxRichEditProperties : public TcxMemoProperties {
  Q_OBJECT
  KV_EP(bool, MemoMode, "False")
  KV_EP(bool, PlainText, "False")

 public:
  Q_INVOKABLE explicit TcxRichEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  bool m_MemoMode = false, m_PlainText = false;
};

class TcxLabelProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(bool, ShowEndEllipsis, "False")
  KV_EP(bool, WordWrap, "False")

 public:
  Q_INVOKABLE explicit TcxLabelProperties(QObject* owner = nullptr);
  bool m_ShowEndEllipsis = false, m_WordWrap = false;
};

// A label whose text carries simple markup: [b], [i], [u], [s],
// [color=...] and [url=...] with their closing tags.
class TdxFormattedLabelProperties : public TcxLabelProperties {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxFormattedLabelProperties(QObject* owner = nullptr);
  // The text as rich text for display (markup turned into HTML, the rest
  // escaped) and as plain text (markup dropped).
  static QString ToHtml(const QString& text);
  static QString ToPlain(const QString& text);
  QString GetDisplayText(const QVariant& value) const override;
};

class TcxImageProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EPN(QString, Caption)
  KV_EP(bool, Center, "True")
  KV_EPN(QString, GraphicClassName)
  KV_EP(bool, ImmediatePost, "False")
  KV_EP(bool, Proportional, "True")
  KV_EP(bool, Stretch, "False")

 public:
  Q_INVOKABLE explicit TcxImageProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  // The picture is shrunk to the cell (Stretch: also enlarged, Proportional:
  // keeping its shape) and centred with Center; the description (Caption)
  // shows beside it, or alone without a picture.
  bool m_Center = true, m_ImmediatePost = false, m_Proportional = true, m_Stretch = false;
  QString m_Caption, m_GraphicClassName;
};

class TcxProgressBarProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(int, BarColor, "clDefault")
  Q_CLASSINFO("kvt:BarColor", "TColor")
  KV_EPN(double, Max)
  KV_EPN(double, Min)
  KV_EP(KvEd::TcxOrientation, Orientation, "orHorizontal")
  KV_EP(bool, ShowText, "True")
  KV_EPN(QString, Text)

 public:
  Q_INVOKABLE explicit TcxProgressBarProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TcxProgressBar"); }
  // Position within [Min, Max] as a fraction 0..1.
  double FractionOf(const QVariant& value) const;
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  int m_BarColor = 0x20000000;
  double m_Max = 100, m_Min = 0;
  KvEd::TcxOrientation m_Orientation = KvEd::orHorizontal;
  bool m_ShowText = true;
  QString m_Text;
};

// The same settings under the name some stored definitions use.
class TcxProgressBarEditProperties : public TcxProgressBarProperties {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TcxProgressBarEditProperties(QObject* owner = nullptr);
};

class TcxTrackBarProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(int, Frequency, "1")
  KV_EP(bool, ImmediatePost, "False")
  KV_EP(int, Max, "10")
  KV_EP(int, Min, "0")
  KV_EP(KvEd::TcxOrientation, Orientation, "orHorizontal")
  KV_EP(bool, ShowTicks, "True")

 public:
  Q_INVOKABLE explicit TcxTrackBarProperties(QObject* owner = nullptr);
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  int m_Frequency = 1, m_Max = 10, m_Min = 0;
  bool m_ImmediatePost = false, m_ShowTicks = true;
  KvEd::TcxOrientation m_Orientation = KvEd::orHorizontal;
};

// A small line chart of the numbers of a value ("3;5;2" or a list).
class TdxSparklineProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(int, LineColor, "clDefault")
  Q_CLASSINFO("kvt:LineColor", "TColor")
  KV_EP(int, LineWidth, "1")
  KV_EP(bool, ShowMarkers, "False")

 public:
  Q_INVOKABLE explicit TdxSparklineProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TdxSparklineEdit"); }
  static QList<double> PointsOf(const QVariant& value);
  QString GetDisplayText(const QVariant& value) const override;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;
  bool PaintsValue() const override { return true; }
  int m_LineColor = 0x20000000, m_LineWidth = 1;
  bool m_ShowMarkers = false;
};

class TdxSparklineEditProperties : public TdxSparklineProperties {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TdxSparklineEditProperties(QObject* owner = nullptr);
};
