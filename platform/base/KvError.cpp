/*
 * Builds the base error, keeping the QString beside its UTF-8 copy.
 */
#include "platform/base/KvError.h"

EKvError::EKvError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
