/*
 * Holds the installed report functions, and reads or writes script stream objects by asking a list
 * of accessors in turn. The first accessor that answers true ends the search; the one for QBuffer
 * is there from the start and is asked before those that add() appends. A null or unrecognised
 * object ends in an exception.
 */
#include "scripting/IKvScriptReports.h"

#include "framework/core/KvExceptions.h"

#include <QtCore/QBuffer>
#include <QtCore/QObject>

#include <vector>

namespace {
std::unique_ptr<IKvScriptReports>& slot() {
  static std::unique_ptr<IKvScriptReports> r;
  return r;
}
std::vector<KvScriptStreams::Access>& accessors() {
  static std::vector<KvScriptStreams::Access> list{
      // A QBuffer serves as a memory stream until the stream classes arrive.
      {[](QObject* o, QByteArray* out) {
         auto* b = qobject_cast<QBuffer*>(o);
         if (!b) return false;
         *out = b->data();
         return true;
       },
       [](QObject* o, const QByteArray& bytes) {
         auto* b = qobject_cast<QBuffer*>(o);
         if (!b) return false;
         const bool open = b->isOpen();
         // QBuffer::setData does nothing on an open buffer, so it is closed for the change;
         // opening it again puts the position at 0.
         if (open) b->close();
         b->setData(bytes);
         if (open) b->open(QIODevice::ReadWrite);
         return true;
       }}};
  return list;
}
[[noreturn]] void notAStream(QObject* o) {
  RaiseKvError(QStringLiteral("Obiekt [%s] nie jest strumieniem"),
               {o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("nil")});
}
}  // namespace

IKvScriptReports* IKvScriptReports::instance() { return slot().get(); }

std::unique_ptr<IKvScriptReports> IKvScriptReports::install(std::unique_ptr<IKvScriptReports> reports) {
  std::swap(slot(), reports);
  return reports;
}

void KvScriptStreams::add(Access access) { accessors().push_back(std::move(access)); }

QByteArray KvScriptStreams::read(QObject* stream) {
  QByteArray bytes;
  if (stream)
    for (const Access& a : accessors())
      if (a.read(stream, &bytes)) return bytes;
  // Does not return, so no path leaves the function without bytes.
  notAStream(stream);
}

void KvScriptStreams::write(QObject* stream, const QByteArray& bytes) {
  if (stream)
    for (const Access& a : accessors())
      if (a.write(stream, bytes)) return;
  notAStream(stream);
}
