// Report templates as they come from the database, a file or a stream: read
// by the template reader the reports use (the check of the document, then
// the objects), and the template read written back. A bad template gives
// EKvError (or one of its kinds); anything else escaping is a fault, as is a
// crash or a sanitizer report.

#include "KvFuzz.h"

#include "platform/base/KvError.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "reports/template/KvReportTemplateBytes.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    const std::unique_ptr<TKvReportTemplate> t = KvLoadReportTemplate(bytes);
    (void)KvSaveReportTemplate(*t);
  } catch (const EKvError &) {
  }
  return 0;
}
