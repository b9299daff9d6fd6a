// app/main_sdl.cpp - the toy's process entry on a real desktop.
//
// Without a display the program says so in one line and exits with 1.

#include "app/fortune.h"
#include "system/system.h"

int main(int argc, char** argv) { return ovSystem::Run(ovApp::FortuneApplication, argc, argv); }
