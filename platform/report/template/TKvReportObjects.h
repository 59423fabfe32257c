#pragma once
// What a band prints: texts, lines, rectangles and pictures.

#include "platform/base/KvColor.h"
#include "platform/base/meta/TFont.h"
#include "platform/report/template/TKvReportComponent.h"

// A text; "[expression]" parts are replaced by their values ("[[" prints a
// bracket). DisplayFormat is a Delphi mask applied by DisplayFormatKind.
class TKvReportText : public TKvReportView {
  Q_OBJECT
  KV_PROP_D(KvReportEnums::TKvDisplayFormatKind, DisplayFormatKind, "fkText", "", "")
  KV_PROP(QString, DisplayFormat, "", "")
  KV_PROP_D(int, FillColor, "clNone", "TColor", "")
  KV_PROP_RO(TFont*, Font, "TFont", "")
  KV_PROP(KvReportEnums::TKvFrameLines, Frame, "", "")
  KV_PROP_D(int, FrameColor, "clBlack", "TColor", "")
  KV_PROP(double, FrameWidth, "", "")
  KV_PROP_D(KvReportEnums::TKvHAlign, HAlign, "haLeft", "", "")
  KV_PROP_D(bool, Stretch, "False", "", "")
  KV_PROP(QString, Text, "", "")
  KV_PROP_D(KvReportEnums::TKvVAlign, VAlign, "vaTop", "", "")
  KV_PROP_D(bool, WordWrap, "True", "", "")
  KV_REPORT_FIELD(KvReportEnums::TKvDisplayFormatKind, DisplayFormatKind, KvReportEnums::fkText)
  KV_REPORT_FIELD(QString, DisplayFormat, QString())
  KV_REPORT_FIELD(int, FillColor, clNone)
  KV_REPORT_FIELD(KvReportEnums::TKvFrameLines, Frame, {})
  KV_REPORT_FIELD(int, FrameColor, clBlack)
  KV_REPORT_FIELD(double, FrameWidth, 0)
  KV_REPORT_FIELD(KvReportEnums::TKvHAlign, HAlign, KvReportEnums::haLeft)
  KV_REPORT_FIELD(bool, Stretch, false)
  KV_REPORT_FIELD(QString, Text, QString())
  KV_REPORT_FIELD(KvReportEnums::TKvVAlign, VAlign, KvReportEnums::vaTop)
  KV_REPORT_FIELD(bool, WordWrap, true)
 public:
  Q_INVOKABLE explicit TKvReportText(QObject* owner = nullptr);
  TFont* Font() const { return font_; }

 private:
  TFont* font_;
};

// A line from the box's top left to its bottom right (a zero width or height
// gives a vertical or horizontal line).
class TKvReportLine : public TKvReportView {
  Q_OBJECT
  KV_PROP_D(int, Color, "clBlack", "TColor", "")
  KV_PROP(double, LineWidth, "", "")
  KV_REPORT_FIELD(int, Color, clBlack)
  KV_REPORT_FIELD(double, LineWidth, 0)
 public:
  Q_INVOKABLE explicit TKvReportLine(QObject* owner = nullptr) : TKvReportView(owner) {}
};

class TKvReportRect : public TKvReportView {
  Q_OBJECT
  KV_PROP_D(int, Color, "clBlack", "TColor", "")
  KV_PROP_D(int, FillColor, "clNone", "TColor", "")
  KV_PROP(double, LineWidth, "", "")
  KV_REPORT_FIELD(int, Color, clBlack)
  KV_REPORT_FIELD(int, FillColor, clNone)
  KV_REPORT_FIELD(double, LineWidth, 0)
 public:
  Q_INVOKABLE explicit TKvReportRect(QObject* owner = nullptr) : TKvReportView(owner) {}
};

// A picture from a blob field ("DS.Field" or a field of the band's data set)
// or from stored bytes (base64 in PictureData).
class TKvReportPicture : public TKvReportView {
  Q_OBJECT
  KV_PROP_D(bool, Center, "False", "", "")
  KV_PROP(QString, DataField, "", "")
  KV_PROP_D(bool, KeepAspect, "True", "", "")
  KV_PROP(QString, PictureData, "", "")
  KV_PROP_D(bool, Stretch, "True", "", "")
  KV_REPORT_FIELD(bool, Center, false)
  KV_REPORT_FIELD(QString, DataField, QString())
  KV_REPORT_FIELD(bool, KeepAspect, true)
  KV_REPORT_FIELD(QString, PictureData, QString())
  KV_REPORT_FIELD(bool, Stretch, true)
 public:
  Q_INVOKABLE explicit TKvReportPicture(QObject* owner = nullptr) : TKvReportView(owner) {}
  QByteArray Picture() const { return QByteArray::fromBase64(m_PictureData.toLatin1()); }
  void SetPicture(const QByteArray& bytes) { m_PictureData = QString::fromLatin1(bytes.toBase64()); }
};
