#pragma once
// The data actions a button can bind to a data source (TKvActionType, kept
// with the system's shared types).

#include "framework/core/KvTypes.h"

namespace KvActions = KvTypes;
