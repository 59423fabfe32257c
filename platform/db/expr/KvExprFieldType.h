#pragma once
// The engine's value type for a field's data type, for field resolvers.

#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/expr/KvExprType.h"

// Currency and BCD fields are exact decimals; types the engine cannot
// compare (blobs, bytes, objects) give Unknown.
KvExprType kvExprTypeOfField(TFieldType type);
