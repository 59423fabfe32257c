/*
 * One table pairs a module name with the install function of a group, and both methods walk that
 * table. Installing hands each pair to KvScriptLibrary at the GlobalFunctions stage; the work of
 * declaring script functions lies in the install functions the rows point to. As the names and the
 * registrations come from the same rows, the two cannot drift apart.
 */
#include "scripting/library/KvGlobalFunctions.h"

#include "scripting/KvScriptLibrary.h"
#include "scripting/library/KvDataFunctions.h"
#include "scripting/library/KvDateFunctions.h"
#include "scripting/library/KvDialogFunctions.h"
#include "scripting/library/KvReportMailFunctions.h"
#include "scripting/library/KvShellFunctions.h"
#include "scripting/library/KvSystemFunctions.h"
#include "scripting/library/KvTextFunctions.h"
#include "scripting/library/members/KvConnectionMembers.h"
#include "scripting/library/members/KvCoreMembers.h"
#include "scripting/library/members/KvDataSetStateMembers.h"
#include "scripting/library/members/KvManagerMembers.h"
#include "scripting/library/members/KvObjectMembers.h"
#include "scripting/library/members/KvProviderMembers.h"
#include "scripting/library/members/KvQueryMembers.h"

namespace {
struct Group {
  const char* name;
  KvScriptLibrary::Module module;
};
// Row order is both the order of registration and the order of moduleNames(). KvDataFunctions
// fills two rows, so a row stands for one install function, not for one header.
const Group kGroups[] = {
    {"Functions.Text", &KvTextFunctions::install},
    {"Functions.Date", &KvDateFunctions::install},
    {"Functions.System", &KvSystemFunctions::install},
    {"Functions.Dialogs", &KvDialogFunctions::install},
    {"Functions.Shell", &KvShellFunctions::install},
    {"Functions.ReportsAndMail", &KvReportMailFunctions::install},
    {"Functions.Data", &KvDataFunctions::install},
    {"Functions.Providers", &KvDataFunctions::installProviders},
    // Members of the classes that exist below the scripting layer.
    {"Members.Connection", &KvConnectionMembers::install},
    {"Members.Core", &KvCoreMembers::install},
    {"Members.Manager", &KvManagerMembers::install},
    {"Members.DataSetState", &KvDataSetStateMembers::install},
    {"Members.Query", &KvQueryMembers::install},
    {"Members.Objects", &KvObjectMembers::install},
    {"Members.Provider", &KvProviderMembers::install},
};
}  // namespace

// Nothing here remembers an earlier call: a second one would pass all the rows to addModule again.
void KvGlobalFunctions::install() {
  for (const Group& g : kGroups)
    KvScriptLibrary::addModule(KvScriptLibrary::Stage::GlobalFunctions, QLatin1String(g.name), g.module);
}

QStringList KvGlobalFunctions::moduleNames() {
  QStringList out;
  for (const Group& g : kGroups) out << QLatin1String(g.name);
  return out;
}
