#pragma once
// The Where and Param commands of a page link in the form the query of a
// data source reads (framework/core/query/KvPageLinkCommand.h). The opened
// page form hands them to the providers it creates.

#include "framework/core/query/KvPageLinkCommand.h"

class TKvCustomPageLink;

// The link's plctWhere and plctParam commands in list order (a Param command
// with the value its Prepare read); nothing for a null link.
KvPageLinkCommandList kvQueryPageLinkCommands(const TKvCustomPageLink* link);
