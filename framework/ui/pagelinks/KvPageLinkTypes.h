#pragma once
// What a page-link command does. The identifiers are the stored ones; they
// stay in their own scope, as the query's command structure names two of
// them too (plctWhere, plctParam) for the commands it reads.

#include <QtCore/QObject>

namespace KvPageLinkTypes {
Q_NAMESPACE

enum TKvPageLinkCommandType {
  plctSleep,
  plctLocate,
  plctChoose,
  plctRefreshRecordAfterClose,
  plctRefreshAllAfterClose,
  plctWhere,
  plctParam
};
Q_ENUM_NS(TKvPageLinkCommandType)

}  // namespace KvPageLinkTypes
