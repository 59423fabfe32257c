#pragma once
// Switches of the scheduler control.

namespace KvSchedulerUi {

enum class ViewType { Gantt, Day, Week, Year, Weeks, TimeGrid };

// What the user may do with events; all refused while read-only.
struct Operations {
  bool creating = false, deleting = false, dialogEditing = false, dialogShowing = false, inplaceEditing = false,
       intersection = false, moving = false, movingBetweenResources = false, recurrence = false,
       sharingBetweenResources = false, sizing = false;
  bool readOnly = true;
};

// Scales of the Gantt view.
struct GanttScales {
  int minorUnitWidth = 30;  // pixels of a day
  int majorSeparatorWidth = 0;
  int timeStep = 60;  // minutes a drag moves by
};

}  // namespace KvSchedulerUi
