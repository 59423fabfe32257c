#pragma once
// Views on tabs the user leaves release their data: after a tabbed group
// changed its tab, every data view below it whose view definition asks for it
// (DisconnectInvisible), whose provider serves it alone, whose definition does
// not use the schema adapter and whose data set holds no pending work, has
// its data set closed when its item is not actually visible and opened again
// when it is.

class KvLayoutGroup;

namespace KvHiddenTabRule {
// Hooks the rule onto the layout-group elements' tab change (once; a hook
// installed before keeps running first).
void Install();
// Applies the rule to every item of the group and of its nested groups.
void Apply(KvLayoutGroup& group);
}  // namespace KvHiddenTabRule
