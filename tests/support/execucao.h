#pragma once

namespace testsupport {

// Puts the installation settings, the drives root and the data folder of this
// run in a private temporary folder (a test never writes into a real C:\ or
// the user's own data) and runs every test. The application exists already.
int executaTestes();

} // namespace testsupport
