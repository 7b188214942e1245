// exit_chain.cpp -- the exit-handler chain's two variables.
#include "platform/dos/exit_chain.h"

ExitHandler ExitProc = nullptr;
int ExitCode = 0;
