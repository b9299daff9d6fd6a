// examples/scenes/main.cpp - the program: run the application on the desktop.

#include "scenes_example.h"

int main(int argc, char** argv) { return ovSystem::Run(scenes_example::Application, argc, argv); }
