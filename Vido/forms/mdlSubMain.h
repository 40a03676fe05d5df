#pragma once
// The gateway's start and its final shut-down.
namespace vido::mdlSubMain {

// Constants, the application object (a second gateway ends here, silently), the settings and the
// protocol objects, then the window's start-up. Returns false when the program is to end at once.
bool Main();
// Releases the protocol and settings objects and ends the program through the application object.
void MainOver();

}  // namespace vido::mdlSubMain
