// Opening the user manual ("Veltrano_DJ.pdf" in the program folder) with the desktop's viewer.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vdj {

inline constexpr char kManualFileName[] = "Veltrano_DJ.pdf";
inline constexpr char kManualFileNameGerman[] = "Veltrano_DJ_de.pdf";

// Opens programDir + "Veltrano_DJ.pdf" (in German "Veltrano_DJ_de.pdf" when it is there). When the file is missing or no viewer takes it,
// the reason goes to `tell` (title "ERROR"), by default a message box over `parent`.
// Returns whether the manual was handed to a viewer.
bool OpenManual(QWidget* parent, const QString& programDir,
                const std::function<void(const QString& title, const QString& text)>& tell = {});

}  // namespace vdj
