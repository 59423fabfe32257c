#pragma once
// The stream and object-list classes of the standard library as scripts
// create them: TMemoryStream (bytes in memory), TFileStream (one file) and
// TObjectList (objects, optionally owned by the list).

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class KvScriptStream : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 Position READ position WRITE setPosition)
  Q_PROPERTY(qint64 Size READ size WRITE setSize)
 public:
  // TSeekOrigin: soFromBeginning, soFromCurrent, soFromEnd.
  enum Origin { FromBeginning = 0, FromCurrent = 1, FromEnd = 2 };

  qint64 position() const { return device().pos(); }
  void setPosition(qint64 pos);
  qint64 size() const { return device().size(); }
  virtual void setSize(qint64 size) = 0;
  qint64 seek(qint64 offset, int origin);
  // Up to `count` bytes from the position on (fewer at the end).
  QByteArray read(qint64 count);
  qint64 write(const QByteArray& bytes);
  // Copies `count` bytes of `source` from its position (all of it from the
  // start when count is 0); returns the number copied.
  qint64 copyFrom(KvScriptStream& source, qint64 count);
  QByteArray all() const;

 protected:
  virtual QIODevice& device() const = 0;
};

class KvScriptMemoryStream : public KvScriptStream {
  Q_OBJECT
 public:
  KvScriptMemoryStream();
  void setSize(qint64 size) override;
  void clear() { setSize(0); }
  void loadFromFile(const QString& fileName);
  void saveToFile(const QString& fileName) const;
  void setBytes(const QByteArray& bytes);

 protected:
  QIODevice& device() const override { return m_buffer; }

 private:
  QByteArray m_bytes;
  mutable QBuffer m_buffer;
};

class KvScriptFileStream : public KvScriptStream {
  Q_OBJECT
 public:
  // fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite (share flags ignored).
  enum { fmCreate = 0xFF00, fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };
  // Opens the file; EFOpenError/EFCreateError (as KvScriptError) when it cannot.
  KvScriptFileStream(const QString& fileName, int mode);
  void setSize(qint64 size) override;
  QString fileName() const { return m_file.fileName(); }

 protected:
  QIODevice& device() const override { return m_file; }

 private:
  mutable QFile m_file;
};

class KvScriptObjectList : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ count)
  Q_PROPERTY(bool OwnsObjects READ ownsObjects WRITE setOwnsObjects)
 public:
  explicit KvScriptObjectList(bool owns) : m_owns(owns) {}
  ~KvScriptObjectList() override;
  int count() const { return int(m_items.size()); }
  bool ownsObjects() const { return m_owns; }
  void setOwnsObjects(bool owns) { m_owns = owns; }
  void check(int index) const;
  int add(QObject* o);
  void insert(int index, QObject* o);
  QObject* at(int index) const;
  void set(int index, QObject* o);
  int indexOf(const QObject* o) const;
  // Removes the entry; the list frees the object when it owns it.
  void remove(int index);
  // Removes the entry without freeing the object.
  QObject* extract(int index);
  void clear();

 private:
  std::vector<QPointer<QObject>> m_items;
  bool m_owns = true;
};
