#pragma once
// EKvLoginFailed: a connection whose user cannot be found. The framework's
// exception header declares it beside EKvException; until that header is part
// of the build the session declares it here on the platform's root.

#if __has_include("framework/core/KvExceptions.h")
#include "framework/core/KvExceptions.h"
#else
#include "platform/base/KvError.h"

class EKvLoginFailed : public EKvError {
 public:
  using EKvError::EKvError;
};
#endif
