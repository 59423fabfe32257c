#pragma once
// The text of a caught error as the user sees it: our own errors' Polish
// message, any other exception's what() read as UTF-8.

#include "platform/base/KvError.h"

#include <exception>

inline QString kvErrorText(const std::exception& e) {
  if (auto* kv = dynamic_cast<const EKvError*>(&e)) return kv->message();
  return QString::fromUtf8(e.what());
}
