#pragma once
// Null and Unassigned for parameter and result values.
// LOCAL HELPER: swap for platform/base/KvVariant.h once it is on main.
// Unassigned is an invalid QVariant; Null is a QVariant holding nullptr.

#include <QtCore/QVariant>

namespace kvdb {

inline QVariant nullValue() { return QVariant::fromValue(nullptr); }
inline bool isUnassigned(const QVariant& v) { return !v.isValid(); }
// True for Null and for Unassigned: both go to the server as SQL NULL.
inline bool isNullOrUnassigned(const QVariant& v) {
  return !v.isValid() || v.metaType().id() == QMetaType::Nullptr;
}
inline bool isNull(const QVariant& v) { return v.isValid() && v.metaType().id() == QMetaType::Nullptr; }

}  // namespace kvdb
