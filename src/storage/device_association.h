// Opening device files (*.VTDJ) with the device editor: a shared-mime-info type and a .desktop entry.
#pragma once

#include <string>

namespace vdj {

inline constexpr char kDeviceMimeType[] = "application/x-veltrano-device";
inline constexpr char kDeviceMimeComment[] = "Veltrano Device";
inline constexpr char kDeviceEditorName[] = "Veltrano DJ DeviceEdit";
// Below the XDG data folder.
inline constexpr char kDeviceMimePackage[] = "mime/packages/veltranodj-device.xml";
inline constexpr char kDeviceEditorDesktop[] = "applications/veltranodj-deviceedit.desktop";

std::string DeviceMimePackageXml();
// The editor is `programDir` + "Editor", its icon `programDir` + "Editor.png".
std::string DeviceEditorDesktopEntry(const std::string& programDir);

// Writes both files below `dataHome` (creating folders) and asks the desktop's
// databases to refresh, when their tools are installed. False (with `error`) when a
// file could not be written; callers at start-up ignore it.
bool WriteDeviceFileAssociation(const std::string& dataHome, const std::string& programDir,
                                std::string* error = nullptr);

}  // namespace vdj
