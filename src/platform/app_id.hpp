#pragma once
// The application ID, one name for the program on the desktop: its bus name,
// desktop entry, icon name, metainfo, and the window's class and app ID.
namespace fernlark {

inline constexpr const char* kApplicationId = "org.fernlark.Fernlark";

}  // namespace fernlark
