#pragma once
// Errors of the metadata layer and the class registry.

#include "platform/base/KvError.h"

// A stored class name that is not in the class registry.
class EKvClassNotFound : public EKvError {
 public:
  using EKvError::EKvError;
};
