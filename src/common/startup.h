// The start-up of the programs that read drello.cfg: the units start one
// after another in the program's order, the configuration unit last.
#pragma once

// screen, fdlib, console, file location, paths, drconfig
// (dialsys, joblist, grpdirs and the news programs).
void StartProgram(int argc, char** argv);

// screen, fdlib, console, paths, file location, drconfig (spoolsum).
void StartProgramPathsFirst(int argc, char** argv);
