#pragma once
// The test tiers hold by more than the list in tests/CMakeLists.txt: a test that ctest runs in the
// unit tier (CALVORA_TEST_TIER=unit in its environment) fails when it opens a network or local
// socket, so a socket test left out of its program's INTEGRATION patterns is found at its first
// run instead of slowing or breaking the fast tier. Run by hand, without the variable, nothing is
// checked.
namespace testsupport {

void InstallTierCheck();
// Switches the check on or off for the rest of the test program, the running test not yet told;
// the state it had.
bool SetUnitTier(bool bUnit);

}  // namespace testsupport
