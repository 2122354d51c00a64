#pragma once
// What the bar data operations of the replay work on: the shared records, the setup window's
// views and the platform ports, handed in by the caller (the Program object owns them all).
#include "bardata/views.h"
#include "common/ports.h"
#include "common/records.h"

namespace ml {

class FileUseProbe;

struct ReplayData {
  BarSeries& bars;
  ReplayState& state;
  SecurityListView& securityList; // Combo1
  PeriodBoxView& periodBox;       // cbxPeriod: the period code in force, read at every use
  StartDateView& startDate;       // DTPicker1
  FolderBoxView& folderBox;       // Text3
  Dialogs& dialogs;
  SettingsStore& settings;
  NativeWindow setupWindow = nullptr; // owner of the folder chooser
  FileUseProbe* fileUse = nullptr; // whether the working copy's files are held; null: the system's
};

} // namespace ml
