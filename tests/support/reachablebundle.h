#ifndef REACHABLEBUNDLE_H
#define REACHABLEBUNDLE_H

#include <QtTest>

#include <optional>

// A test whose editor opens files as the unprivileged user (UnprivilegedFileAccess) needs a
// bundle that user may reach. A build inside a folder only its owner may enter (root's home, a
// mktemp -d folder) has none: there the test runs from a copy of its program in a bundle under
// the temporary folder, and the copy's bundle is the one the editor and the test use.
namespace ReachableBundle {

// Runs the test program's copy when the unprivileged user cannot reach its bundle, and gives its
// exit status; none when the tests are to run in this process.
std::optional<int> runCopyIfOutOfReach(int argc, char *argv[]);

} // namespace ReachableBundle

// QTEST_MAIN for such a test.
#define TEST_MAIN_IN_REACHABLE_BUNDLE(TestObject)                                                                      \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (const std::optional<int> copysExitCode = ReachableBundle::runCopyIfOutOfReach(argc, argv)) {               \
            return *copysExitCode;                                                                                     \
        }                                                                                                              \
        QTEST_MAIN_IMPL(TestObject)                                                                                    \
    }

#endif // REACHABLEBUNDLE_H
