#include "MetaSample.h"

#include <QtCore/QMetaProperty>

bool TMetaSample::IsStored(const QMetaProperty& p) const {
  if (qstrcmp(p.name(), "Width") == 0) return storeWidth;
  return true;
}

#include "platform/base/meta/KvMetaInfo.h"

namespace {
// A two-entry colour table is enough for the tests of identifier mapping.
const bool colorsRegistered = [] {
  KvMetaInfo::RegisterIdentMap(QStringLiteral("TColor"),
                               KvIdentMap{[](qint64 v) -> std::optional<QString> {
                                            if (v == 0x0000FF) return QStringLiteral("clRed");
                                            if (v == -16777211) return QStringLiteral("clWindow");
                                            return std::nullopt;
                                          },
                                          [](const QString& s) -> std::optional<qint64> {
                                            if (s == QLatin1String("clRed")) return 0x0000FF;
                                            if (s == QLatin1String("clWindow")) return -16777211;
                                            return std::nullopt;
                                          }});
  return true;
}();
}  // namespace
