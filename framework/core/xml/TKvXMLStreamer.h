#pragma once
// The one serializer of definition objects: an object's published properties
// to an XML document whose element "Root" stands for the object, and such a
// document read back into an existing object. Needs no per-class code: the
// metadata layer gives names, kinds, declared defaults and stored tests.
//
// Objects are read and written on the calling (GUI) thread. With the wait
// window, parsing runs on a worker while the user interface keeps breathing.

#include "platform/base/meta/KvMeta.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <exception>
#include <functional>

class QIODevice;
class KvXmlWriter;
enum class KvXmlChars;
struct KvXmlElement;
struct KvPropInfo;

enum class KvStreamMode {
  Blocking,   // the caller waits, no wait window
  WaitWindow  // the wait window shows while the operation runs
};

class TKvXMLStreamer : public QObject {
  Q_OBJECT
  KV_PROP(QStringList, IgnoreProperties, "TStrings", "")

 public:
  explicit TKvXMLStreamer(QObject* owner = nullptr);
  TKvXMLStreamer(QObject* owner, const QStringList& ignoreProperties);
  ~TKvXMLStreamer() override;

  // Names of properties neither written nor read, compared without regard
  // to case. Setting copies the list.
  QStringList IgnoreProperties() const { return ignore_; }
  void SetIgnoreProperties(const QStringList& names);

  // Writes the document of the object at the stream's current position.
  void Serialize(const QObject* object, QIODevice* stream, KvStreamMode mode = KvStreamMode::Blocking);
  // Reads a document from the stream into the existing object.
  void Deserialize(QObject* object, QIODevice* stream, KvStreamMode mode = KvStreamMode::Blocking);

  QByteArray ToXml(const QObject* object);
  // The document with the given character rule (KvXmlWriter).
  QByteArray ToXml(const QObject* object, KvXmlChars chars);
  void FromXml(QObject* object, QByteArrayView xml);

  // The two recursive steps, for callers that embed objects in documents of
  // their own.
  void WriteObject(const QObject* object, KvXmlWriter& writer);
  void ReadObject(QObject* object, const KvXmlElement& element);

  static const QString& ContinueQuestion();

 private:
  bool ignored(const QByteArray& name) const;
  void writeProperty(const QObject* object, const KvPropInfo& p, KvXmlWriter& w);
  void writeClassProperty(const QObject* object, const KvPropInfo& p, KvXmlWriter& w);
  void readProperty(QObject* object, const KvPropInfo& p, const KvXmlElement& e);
  void readClassProperty(QObject* object, const KvPropInfo& p, const KvXmlElement& e);
  // Runs step; an EKvError it raises is offered through the continue
  // question (asked outside the handler): Yes goes on, No raises it again
  // and ends the whole read without further questions.
  void offering(const std::function<void()>& step);

  QStringList ignore_;
  QSet<QString> ignoreFolded_;
  bool aborted_ = false;
};
