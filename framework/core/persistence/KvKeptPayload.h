#pragma once
// Stands in for a part of the whole-schema row whose module is not installed
// (the menu tree, the global script, the report list). It has nothing of its
// own to store, so it keeps the payload it was loaded with and hands the very
// same bytes back when the schema is saved: saving never replaces a client's
// menu or global script with an empty one.

#include <QtCore/QByteArray>
#include <QtCore/QObject>

class KvKeptPayload : public QObject {
  Q_OBJECT
 public:
  explicit KvKeptPayload(QObject* parent = nullptr) : QObject(parent) {}

  // A loaded payload field: bytes are kept as they are; Null keeps what was
  // there (as a real part keeps its content).
  void Keep(const QVariant& field);
  // Forgets the kept payload (a new client's start).
  void Clear() { payload_ = QByteArray(); }
  bool HasPayload() const { return !payload_.isNull(); }
  // The compressed payload exactly as loaded.
  const QByteArray& Payload() const { return payload_; }
  // The loaded document (inflated), for the export files.
  QByteArray Document() const;

 private:
  QByteArray payload_;
};
