/*
 * Passes the arguments unchanged to runFramebooth, whose result becomes the exit status.
 */
#include "shell/app/startup.h"

int main(int argc, char** argv)
{
    return runFramebooth(argc, argv);
}
