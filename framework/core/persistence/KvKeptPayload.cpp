/*
 * Remembers the last loaded payload as raw bytes and inflates it only when the document is asked
 * for, so the stored copy is not re-encoded.
 */
#include "framework/core/persistence/KvKeptPayload.h"

#include "framework/core/persistence/KvBlob.h"
#include "platform/base/KvVariant.h"

void KvKeptPayload::Keep(const QVariant& field) {
  if (kvIsEmptyOrNull(field)) return;
  payload_ = field.toByteArray();
  if (payload_.isNull()) payload_ = QByteArray("");  // an empty column is still a payload
}

QByteArray KvKeptPayload::Document() const { return KvDecompressStream(payload_); }
