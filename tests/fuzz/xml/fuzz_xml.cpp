// Definition documents as they come from the database: parsed and read into
// a dataset definition (with its fields, statements, parameters and option
// objects), as loading a stored definition does. A bad document gives
// EKvError (or one of its kinds); anything else escaping is a fault, as is a
// crash or a sanitizer report. A question the read asks is answered by the
// headless UI service.

#include "KvFuzz.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView xml(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    (void)KvXmlParse(xml);
  } catch (const EKvError &) {
    return 0;
  }
  TKvDatasets *datasets = SchemaInstance()->Datasets();
  TKvDataSet *d = datasets->Add();
  SchemaInstance()->StartLoading();
  try {
    TKvXMLStreamer streamer;
    streamer.FromXml(d, xml);
    (void)streamer.ToXml(d);
  } catch (const EKvError &) {
  }
  SchemaInstance()->EndLoading();
  datasets->Clear();
  return 0;
}
