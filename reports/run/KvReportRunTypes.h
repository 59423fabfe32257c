#pragma once
// Kinds and options of a report export (the system's types).

#include "framework/core/KvTypes.h"

using KvReportExportOptions = TKvReportExportOptions;
