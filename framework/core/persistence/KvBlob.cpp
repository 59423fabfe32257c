/*
 * Turns definition objects into XML payloads for the database and reads them back. Writing runs
 * from the streamer through optional compression into a parameter; loading inflates the field and
 * feeds the XML to an existing object. The two directions use different ignore lists, so some
 * properties that may be written are passed over on reading. Failures of zlib surface as
 * exceptions with a message.
 */
#include "framework/core/persistence/KvBlob.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/xml/KvXmlWriter.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvParam.h"

#include <zlib.h>

namespace {
constexpr int kStep = 4096;
constexpr unsigned kXmlOid = 142;

QByteArray documentOf(const QObject* object, KvXmlChars chars = KvXmlChars::Exact) {
  TKvXMLStreamer streamer(nullptr, KvBlobWriteIgnore());
  return streamer.ToXml(object, chars);
}

[[noreturn]] void inflateFailed(const QString& why) {
  RaiseKvError(QStringLiteral("Błąd dekompresji definicji: %s"), {why});
}
}  // namespace

const QStringList& KvBlobWriteIgnore() {
  static const QStringList names{QStringLiteral("owner"), QStringLiteral("count"), QStringLiteral("datasets"),
                                 QStringLiteral("avariables"), QStringLiteral("variables")};
  return names;
}

const QStringList& KvBlobReadIgnore() {
  static const QStringList names{QStringLiteral("owner"),       QStringLiteral("count"),
                                 QStringLiteral("datasets"),    QStringLiteral("datadictionary"),
                                 QStringLiteral("avariables"),  QStringLiteral("variables"),
                                 QStringLiteral("imagelist"),   QStringLiteral("listsource")};
  return names;
}

const QStringList& KvFileIgnore() {
  static const QStringList names{QStringLiteral("owner"), QStringLiteral("count")};
  return names;
}

QByteArray KvCompressStream(QByteArrayView data) {
  // compressBound gives the largest size the result can need, so one compress2 call is enough. On
  // entry size is the buffer's capacity, on return the bytes used, hence the truncate below.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 1);
  if (rc != Z_OK) RaiseKvError(QStringLiteral("Błąd kompresji definicji (zlib %d)"), {rc});
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

QByteArray KvDecompressStream(QByteArrayView data) {
  // Zero-initialising matters: null allocator fields make zlib use its default allocation, and
  // inflateInit reads them.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) inflateFailed(QStringLiteral("nie można zainicjować zlib"));
  zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  QByteArray out;
  char buffer[kStep];
  int rc = Z_OK;
  // Each pass appends what inflate produced. For 10000 bytes of output from a complete stream the
  // passes give 4096, 4096 and 1808, the last with avail_out at 2288. Bytes after the stream's end
  // are ignored.
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = kStep;
    rc = inflate(&zs, Z_NO_FLUSH);
    const QString message = zs.msg ? QString::fromLatin1(zs.msg) : QString();
    if (rc == Z_STREAM_END || rc == Z_OK) {
      out.append(buffer, kStep - static_cast<int>(zs.avail_out));
      continue;
    }
    // The inflate state is freed first because inflateFailed throws and would leak it.
    inflateEnd(&zs);
    // Z_BUF_ERROR means no progress was possible. The output buffer is fresh on each pass, so the
    // input has run out before the end of the stream; empty input lands here too.
    if (rc == Z_BUF_ERROR) inflateFailed(QStringLiteral("strumień zlib jest niekompletny"));
    inflateFailed(message.isEmpty() ? QStringLiteral("uszkodzony strumień zlib (%1)").arg(rc) : message);
  }
  inflateEnd(&zs);
  return out;
}

QByteArray KvObjectPayload(const QObject* object, bool compress) {
  const QByteArray xml = documentOf(object);
  return compress ? KvCompressStream(xml) : xml;
}

void ObjectToParam(KvParam& param, const QObject* object, bool compress, int mode) {
  // Handled apart from the switch because it needs its own document with the XML 1.0 character
  // rule, while the other modes share the exact payload built below.
  if (mode == kpmXml) {
    // The server's xml type takes XML 1.0 only: this copy cannot carry the
    // control characters the payload keeps (they become U+FFFD here).
    const QByteArray xml = documentOf(object, KvXmlChars::Xml10);
    param.setServerType(kXmlOid);
    param.setValue(QString::fromUtf8(compress ? KvCompressStream(xml) : xml));
    return;
  }
  const QByteArray payload = KvObjectPayload(object, compress);
  switch (mode) {
    case kpmBlob:
      param.setAsBlob(payload);
      return;
    default:
      throw EKvError(QStringLiteral("Niezaimplementowane"));
  }
}

void LoadObjectFromBlobField(const QVariant& field, QObject* object) {
  // A missing value has to be filtered out here, since decompressing empty input raises.
  if (kvIsEmptyOrNull(field)) return;
  // Inflated completely before the streamer touches the object, so a damaged stream throws while
  // the object is still unchanged.
  const QByteArray xml = KvDecompressStream(field.toByteArray());
  TKvXMLStreamer streamer(nullptr, KvBlobReadIgnore());
  streamer.FromXml(object, xml);
}
