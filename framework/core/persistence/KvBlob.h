#pragma once
// Definition payloads: an object's XML document (the streamer's format) as one
// zlib stream compressed at level 1 (header 0x78 0x01), no length prefix and
// no other framing; the column holds the compressed bytes unchanged.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QObject;
class KvParam;

// Properties never written into a database payload, and never read from one.
const QStringList& KvBlobWriteIgnore();
const QStringList& KvBlobReadIgnore();
// Properties ignored by definition files ("owner", "count").
const QStringList& KvFileIgnore();

// zlib, level 1, the whole input as one stream.
QByteArray KvCompressStream(QByteArrayView data);
// Inflates one zlib stream in 4 KiB steps until it ends. A stream that is not
// zlib, is damaged or ends early raises EKvException.
QByteArray KvDecompressStream(QByteArrayView data);

// Payload modes of ObjectToParam.
enum KvPayloadMode {
  kpmBlob = 0,  // the bytes as a binary value
  kpmXml = 1,   // the document as XML-typed text (decoded from UTF-8); XML 1.0, so
                //   characters it forbids are U+FFFD in this copy only
  kpmOther = 2  // not implemented ("Niezaimplementowane")
};

// Writes the object's document (database ignore list) into the parameter:
// compressed when `compress`, then as the mode says. Mode 2 raises after the
// document was built and leaves the parameter as it was.
void ObjectToParam(KvParam& param, const QObject* object, bool compress, int mode);
// The payload bytes ObjectToParam(compress, mode 0) would set.
QByteArray KvObjectPayload(const QObject* object, bool compress = true);

// Reads a payload field (bytes) into the existing object with the read ignore
// list; a Null or unassigned field leaves the object untouched.
void LoadObjectFromBlobField(const QVariant& field, QObject* object);
