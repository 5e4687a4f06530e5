#include "app/headless.h"
#include "app/shell.h"

int main(int argc, char** argv)
{
    // Downloads and conversions from the command line run without a window.
    if (isHeadlessRequest(argc, argv))
        return headlessMain(argc, argv);
    return talverionMain(argc, argv);
}
