#include "platform/report/engine/KvPreparedReport.h"

#include "platform/base/KvError.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <algorithm>

QString kvBandKindName(KvBandKind kind) {
  switch (kind) {
    case KvBandKind::ReportTitle: return QStringLiteral("title");
    case KvBandKind::PageHeader: return QStringLiteral("pageheader");
    case KvBandKind::PageFooter: return QStringLiteral("pagefooter");
    case KvBandKind::DataHeader: return QStringLiteral("dataheader");
    case KvBandKind::MasterData: return QStringLiteral("master");
    case KvBandKind::DetailData: return QStringLiteral("detail");
    case KvBandKind::GroupHeader: return QStringLiteral("groupheader");
    case KvBandKind::GroupFooter: return QStringLiteral("groupfooter");
    case KvBandKind::DataFooter: return QStringLiteral("datafooter");
    case KvBandKind::Summary: return QStringLiteral("summary");
  }
  return QString();
}

namespace {
QString mm(double v) { return QString::number(v, 'f', 1); }
const char kMagic[] = "KVPREP";
}  // namespace

QString KvPreparedReport::dump() const {
  QString out;
  for (int p = 0; p < pages.size(); ++p)
    for (const KvPrimitive& i : pages[p].items) {
      out += QStringLiteral("%1 %2#%3 [%4 %5 %6 %7]")
                 .arg(p + 1)
                 .arg(i.bandName)
                 .arg(i.bandInstance)
                 .arg(mm(i.box.x()), mm(i.box.y()), mm(i.box.width()), mm(i.box.height()));
      switch (i.kind) {
        case KvPrimitive::Text: out += QLatin1Char(' ') + i.lines.join(QLatin1Char('|')); break;
        case KvPrimitive::Line: out += QStringLiteral(" line"); break;
        case KvPrimitive::Rect: out += QStringLiteral(" rect"); break;
        case KvPrimitive::Picture: out += QStringLiteral(" picture"); break;
      }
      out += QLatin1Char('\n');
    }
  return out;
}

QStringList KvPreparedReport::pageTexts(int page) const {
  QList<const KvPrimitive*> texts;
  for (const KvPrimitive& i : pages.value(page).items)
    if (i.kind == KvPrimitive::Text && !i.text.isEmpty()) texts << &i;
  std::stable_sort(texts.begin(), texts.end(), [](const KvPrimitive* a, const KvPrimitive* b) {
    if (qAbs(a->box.y() - b->box.y()) > 0.05) return a->box.y() < b->box.y();
    return a->box.x() < b->box.x();
  });
  QStringList out;
  for (const KvPrimitive* t : texts) out << t->text;
  return out;
}

QByteArray KvPreparedReport::save() const {
  QByteArray raw;
  {
    QDataStream s(&raw, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << title << qint32(pages.size());
    for (const KvPreparedPage& p : pages) {
      s << p.width << p.height << qint32(p.items.size());
      for (const KvPrimitive& i : p.items) {
        s << qint32(i.kind) << i.box << qint32(i.band) << i.bandName << qint32(i.bandInstance) << qint32(i.dataRow)
          << i.objectName << i.text << i.lines << i.value << i.font << i.color << qint32(i.hAlign) << qint32(i.vAlign)
          << i.lineHeight << i.ascent << qint32(i.formatKind) << i.formatMask << qint32(i.frame.toInt()) << i.frameColor
          << i.frameWidth << i.fill << i.lineColor << i.lineWidth << i.picture << i.keepAspect << i.center << i.stretch;
      }
    }
  }
  QByteArray out(kMagic);
  QDataStream h(&out, QIODevice::Append);
  h << qint32(FileVersion);
  return out + qCompress(raw);
}

KvPreparedReport KvPreparedReport::load(const QByteArray& bytes) {
  const QByteArray magic(kMagic);
  if (!bytes.startsWith(magic) || bytes.size() < magic.size() + 4)
    throw EKvError(QStringLiteral("To nie jest plik przygotowanego raportu"));
  qint32 version = 0;
  {
    QDataStream h(bytes.mid(magic.size(), 4));
    h >> version;
  }
  if (version > FileVersion || version < 1)
    throw EKvError(QStringLiteral("Plik przygotowanego raportu ma wersję %1, a ten program czyta pliki do wersji %2")
                       .arg(version)
                       .arg(FileVersion));
  const QByteArray raw = qUncompress(bytes.mid(magic.size() + 4));
  if (raw.isEmpty()) throw EKvError(QStringLiteral("Plik przygotowanego raportu jest uszkodzony"));
  QDataStream s(raw);
  s.setVersion(QDataStream::Qt_6_4);
  KvPreparedReport r;
  qint32 n = 0;
  s >> r.title >> n;
  for (int p = 0; p < n && s.status() == QDataStream::Ok; ++p) {
    KvPreparedPage page;
    qint32 count = 0;
    s >> page.width >> page.height >> count;
    for (int k = 0; k < count && s.status() == QDataStream::Ok; ++k) {
      KvPrimitive i;
      qint32 kind, band, inst, row, ha, va, fk, frame;
      s >> kind >> i.box >> band >> i.bandName >> inst >> row >> i.objectName >> i.text >> i.lines >> i.value >> i.font >>
          i.color >> ha >> va >> i.lineHeight >> i.ascent >> fk >> i.formatMask >> frame >> i.frameColor >>
          i.frameWidth >> i.fill >> i.lineColor >> i.lineWidth >> i.picture >> i.keepAspect >> i.center >> i.stretch;
      i.kind = KvPrimitive::Kind(kind);
      i.band = KvBandKind(band);
      i.bandInstance = inst;
      i.dataRow = row;
      i.hAlign = KvReportEnums::TKvHAlign(ha);
      i.vAlign = KvReportEnums::TKvVAlign(va);
      i.formatKind = KvReportEnums::TKvDisplayFormatKind(fk);
      i.frame = KvReportEnums::TKvFrameLines::fromInt(frame);
      page.items << i;
    }
    r.pages << page;
  }
  if (s.status() != QDataStream::Ok) throw EKvError(QStringLiteral("Plik przygotowanego raportu jest uszkodzony"));
  return r;
}
