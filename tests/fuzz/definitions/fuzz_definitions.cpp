// Stored definitions of the classes the program reads from the database or a
// file: data sources, lookups, dictionary fields, variables, the data
// dictionary, the styles, the global script, the report list and a report.
// The first byte chooses the class, the rest is the document; it is read as
// a stored payload is read (with the stored form's ignored properties,
// inside the loading bracket) into a fresh object where the program makes
// one, and written back.
// A bad document gives EKvError (or one of its kinds); anything else
// escaping is a fault, as is a crash or a sanitizer report. A question the
// read asks is answered by the headless UI service.

#include "KvFuzz.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"
#include "reports/definitions/TKvReportManager.h"
#include "reports/definitions/TKvReports.h"
#include "scripting/TKvGlobalScript.h"

#include <QtGui/QGuiApplication>

#include <functional>
#include <vector>

namespace {

void read(QObject* object, QByteArrayView xml) {
  TKvXMLStreamer streamer(nullptr, KvBlobReadIgnore());
  streamer.FromXml(object, xml);
  (void)TKvXMLStreamer().ToXml(object);
}

// Reads into an item added to a list (as loading a definition by name
// does), then empties the list.
template <class List>
void readItem(List* list, QByteArrayView xml) {
  struct Clear {
    List* list;
    ~Clear() { list->Clear(); }
  } clear{list};
  read(list->Add(), xml);
}

const std::vector<std::function<void(QByteArrayView)>>& kinds() {
  static const std::vector<std::function<void(QByteArrayView)>> all = {
      [](QByteArrayView x) { readItem(SchemaInstance()->Datasets(), x); },
      [](QByteArrayView x) { readItem(SchemaInstance()->Lookups(), x); },
      [](QByteArrayView x) {
        TKvDataDictionary dd;
        readItem(dd.Fields(), x);
      },
      [](QByteArrayView x) { readItem(SchemaInstance()->Variables(), x); },
      [](QByteArrayView x) {
        TKvDataDictionary dd;
        read(&dd, x);
      },
      [](QByteArrayView x) {
        struct Clear {
          ~Clear() { StyleManager()->Styles()->Clear(); }
        } clear;
        read(StyleManager(), x);
      },
      [](QByteArrayView x) {
        TKvGlobalScript script;
        read(&script, x);
      },
      [](QByteArrayView x) {
        struct Clear {
          ~Clear() { ReportManager()->Reports()->Clear(); }
        } clear;
        read(ReportManager(), x);
      },
      [](QByteArrayView x) { readItem(ReportManager()->Reports(), x); },
  };
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication<QGuiApplication>();
  KvRegisterReportClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const auto& all = kinds();
  const auto& readKind = all[data[0] % all.size()];
  const QByteArrayView xml(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
  try {
    (void)KvXmlParse(xml);
  } catch (const EKvError &) {
    return 0;
  }
  KvSchemaLoading loading;
  try {
    readKind(xml);
  } catch (const EKvError &) {
  }
  return 0;
}
