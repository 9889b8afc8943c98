// ＫＯＲＯＭＩ: takes no command-line arguments and reads no settings.
#include "ui/app/program.h"

int main(int argc, char **argv) { return koromi::app::runProgram(argc, argv); }
