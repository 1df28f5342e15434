// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#include "clipboardkeeper_p.h"

#include "clipboardread_p.h"
#include "clipboardtimeouts_p.h"
#include "datacontrolformats_p.h"
#include "ownercontent_p.h"
#include "solvane_debug_p.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMimeData>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace SolvaneClipboard::ClipboardKeeper {

namespace {

// The descriptors the keeper finds its content and its channel on.
constexpr int keeperContentFd = 3;
constexpr int keeperChannelFd = 4;

// Closes a descriptor when it goes.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// Moves fd above the keeper's fixed descriptors, so that placing one of
// them there cannot overwrite the other.
int aboveFixed(int fd)
{
    if (fd < 0 || fd > keeperChannelFd) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, keeperChannelFd + 1);
    close(fd);
    return moved;
}

// A sealed memory file holding record: nobody, the keeper included, can
// change it once it is handed over. -1 with errno set when it failed.
int sealedFile(const QByteArray &record)
{
    Fd fd(memfd_create("solvane-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd.get() < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < record.size()) {
        const ssize_t n = write(fd.get(), record.constData() + done, size_t(record.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += n;
    }
    if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        return -1;
    }
    return aboveFixed(fd.release());
}

// The keeper's environment: how to reach the display server, nothing else.
std::vector<QByteArray> keeperEnvironment(Display display)
{
    std::vector<QByteArray> environment;
    for (const char *name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"}) {
        if (qEnvironmentVariableIsSet(name)) {
            environment.push_back(QByteArray(name) + '=' + qgetenv(name));
        }
    }
    // libwayland's default, which the application's connection used.
    if (display == Display::Wayland && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        environment.push_back(QByteArrayLiteral("WAYLAND_DISPLAY=wayland-0"));
    }
    // The X server may ask for the cookie the application showed: the file
    // XAUTHORITY names, or the one in HOME that Xlib and xcb read without
    // it, which the keeper, without HOME, would not find.
    if (display == Display::X11) {
        QByteArray authority = qgetenv("XAUTHORITY");
        if (authority.isEmpty() && !qEnvironmentVariableIsEmpty("HOME")) {
            authority = qgetenv("HOME") + QByteArrayLiteral("/.Xauthority");
        }
        if (!authority.isEmpty()) {
            environment.push_back(QByteArrayLiteral("XAUTHORITY=") + authority);
        }
    }
    return environment;
}

// Starts the keeper with content on its descriptor 3 and its end of the
// channel on its descriptor 4, in a session of its own, with no other
// descriptor of this process (0 to 2 are /dev/null). Its process id, or -1
// with errno set.
pid_t spawnKeeper(const QByteArray &path, Display display, int contentFd, int channelFd)
{
    const std::vector<QByteArray> environment = keeperEnvironment(display);
    std::vector<char *> envp;
    envp.reserve(environment.size() + 1);
    for (const QByteArray &entry : environment) {
        envp.push_back(const_cast<char *>(entry.constData()));
    }
    envp.push_back(nullptr);
    const QByteArray option = display == Display::Wayland ? QByteArrayLiteral("--wayland") : QByteArrayLiteral("--x11");
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(option.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (const int fd : {0, 1, 2}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, contentFd, keeperContentFd);
    posix_spawn_file_actions_adddup2(&actions, channelFd, keeperChannelFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, keeperChannelFd + 1);
    // A signal mask or ignored signals of the application are not the
    // keeper's.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.constData(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

// The keeper's next line on the channel, by deadline; an empty array when
// the deadline passed or the channel closed first (*timedOut tells which).
// *pending keeps what came after the line.
QByteArray nextLine(int fd, const QDeadlineTimer &deadline, QByteArray *pending, bool *timedOut)
{
    *timedOut = false;
    while (!pending->contains('\n')) {
        // A keeper talks in short lines: more without one is no keeper.
        if (pending->size() > 4096) {
            return QByteArray();
        }
        pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            *timedOut = true;
            return QByteArray();
        }
        char buffer[256];
        const ssize_t n = ready > 0 ? read(fd, buffer, sizeof buffer) : -1;
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return QByteArray();
        }
        pending->append(buffer, int(n));
    }
    const auto end = pending->indexOf('\n');
    QByteArray line = pending->left(end);
    pending->remove(0, end + 1);
    return line;
}

} // namespace

QString program()
{
    const QString relocated = qEnvironmentVariable("SOLVANE_CLIPBOARD_KEEPER");
    return relocated.isEmpty() ? QStringLiteral(SOLVANE_CLIPBOARD_KEEPER_PATH) : relocated;
}

bool available()
{
    return access(QFile::encodeName(program()).constData(), X_OK) == 0;
}

bool contentToKeep(QClipboard::Mode mode, OwnContent &content, KeeperHandOver::Content *handed)
{
    const QMimeData *mime = content.data;
    QStringList types = content.offeredTypes();
    if (mime && mime->hasImage()) {
        // The content's own types, and of the encodings made for readers
        // PNG alone, which nearly every reader asks for.
        types = DataControlFormats::offeredTypes(mime->formats(), mime->hasText(), false);
        const QString png = QStringLiteral("image/png");
        if (!types.contains(png) && content.offers(png)) {
            types.append(png);
        }
    }
    handed->mode = mode;
    handed->types.clear();
    qint64 total = 0;
    for (const QString &type : qAsConst(types)) {
        const QByteArray bytes = content.servedNow(type);
        total += bytes.size();
        if (total > KeeperHandOver::maximumContentBytes) {
            qCWarning(SOLVANE_LOG,
                      "Clipboard: the content of the %s is larger than %lld MiB; it is not kept after the "
                      "application exits",
                      selectionName(mode).constData(), KeeperHandOver::maximumContentBytes >> 20);
            handed->types.clear();
            return false;
        }
        handed->types.append({type, bytes});
    }
    QString error;
    if (!KeeperHandOver::isValid(*handed, &error)) {
        qCWarning(SOLVANE_LOG, "Clipboard: the content of the %s cannot be kept after the application exits: %s",
                  selectionName(mode).constData(), qPrintable(error));
        return false;
    }
    return true;
}

bool handOver(Display display, const KeeperHandOver::Content &content, const std::function<bool()> &stillOwned)
{
    const QByteArray name = selectionName(content.mode);
    const QByteArray path = QFile::encodeName(program());
    Fd contentFd(sealedFile(KeeperHandOver::encode(content)));
    int channel[2];
    if (contentFd.get() < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        qCWarning(SOLVANE_LOG, "Clipboard: cannot hand the %s over to the keeper: %s", name.constData(),
                  strerror(errno));
        return false;
    }
    Fd ours(channel[0]);
    Fd theirs(aboveFixed(channel[1]));
    const pid_t pid = spawnKeeper(path, display, contentFd.get(), theirs.get());
    const int spawnError = errno;
    // From here on only the keeper holds its end: its exit closes the
    // channel.
    theirs.reset();
    contentFd.reset();
    if (pid < 0) {
        qCWarning(SOLVANE_LOG, "Clipboard: cannot start the keeper %s for the %s: %s", path.constData(),
                  name.constData(), strerror(spawnError));
        return false;
    }
    const int limitMs = clipboardTimeouts().keeperHandOverMs;
    const QDeadlineTimer deadline(limitMs);
    QByteArray pending;
    bool timedOut = false;
    QByteArray line = nextLine(ours.get(), deadline, &pending, &timedOut);
    bool replaced = false;
    if (line == "prepared") {
        // The keeper is connected and has its source made: the selection is
        // taken only while it is still this process's, or the keeper would
        // take it back from a client that copied since.
        replaced = !stillOwned();
        if (!replaced && send(ours.get(), "go\n", 3, MSG_NOSIGNAL) == 3) {
            line = nextLine(ours.get(), deadline, &pending, &timedOut);
        }
    }
    // The first process forks the keeper and exits at once; one that is
    // still there has hung before it.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (line.startsWith("ready ")) {
        qCDebug(SOLVANE_LOG, "Clipboard: process %s keeps the %s after the application exits", line.mid(6).constData(),
                name.constData());
        return true;
    }
    // A keeper still at work finds the channel closed when it answers: it
    // lets go again, and the application goes on as without it.
    if (replaced) {
        qCDebug(SOLVANE_LOG, "Clipboard: another client copied to the %s meanwhile; nothing is kept", name.constData());
    } else if (timedOut) {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the keeper did not take over the %s within %d ms; its content goes with the "
                  "application",
                  name.constData(), limitMs);
    } else if (line.startsWith("error ")) {
        qCWarning(SOLVANE_LOG,
                  "Clipboard: the keeper could not take over the %s (%s); its content goes with the "
                  "application",
                  name.constData(), line.mid(6).constData());
    } else {
        qCWarning(SOLVANE_LOG, "Clipboard: the keeper %s ended without taking over the %s", path.constData(),
                  name.constData());
    }
    return false;
}

} // namespace SolvaneClipboard::ClipboardKeeper
