/*
 * Turns control signals into control codes on a dedicated thread. The constructor opens a signalfd
 * for the signals and an eventfd for ending, then starts Dispatch, which polls both and pushes the
 * code of each signal read onto the queue. A write to the eventfd by End makes Dispatch return, so
 * the destructor's join completes. The signals must already be blocked, otherwise they are
 * delivered normally instead of through the signalfd.
 */
#include "platform/service/ControlDispatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "platform/SystemError.h"

namespace platform::service {

namespace {

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGPWR, SIGHUP}) sigaddset(&set, signal);
    return set;
}

std::optional<ControlCode> CodeOf(int signal) {
    switch (signal) {
        case SIGTERM:
        case SIGINT:
            return ControlCode::Stop;
        case SIGUSR1:
            return ControlCode::Pause;
        case SIGUSR2:
            return ControlCode::Continue;
        case SIGPWR:
            return ControlCode::Shutdown;
        case SIGHUP:
            return ControlCode::Interrogate;
    }
    return std::nullopt;
}

}  // namespace

void BlockControlSignals() {
    sigset_t set = ControlSignals();
    // pthread_sigmask returns the error number instead of setting errno, so it is passed on
    // explicitly.
    if (int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) throw SystemError(error);
}

ControlDispatcher::ControlDispatcher(ControlQueue& queue) : queue_(queue) {
    sigset_t set = ControlSignals();
    signals_ = FileDescriptor(signalfd(-1, &set, SFD_CLOEXEC));
    if (!signals_.Valid()) throw SystemError();
    ending_ = FileDescriptor(eventfd(0, EFD_CLOEXEC));
    if (!ending_.Valid()) throw SystemError();
    // The thread starts only after both descriptors are valid, since Dispatch uses them at once.
    thread_ = std::thread(&ControlDispatcher::Dispatch, this);
}

ControlDispatcher::~ControlDispatcher() {
    End();
    thread_.join();
}

void ControlDispatcher::End() {
    uint64_t one = 1;
    while (write(ending_.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void ControlDispatcher::Dispatch() {
    pollfd watched[] = {{signals_.Get(), POLLIN, 0}, {ending_.Get(), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;  // only EINTR can happen with descriptors of our own
        }
        // An end request wins over ready signals, which then stay unread.
        if (watched[1].revents != 0) return;
        if (watched[0].revents == 0) continue;
        signalfd_siginfo info{};
        // A short read holds no whole signal record and is skipped.
        if (read(signals_.Get(), &info, sizeof info) != sizeof info) continue;
        if (auto code = CodeOf(static_cast<int>(info.ssi_signo))) queue_.Push(*code);
    }
}

}  // namespace platform::service
