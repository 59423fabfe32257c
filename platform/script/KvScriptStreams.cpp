/*
 * Implements script streams over Qt devices, plus an index-checked object list. The shared stream
 * operations work through device(), so memory and file streams differ mainly in how they open,
 * resize and load. Failures are raised as script errors whose class name is passed as a string.
 * The list holds QPointer entries, so an object destroyed elsewhere reads as null while its slot
 * stays, and m_owns decides whether dropped objects are freed.
 */
#include "platform/script/KvScriptStreams.h"

#include "platform/script/KvScriptCore.h"

namespace {

[[noreturn]] void streamError(const QString& message, const char* cls = "EStreamError") {
  KvRt::error(message, QLatin1String(cls));
}

}  // namespace

void KvScriptStream::setPosition(qint64 pos) {
  if (pos < 0) streamError(QStringLiteral("Nieprawidłowa pozycja w strumieniu: %1").arg(pos));
  if (!device().seek(pos)) streamError(QStringLiteral("Nie można ustawić pozycji %1 w strumieniu").arg(pos));
}

// An origin other than FromCurrent or FromEnd counts from the start. With size 10, offset -4 from
// the end gives 6; a target below zero is rejected by setPosition.
qint64 KvScriptStream::seek(qint64 offset, int origin) {
  qint64 base = origin == FromCurrent ? position() : origin == FromEnd ? size() : 0;
  qint64 target = 0;
  if (__builtin_add_overflow(base, offset, &target)) streamError(QStringLiteral("Nieprawidłowa pozycja w strumieniu"));
  setPosition(target);
  return target;
}

QByteArray KvScriptStream::read(qint64 count) {
  if (count <= 0) return {};
  // Clamps the request to what is left: size 10, position 7 and count 8 read 3 bytes. The inner
  // max gives 0 when the position lies past the end.
  return device().read(std::min(count, std::max<qint64>(0, size() - position())));
}

qint64 KvScriptStream::write(const QByteArray& bytes) {
  qint64 n = device().write(bytes);
  if (n < 0) streamError(QStringLiteral("Błąd zapisu do strumienia: %1").arg(device().errorString()), "EWriteError");
  return n;
}

qint64 KvScriptStream::copyFrom(KvScriptStream& source, qint64 count) {
  // Zero means the whole source from its beginning; a positive count copies from the source's
  // current position.
  if (count == 0) {
    source.setPosition(0);
    count = source.size();
  }
  // Checked before reading, so a source that is too short raises an error with nothing yet
  // written.
  if (count < 0 || count > source.size() - source.position())
    streamError(QStringLiteral("Błąd odczytu strumienia"), "EReadError");
  QByteArray bytes = source.read(count);
  return write(bytes);
}

QByteArray KvScriptStream::all() const {
  // Reading everything moves the device position, so it is saved here and put back afterwards.
  const qint64 pos = device().pos();
  device().seek(0);
  QByteArray bytes = device().readAll();
  device().seek(pos);
  return bytes;
}

KvScriptMemoryStream::KvScriptMemoryStream() {
  m_buffer.setBuffer(&m_bytes);
  m_buffer.open(QIODevice::ReadWrite);
}

void KvScriptMemoryStream::setSize(qint64 size) {
  if (size < 0 || size > (qint64(1) << 30)) streamError(QStringLiteral("Nieprawidłowy rozmiar strumienia: %1").arg(size));
  const qint64 pos = std::min(position(), size);
  // QBuffer must be closed while its byte array is changed from outside. Reopening starts at 0,
  // hence the saved position, cut to the new size: position 8 becomes 5 when shrinking to 5.
  m_buffer.close();
  m_bytes.resize(qsizetype(size), '\0');
  m_buffer.open(QIODevice::ReadWrite);
  m_buffer.seek(pos);
}

// Replaces the whole content and leaves the position at 0.
void KvScriptMemoryStream::setBytes(const QByteArray& bytes) {
  m_buffer.close();
  m_bytes = bytes;
  m_buffer.open(QIODevice::ReadWrite);
}

void KvScriptMemoryStream::loadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    streamError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(fileName, f.errorString()), "EFOpenError");
  setBytes(f.readAll());
}

void KvScriptMemoryStream::saveToFile(const QString& fileName) const {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(m_bytes) != m_bytes.size())
    streamError(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(fileName, f.errorString()), "EFCreateError");
}

KvScriptFileStream::KvScriptFileStream(const QString& fileName, int mode) : m_file(fileName) {
  QIODevice::OpenMode open;
  const int access = mode & 0x3;
  // Creation is tested first and overrides the access bits. ExistingOnly makes the writing modes
  // fail on a missing file instead of creating it.
  if ((mode & 0xFF00) == fmCreate) open = QIODevice::ReadWrite | QIODevice::Truncate;
  else if (access == fmOpenWrite) open = QIODevice::WriteOnly | QIODevice::ExistingOnly;
  else if (access == fmOpenReadWrite) open = QIODevice::ReadWrite | QIODevice::ExistingOnly;
  else open = QIODevice::ReadOnly;
  if (!m_file.open(open)) {
    const bool create = (mode & 0xFF00) == fmCreate;
    streamError(QStringLiteral("Nie można %1 pliku %2: %3")
                    .arg(create ? QStringLiteral("utworzyć") : QStringLiteral("otworzyć"), fileName, m_file.errorString()),
                create ? "EFCreateError" : "EFOpenError");
  }
}

void KvScriptFileStream::setSize(qint64 size) {
  if (size < 0 || !m_file.resize(size)) streamError(QStringLiteral("Nie można zmienić rozmiaru pliku %1").arg(fileName()));
}

KvScriptObjectList::~KvScriptObjectList() {
  if (m_owns)
    for (auto& p : m_items) KvRt::freeObject(p.data());
}

void KvScriptObjectList::check(int index) const {
  if (index < 0 || index >= count())
    KvRt::error(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index), QStringLiteral("EListError"));
}

int KvScriptObjectList::add(QObject* o) {
  m_items.emplace_back(o);
  return count() - 1;
}

void KvScriptObjectList::insert(int index, QObject* o) {
  // An index equal to count() appends, so three items accept 0 to 3.
  if (index != count()) check(index);
  m_items.insert(m_items.begin() + index, QPointer<QObject>(o));
}

QObject* KvScriptObjectList::at(int index) const {
  check(index);
  return m_items[size_t(index)].data();
}

void KvScriptObjectList::set(int index, QObject* o) {
  check(index);
  QPointer<QObject> old = m_items[size_t(index)];
  m_items[size_t(index)] = o;
  // Storing the same object again must not free it, as the slot still refers to it.
  if (m_owns && old != o) KvRt::freeObject(old.data());
}

// Searching for null finds the first slot whose object is null or already destroyed.
int KvScriptObjectList::indexOf(const QObject* o) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].data() == o) return int(i);
  return -1;
}

void KvScriptObjectList::remove(int index) {
  QObject* o = extract(index);
  if (m_owns) KvRt::freeObject(o);
}

// Removes the slot without freeing, even in an owning list; the caller takes over the object.
QObject* KvScriptObjectList::extract(int index) {
  check(index);
  QObject* o = m_items[size_t(index)].data();
  m_items.erase(m_items.begin() + index);
  return o;
}

void KvScriptObjectList::clear() {
  std::vector<QPointer<QObject>> items;
  // The list is emptied before any object is freed, so code run by that freeing sees an empty
  // list, not a half-cleared one.
  items.swap(m_items);
  if (m_owns)
    for (auto& p : items) KvRt::freeObject(p.data());
}
