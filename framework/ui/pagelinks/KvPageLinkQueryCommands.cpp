/*
 * Collects what the query of an opened page needs from a link's commands, copying the settings of
 * Where and Param commands into plain structures. The parameter object's class picks the branch,
 * not CommandType.
 */
#include "framework/ui/pagelinks/KvPageLinkQueryCommands.h"

#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"

KvPageLinkCommandList kvQueryPageLinkCommands(const TKvCustomPageLink* link) {
  KvPageLinkCommandList list;
  if (!link) return list;
  for (int i = 0; i < link->CommandList()->Count(); ++i) {
    const TKvPageLinkCommand* command = link->CommandList()->Items(i);
    // Params() is null for plctSleep and plctChoose; qobject_cast passes the null on, so such
    // commands are skipped, as are locate and refresh.
    if (auto* where = qobject_cast<const TKvWherePageLinkCommandParam*>(command->Params())) {
      KvPageLinkCommand c;
      c.kind = ::plctWhere;
      c.dataSet = where->DataSet();
      c.customWhere = where->CustomWhere();
      list << c;
    } else if (auto* param = qobject_cast<const TKvParamPageLinkCommandParam*>(command->Params())) {
      KvPageLinkCommand c;
      c.kind = ::plctParam;
      c.dataSet = param->DataSet();
      c.paramName = param->ParamName();
      c.value = param->Value();
      list << c;
    }
  }
  return list;
}
