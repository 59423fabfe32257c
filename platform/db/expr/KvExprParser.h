#pragma once
// Turns an expression text into the compiled tree (internal to the engine).

#include "platform/db/expr/KvExprNodes.h"

struct KvExprOptions;
class KvExprFieldResolver;

struct KvExprParseResult {
  KvExprNodePtr root;
  bool hasAggregate = false;
};

KvExprParseResult kvExprParse(const QString &text, const KvExprFieldResolver *resolver,
                              const KvExprOptions &options);
