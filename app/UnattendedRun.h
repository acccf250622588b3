#pragma once
#include <string>
#include <vector>

namespace app {

// The command-line switch of a run that nobody watches (a nightly scheduled
// check): "/auto" or "-auto", in any case.
bool UnattendedSwitchGiven(const std::vector<std::string>& arguments);

// Nobody is there to answer a box: its caption and text go to standard
// error and the program goes on as if OK had been pressed.
void SendBoxesToStandardError();

// Runs the batch without waiting for anybody and closes the window at the
// end. The result is the process's exit status: 0 every table Ok, 1 some
// table Not Ok or an alias folder unreadable, 2 the run did not complete (no
// report written), 3 no table could be checked at all.
int RunUnattended();

}  // namespace app
