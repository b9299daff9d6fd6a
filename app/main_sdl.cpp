// app/main_sdl.cpp - the toy's process entry on a real desktop.
//
// Without a display the program says so in one line and exits with 1.

#include "app/fortune.h"
#include "system/system.h"

int main(int argc, char** argv)
{
    // The toy's small window starts as large as it can while it stays under
    // half the screen's height; it may be resized and maximised after.
    ovSystem::Application application = ovApp::FortuneApplication;
    application.scale = -1;
    return ovSystem::Run(application, argc, argv);
}
