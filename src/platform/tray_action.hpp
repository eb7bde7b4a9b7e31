#pragma once
// What a click on the tray icon or its menu asks the GUI thread to do.

namespace fernlark {

enum class TrayAction { Show, StartPause, Quit };

}  // namespace fernlark
