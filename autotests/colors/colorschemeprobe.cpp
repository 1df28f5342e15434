// Creates colour scheme watchers one after another, as an application would,
// and prints each one's preference on a line of its own as soon as its
// constructor has returned:
//
//   colorschemeprobe COUNT
//
// Then it waits until standard input closes. It is a process of its own so
// that a test can run it against a session bus that never answers: Qt's D-Bus
// thread stays blocked on such a bus, and so would the exit of any process
// that used it.
#include <VelColorSchemeWatcher>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    std::vector<std::unique_ptr<VelColorSchemeWatcher>> watchers;
    for (int i = 0; i < count; ++i) {
        watchers.push_back(std::make_unique<VelColorSchemeWatcher>());
        std::printf("preference %d\n", int(watchers.back()->systemPreference()));
        std::fflush(stdout);
    }
    while (std::fgetc(stdin) != EOF) { }
    std::fflush(stdout);
    // Leave without running the destructors of Qt's D-Bus thread, which
    // waits for a bus that never answers.
    std::_Exit(0);
}
