#include "app/command_line.h"
#include "app/headless.h"
#include "app/shell.h"

int main(int argc, char** argv)
{
    // Downloads and conversions from the command line run without a window;
    // a wrong command line and --help answer before either kind of run.
    const CommandLine cl = parseCommandLine(argc, argv);
    if (cl.headless && !cl.exitNow)
        return headlessMain(argc, argv, cl.task);
    return talverionMain(argc, argv);
}
