// examples/hello/main.cpp - the program: run the application on the desktop.

#include "hello.h"

int main(int argc, char** argv) { return ovSystem::Run(hello::Application, argc, argv); }
