/*
 * Passes the command line to RunProgram and returns its exit code.
 */
#include "app/Program.h"

int main(int argc, char** argv) { return gr::RunProgram(argc, argv); }
