#pragma once
// The list interface lives with the metadata layer now.
#include "platform/base/meta/IKvObjectList.h"
