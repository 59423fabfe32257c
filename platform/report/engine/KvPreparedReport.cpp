/*
 * Renders a prepared report as text and moves it to and from a compressed file. save streams the
 * pages field by field into one buffer, compresses it and puts a magic word and a version in
 * front; load undoes these steps in reverse. The stream holds no field names, so both must handle
 * the fields in exactly the same order. While loading, counts are measured against the bytes left,
 * and a failed check ends in corrupt(), which throws.
 */
#include "platform/report/engine/KvPreparedReport.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/report/output/KvReportFiles.h"

#include <QtCore/QDataStream>
#include <QtCore/QtEndian>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtGui/QFont>

#include <zlib.h>

#include <limits>

#include <algorithm>

// The switch has no default, so a compiler can warn when a new kind lacks a name. A number outside
// the enum falls through to the null string at the end.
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
// One decimal and a '.' whatever the locale, so dumps compare equal across machines: 12.34 gives
// "12.3".
QString mm(double v) { return QString::number(v, 'f', 1); }
// Six bytes reach the file: QByteArray(kMagic) stops before the closing zero. With another word
// here, load would refuse files already written.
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
        // Shows the lines as broken for the box, not the whole text, so a changed line break shows
        // up in the dump.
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
  // Pointers into the page itself (a copy of it would be gone after the loop).
  if (page < 0 || page >= pages.size()) return {};
  QList<const KvPrimitive*> texts;
  for (const KvPrimitive& i : pages[page].items)
    if (i.kind == KvPrimitive::Text && !i.text.isEmpty()) texts << &i;
  // Tops within 0.05 mm count as one row, where x decides: 10.00 and 10.04 share a row, 10.00 and
  // 10.06 do not. Texts equal in both keep the order of the page's items.
  std::stable_sort(texts.begin(), texts.end(), [](const KvPrimitive* a, const KvPrimitive* b) {
    if (qAbs(a->box.y() - b->box.y()) > 0.05) return a->box.y() < b->box.y();
    return a->box.x() < b->box.x();
  });
  QStringList out;
  for (const KvPrimitive* t : texts) out << t->text;
  return out;
}

namespace {

// Being noreturn, it can end a branch of a function that must return a value.
[[noreturn]] void corrupt() { throw EKvError(QStringLiteral("Plik przygotowanego raportu jest uszkodzony")); }

// Values as the pages hold them, each with a tag of its kind: nothing is
// left to the streaming of types Qt does not know.
enum ValueTag : quint8 {
  // The position is the number stored in the file, from tagUnassigned = 0 to tagBytes = 12.
  // Inserting or reordering entries would change the meaning of files already written; new ones
  // belong at the end.
  tagUnassigned, tagNull, tagBool, tagInt, tagInt64, tagDouble, tagDecimal, tagCurrency, tagDate, tagTime,
  tagDateTime, tagString, tagBytes
};

void writeValue(QDataStream& s, const QVariant& v) {
  // Tested before Null, so that an unassigned value and a Null keep separate tags and come back as
  // different values.
  if (!v.isValid()) {
    s << quint8(tagUnassigned);
    return;
  }
  if (kvIsNull(v)) {
    s << quint8(tagNull);
    return;
  }
  // KvDecimal is not a built-in Qt type and has no constant id for the switch below, so it is
  // compared here. It travels as text with a '.', which avoids rounding through a double; the tag
  // carries the currency flag.
  if (v.metaType() == QMetaType::fromType<KvDecimal>()) {
    const KvDecimal d = v.value<KvDecimal>();
    s << quint8(d.isCurrency() ? tagCurrency : tagDecimal) << d.toString(QLatin1Char('.'));
    return;
  }
  switch (v.metaType().id()) {
    case QMetaType::Bool: s << quint8(tagBool) << v.toBool(); return;
    // The narrow kinds share one 32-bit form and come back as int, not as their first type.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: s << quint8(tagInt) << qint32(v.toInt()); return;
    // A UInt can reach 4294967295, beyond qint32, so it takes the 64-bit form and comes back as
    // qlonglong.
    case QMetaType::UInt:
    case QMetaType::LongLong: s << quint8(tagInt64) << qint64(v.toLongLong()); return;
    case QMetaType::ULongLong:
      // Up to 9223372036854775807 the number fits the signed form. Anything larger leaves the
      // switch and is stored as text, so 9223372036854775808 comes back as a string.
      if (v.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
        s << quint8(tagInt64) << qint64(v.toLongLong());
        return;
      }
      break;
    case QMetaType::Double:
    case QMetaType::Float: s << quint8(tagDouble) << v.toDouble(); return;
    case QMetaType::QDate: s << quint8(tagDate) << v.toDate(); return;
    case QMetaType::QTime: s << quint8(tagTime) << v.toTime(); return;
    case QMetaType::QDateTime: s << quint8(tagDateTime) << v.toDateTime(); return;
    case QMetaType::QString: s << quint8(tagString) << v.toString(); return;
    case QMetaType::QByteArray: s << quint8(tagBytes) << v.toByteArray(); return;
    default: break;
  }
  // Anything else is kept as the text it printed as.
  s << quint8(tagString) << v.toString();
}

// Reads what writeValue wrote. Past the end of the data the tag reads as 0 or the value keeps a
// default, with the failure left in the stream's status; load tests that status straight after the
// call.
QVariant readValue(QDataStream& s) {
  quint8 tag = 0;
  s >> tag;
  switch (tag) {
    case tagUnassigned: return QVariant();
    case tagNull: return kvNull();
    case tagBool: {
      bool b = false;
      s >> b;
      return b;
    }
    case tagInt: {
      qint32 i = 0;
      s >> i;
      return int(i);
    }
    case tagInt64: {
      qint64 i = 0;
      s >> i;
      return qlonglong(i);
    }
    case tagDouble: {
      double d = 0;
      s >> d;
      return d;
    }
    case tagDecimal:
    case tagCurrency: {
      QString text;
      s >> text;
      const std::optional<KvDecimal> d = KvDecimal::fromString(text);
      if (!d) corrupt();
      try {
        // An EKvError from the currency conversion is replaced by the damaged-file error, so the
        // caller gets the same message as for text that is no number.
        return QVariant::fromValue(tag == tagCurrency ? d->toCurrency() : *d);
      } catch (const EKvError&) {
        corrupt();
      }
    }
    case tagDate: {
      QDate d;
      s >> d;
      return d;
    }
    case tagTime: {
      QTime t;
      s >> t;
      return t;
    }
    case tagDateTime: {
      QDateTime t;
      s >> t;
      return t;
    }
    case tagString: {
      QString t;
      s >> t;
      return t;
    }
    case tagBytes: {
      QByteArray b;
      s >> b;
      return b;
    }
    default: corrupt();
  }
}

// Files of the first version streamed values as Qt does; only plain kinds
// are taken from them.
QVariant readValueV1(QDataStream& s) {
  // Qt's own layout for a variant: the type id, a null flag, then the data. The flag is read only
  // to move past it.
  quint32 id = 0;
  qint8 isNull = 0;
  s >> id >> isNull;
  if (s.status() != QDataStream::Ok) corrupt();
  switch (id) {
    case QMetaType::UnknownType: return QVariant();
    case QMetaType::Nullptr: return kvNull();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
      // The variant is built with a default value of its type, and load fills that storage in
      // place. Only the ids listed above get here, so the file cannot have other types
      // constructed.
      const QMetaType type{int(id)};
      QVariant v(type);
      if (!type.load(s, v.data())) corrupt();
      return v;
    }
    default: corrupt();
  }
}

// A count read from the file, checked against what is left of it (each
// entry takes at least `least` bytes) before anything is made for it.
quint32 readCount(QDataStream& s, qint64 least) {
  quint32 n = 0;
  s >> n;
  // With 600 bytes left and entries of at least 60, a count of 10 passes and 11 is refused.
  // `least` must not be zero, and must not exceed the real minimum, or good files would fail.
  if (s.status() != QDataStream::Ok || qint64(n) > s.device()->bytesAvailable() / least) corrupt();
  return n;
}

void writeLines(QDataStream& s, const QStringList& lines) {
  s << quint32(lines.size());
  for (const QString& l : lines) s << l;
}

QStringList readLines(QDataStream& s) {
  // Each string starts with a 4-byte length, so even an empty line takes 4 bytes.
  const quint32 n = readCount(s, 4);
  QStringList lines;
  lines.reserve(qsizetype(n));
  for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
    QString l;
    s >> l;
    lines << l;
  }
  return lines;
}

// Qt reads a font's list of families by reserving room for the count it
// finds, before reading a single name, and writes a font by its first
// family: the count is checked here, in the bytes ahead, against what is
// left and for at least one. A font streams (version 6.4) as its
// family and style name, 31 bytes of sizes and flags, then the families.
void checkFontAhead(const QByteArray& raw, qint64 at) {
  const qint64 end = raw.size();
  // Reads a big-endian number, the default byte order of QDataStream, after checking that four
  // bytes remain at the position.
  auto word = [&](qint64 pos) {
    if (pos < 0 || end - pos < 4) corrupt();
    return qFromBigEndian<quint32>(raw.constData() + pos);
  };
  for (int k = 0; k < 2; ++k) {
    const quint32 bytes = word(at);
    at += 4;
    // This length marks a null string, which has no characters after it.
    if (bytes == 0xffffffffu) continue;
    // An odd length is refused by Qt without reading on: the rest would not line up.
    if (bytes > quint64(end - at) || (bytes & 1)) corrupt();
    at += bytes;
  }
  at += 31;
  // None is refused too: Qt writes a font by its first family.
  const quint32 families = word(at);
  // The count itself takes 4 bytes and each family at least 4 more: with 16 bytes left from the
  // count on, 3 families pass and 4 do not.
  if (families == 0 || qint64(families) > (end - at - 4) / 4) corrupt();
}

// The compressed body, inflated as far as it goes: the size its header
// claims is never allocated up front.
QByteArray inflateBody(const QByteArray& packed) {
  // qCompress puts a 4-byte size before the zlib stream; the + 4 below skips it.
  if (packed.size() < 4) corrupt();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) corrupt();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + 4));
  z.avail_in = uInt(packed.size() - 4);
  QByteArray out;
  char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    // avail_out is the part of the chunk left unfilled: 65036 of 65536 free means 500 new bytes.
    out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    // A stop here with output still due leaves rc at Z_OK, which the test after the loop refuses.
    if (out.size() > (qsizetype(1) << 30)) break;  // more than any report holds
    // With a full chunk, zlib may still hold output although the input is used up, so the loop
    // goes on; only a chunk with room left shows that nothing more is coming.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
  }
  // Released before the test, because corrupt() throws and would skip it.
  inflateEnd(&z);
  if (rc != Z_STREAM_END) corrupt();
  return out;
}

}  // namespace

QByteArray KvPreparedReport::save() const {
  QByteArray raw;
  {
    QDataStream s(&raw, QIODevice::WriteOnly);
    // Must match the version set in load. checkFontAhead also relies on it, since it walks the
    // bytes of a font as this version lays them out.
    s.setVersion(QDataStream::Qt_6_4);
    s << title << quint32(pages.size());
    for (const KvPreparedPage& p : pages) {
      s << p.width << p.height << quint32(p.items.size());
      for (const KvPrimitive& i : p.items) {
        // Enums and ints are cast to qint32 to fix their width in the file. A field added, dropped
        // or moved here needs the same change in load and a new FileVersion.
        s << qint32(i.kind) << i.box << qint32(i.band) << i.bandName << qint32(i.bandInstance) << qint32(i.dataRow)
          << i.objectName << i.text;
        writeLines(s, i.lines);
        writeValue(s, i.value);
        s << i.font << i.color << qint32(i.hAlign) << qint32(i.vAlign) << i.lineHeight << i.ascent
          << qint32(i.formatKind) << i.formatMask << qint32(i.frame.toInt()) << i.frameColor << i.frameWidth << i.fill
          << i.lineColor << i.lineWidth << i.picture << i.keepAspect << i.center << i.stretch;
      }
    }
    if (s.status() != QDataStream::Ok)
      throw EKvError(QStringLiteral("Nie zapisano przygotowanego raportu: błąd zapisu strumienia"));
  }
  QByteArray out(kMagic);
  QDataStream h(&out, QIODevice::Append);
  // Four big-endian bytes after the magic, so version 2 is 00 00 00 02 and the compressed body
  // starts at byte 10. The header stays uncompressed, so load can judge the version before
  // inflating.
  h << qint32(FileVersion);
  const QByteArray packed = qCompress(raw);
  if (packed.isEmpty() && !raw.isEmpty())
    throw EKvError(QStringLiteral("Nie zapisano przygotowanego raportu: nie można skompresować danych"));
  return out + packed;
}

void KvPreparedReport::saveToFile(const QString& fileName) const {
  // Built in full before the file is touched, so an error in save leaves an existing file as it
  // was.
  const QByteArray bytes = save();
  // The lambda writes to the temporary name it is given and reports trouble by throwing. A short
  // write counts as failure, and flush brings out errors that buffering would hide until closing.
  kvWriteFileSafely(fileName, [&](const QString& temp) {
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
      throw EKvError(f.errorString());
  });
}

KvPreparedReport KvPreparedReport::loadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EKvError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(fileName, f.errorString()));
  return load(f.readAll());
}

KvPreparedReport KvPreparedReport::load(const QByteArray& bytes) {
  const QByteArray magic(kMagic);
  // The magic and the version together need 10 bytes; anything shorter cannot be read further.
  if (!bytes.startsWith(magic) || bytes.size() < magic.size() + 4)
    throw EKvError(QStringLiteral("To nie jest plik przygotowanego raportu"));
  qint32 version = 0;
  {
    QDataStream h(bytes.mid(magic.size(), 4));
    h >> version;
  }
  // Versions 1 and 2 go on; 0 and 3 are refused with a message that names both numbers.
  if (version > FileVersion || version < 1)
    throw EKvError(QStringLiteral("Plik przygotowanego raportu ma wersję %1, a ten program czyta pliki do wersji %2")
                       .arg(version)
                       .arg(FileVersion));
  const QByteArray raw = inflateBody(bytes.mid(magic.size() + 4));
  QDataStream s(raw);
  s.setVersion(QDataStream::Qt_6_4);
  KvPreparedReport r;
  s >> r.title;
  // A page takes at least 20 bytes, a primitive far more than 60.
  const quint32 n = readCount(s, 20);
  for (quint32 p = 0; p < n && s.status() == QDataStream::Ok; ++p) {
    KvPreparedPage page;
    s >> page.width >> page.height;
    // Width and height take 8 bytes each and this count 4, which gives the 20 bytes asked of a
    // page above.
    const quint32 count = readCount(s, 60);
    for (quint32 k = 0; k < count && s.status() == QDataStream::Ok; ++k) {
      KvPrimitive i;
      qint32 kind, band, inst, row, ha, va, fk, frame;
      s >> kind >> i.box >> band >> i.bandName >> inst >> row >> i.objectName >> i.text;
      i.lines = readLines(s);
      // The two versions differ only in how this value is stored; the other fields are read alike.
      i.value = version == 1 ? readValueV1(s) : readValue(s);
      // Needed before looking ahead: after a short read the position no longer marks the start of
      // a font.
      if (s.status() != QDataStream::Ok) corrupt();
      // The stream runs over raw from its first byte, so the device position is also an offset
      // into raw. The check reads there without moving the stream.
      checkFontAhead(raw, s.device()->pos());
      s >> i.font >> i.color >> ha >> va >> i.lineHeight >> i.ascent >> fk >> i.formatMask >> frame >> i.frameColor >>
          i.frameWidth >> i.fill >> i.lineColor >> i.lineWidth >> i.picture >> i.keepAspect >> i.center >> i.stretch;
      using namespace KvReportEnums;
      // Tested before the casts below, so no number outside an enum gets into the report. The
      // limits name the first and last entry of each enum and must follow if one is added at
      // either end. For the frame, a bit other than the four sides is refused.
      if (kind < KvPrimitive::Text || kind > KvPrimitive::Picture || band < int(KvBandKind::ReportTitle) ||
          band > int(KvBandKind::Summary) || ha < haLeft || ha > haBlock || va < vaTop || va > vaCenter ||
          fk < fkText || fk > fkBoolean || (frame & ~(ftLeft | ftRight | ftTop | ftBottom)) != 0)
        corrupt();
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
  // A failed read ends the loops early and may leave a half-filled page in r; throwing here keeps
  // it from the caller.
  if (s.status() != QDataStream::Ok) corrupt();
  return r;
}
