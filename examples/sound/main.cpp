// examples/sound/main.cpp - the program: run the application on the desktop.

#include "sound_example.h"

int main(int argc, char** argv) { return ovSystem::Run(sound_example::Application, argc, argv); }
