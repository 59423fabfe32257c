#pragma once
// Wires the report run into the program: the report manager's preview
// runner, the menu's report entries (a docked preview window), the scripts'
// report members and functions. The program calls it once at start-up.

void KvInstallReportRun();
