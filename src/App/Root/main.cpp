/*
 * Passes the command line on and returns the resulting exit code.
 */
#include "App/Root/ProcessEntry.h"

int main(int argc, char** argv) {
    return ProcessEntry::run(argc, argv);
}
