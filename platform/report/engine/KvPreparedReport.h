#pragma once
// A prepared report: pages of positioned primitives in millimetres, each
// tagged with the band that printed it. Text is laid out once here (broken
// lines, line height, ascent), so every back-end draws the same lines.

#include "platform/report/template/KvReportEnums.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>

enum class KvBandKind { ReportTitle, PageHeader, PageFooter, DataHeader, MasterData, DetailData, GroupHeader,
                        GroupFooter, DataFooter, Summary };
QString kvBandKindName(KvBandKind kind);

struct KvPrimitive {
  enum Kind { Text, Line, Rect, Picture };
  Kind kind = Text;
  QRectF box;  // mm on the page (a line runs from topLeft to bottomRight)
  KvBandKind band = KvBandKind::MasterData;
  QString bandName;
  int bandInstance = 0;  // how many times this band had printed before, 0-based
  int dataRow = -1;      // the band's data row (1-based RecNo), -1 outside data
  QString objectName;

  // Text
  QString text;          // the whole formatted text
  QStringList lines;     // as broken for the box
  QVariant value;        // the raw value when the text is one expression
  QFont font;            // family, point size, style
  QColor color = Qt::black;
  KvReportEnums::TKvHAlign hAlign = KvReportEnums::haLeft;
  KvReportEnums::TKvVAlign vAlign = KvReportEnums::vaTop;
  double lineHeight = 0;  // mm
  double ascent = 0;      // mm
  KvReportEnums::TKvDisplayFormatKind formatKind = KvReportEnums::fkText;
  QString formatMask;
  KvReportEnums::TKvFrameLines frame;
  QColor frameColor = Qt::black;
  double frameWidth = 0;  // mm, 0 = hairline
  QColor fill;            // invalid: none

  // Line and rectangle
  QColor lineColor = Qt::black;
  double lineWidth = 0;

  // Picture
  QByteArray picture;
  bool keepAspect = true, center = false, stretch = true;
};

struct KvPreparedPage {
  double width = 210, height = 297;  // mm
  QList<KvPrimitive> items;
};

class KvPreparedReport {
 public:
  QString title;
  QList<KvPreparedPage> pages;

  int pageCount() const { return static_cast<int>(pages.size()); }
  // One line per primitive: "page band#instance [x y w h] text" with the box
  // to 0.1 mm (the golden form of the tests).
  QString dump() const;
  // Every text of a page in reading order (top to bottom, left to right).
  QStringList pageTexts(int page) const;

  // Our own prepared-pages file: versioned, compressed. Values keep their
  // kind (decimal, currency, date, time, Null, text, bytes). Raises EKvError
  // when the pages cannot be written.
  QByteArray save() const;
  void saveToFile(const QString& fileName) const;  // as kvWriteFileSafely
  // Raises EKvError for bytes that are not such a file, are damaged or of a
  // newer version; sizes in the file are checked before anything is made.
  static KvPreparedReport load(const QByteArray& bytes);
  static KvPreparedReport loadFromFile(const QString& fileName);
  static constexpr int FileVersion = 2;
};
