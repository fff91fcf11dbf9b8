// Private: the choice of Qt's platform, made before the first QApplication.
// A Wayland compositor lets no program place its windows or read where the
// pointer is, which saved window frames and the tray's pop-up menus need, so
// on a Wayland session the programs run through XWayland when it is there.
// Asked for explicitly (QT_QPA_PLATFORM=wayland), Wayland is used, and the
// program says once what does not work there.
#pragma once

namespace qt_platform {

void choose();

} // namespace qt_platform
