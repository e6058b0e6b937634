// gmd: the program.

#include "ui/AppStartup.h"

int main(int argc, char** argv) { return RunApplication(argc, argv); }
