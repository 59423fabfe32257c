#pragma once
// DesignReport and PreviewReport of scripts: a template the script keeps in
// a stream, with the script's own data sets (TfrxDBDataset). No definition,
// no access rule; the preview is modal. An unreadable template raises before
// the script's stream is touched; an empty stream designs a new template.
// Streams of the standard library (TMemoryStream, TFileStream) are read and
// written for them.

#include "scripting/IKvScriptReports.h"

class KvReportStreamRoutines : public IKvScriptReports {
 public:
  QByteArray design(const QByteArray& report, const QList<QObject*>& dataSets) override;
  void preview(const QByteArray& report, const QList<QObject*>& dataSets) override;

  // Installs the routines and the accessors of the standard library's streams.
  static void install();
};
