#pragma once

namespace ProcessEntry {
/// Starts the application and runs its event loop until it quits; returns the exit code.
int run(int argc, char** argv);
}
