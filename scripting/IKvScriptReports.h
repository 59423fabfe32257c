#pragma once
// What DesignReport and PreviewReport of scripts need of the report layer,
// which installs its implementation at start-up. The template travels as the
// bytes of the script's stream.

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <memory>

class QObject;

class IKvScriptReports {
 public:
  virtual ~IKvScriptReports() = default;
  // The designer (modal) on the template; returns the template as saved.
  virtual QByteArray design(const QByteArray& report, const QList<QObject*>& dataSets) = 0;
  // The prepared report in the preview (modal).
  virtual void preview(const QByteArray& report, const QList<QObject*>& dataSets) = 0;

  // The installed one, or nullptr (the functions then raise "Nieobsługiwana funkcja").
  static IKvScriptReports* instance();
  // Returns the previous one.
  static std::unique_ptr<IKvScriptReports> install(std::unique_ptr<IKvScriptReports> reports);
};

// The bytes of a script's stream object and writing them back: the classes
// that carry streams (the standard library's TMemoryStream, the report
// layer's) register an accessor here.
class KvScriptStreams {
 public:
  struct Access {
    std::function<bool(QObject*, QByteArray*)> read;        // false: not a stream of this kind
    std::function<bool(QObject*, const QByteArray&)> write;  // position rewound afterwards
  };
  static void add(Access access);
  // EKvException for an object no accessor knows.
  static QByteArray read(QObject* stream);
  static void write(QObject* stream, const QByteArray& bytes);
};
