/*
 * Removes registered files when a termination signal arrives, then ends the process at once or
 * lets the Qt event loop do so. TRemoveOnTermination objects publish their paths in the global
 * slots, which EndNow walks before the process dies. In the event loop style the first signal is
 * kept in GSignal, a byte in GWakePipe wakes a QSocketNotifier, and an alarm limits the wait. The
 * notifier runs the quit function as ordinary code, outside the signal handler.
 */
#include "util/TerminationSignals.h"

#include "util/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The registry is read inside signal handlers, so it is a fixed array of plain bytes: a slot is
// claimed (Writing), filled, then published (Ready); the handler only reads Ready slots.
enum TSlotState : int { Free = 0, Writing = 1, Ready = 2 };
constexpr int kSlots = 64;

struct TSlot {
    std::atomic<int> State{Free};
    // These two plain fields are written only while State is Writing. The release store of Ready,
    // paired with the acquire load in RemoveRegisteredFiles, makes them visible complete.
    bool IsFolder = false;
    char Path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the registry is read by signal handlers");

TSlot GSlots[kSlots];
std::atomic<TTerminationStyle> GStyle{TTerminationStyle::Immediate};
// Stays 0 until a signal is handed to the event loop; once it is set, the next signal ends the
// process.
volatile std::sig_atomic_t GSignal = 0;
int GWakePipe[2] = {-1, -1};
int GGraceSeconds = 10;
std::function<void(int)> GQuit;

void RemoveRegisteredFiles()
{
    // Files first, then the folders that held them.
    for (TSlot& slot : GSlots)
        if (slot.State.load(std::memory_order_acquire) == Ready && !slot.IsFolder)
            ::unlink(slot.Path);
    for (TSlot& slot : GSlots)
        if (slot.State.load(std::memory_order_acquire) == Ready && slot.IsFolder)
            ::rmdir(slot.Path);
}

[[noreturn]] void EndNow(int signal)
{
    RemoveRegisteredFiles();
    // Dying of the signal itself tells the parent what happened, as without a handler.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // A signal is blocked while its handler runs, so without this the raise would only leave it
    // pending.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    // Reached only if the raise did not end the process; SIGTERM (15) then gives exit status 143.
    _exit(128 + signal);
}

extern "C" void OnTerminationSignal(int signal)
{
    if (signal == SIGALRM) {
        // The grace time of the message loop has run out.
        EndNow(GSignal != 0 ? int(GSignal) : SIGTERM);
    }
    if (GSignal != 0 || GStyle.load() == TTerminationStyle::Immediate)
        EndNow(signal);
    GSignal = signal;
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(GWakePipe[1], &byte, 1);
    ::alarm(static_cast<unsigned>(GGraceSeconds));
    errno = saved;
}

void Handle(int signal)
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Blocking all four while one is handled keeps the handlers from interrupting each other.
    for (int blocked : {SIGTERM, SIGINT, SIGHUP, SIGALRM})
        sigaddset(&action.sa_mask, blocked);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

TRemoveOnTermination::TRemoveOnTermination(const QString& path, TRemovedEntry entry) : FEntry(entry) { Reset(path); }

TRemoveOnTermination::~TRemoveOnTermination() { Reset(); }

void TRemoveOnTermination::Reset(const QString& path)
{
    // The old slot is given up first, so if registering the new path throws, this object holds no
    // slot.
    if (FSlot >= 0) {
        GSlots[FSlot].State.store(Free, std::memory_order_release);
        FSlot = -1;
    }
    if (path.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(path);
    // A length equal to PATH_MAX is refused too, because the copy below includes the terminating
    // zero.
    if (native.size() >= PATH_MAX)
        throw EOutOfMemory(QStringLiteral("Path too long to be removed at a termination signal: \"%1\"").arg(path));
    for (int i = 0; i < kSlots; ++i) {
        // Set again for each slot, since a failed exchange overwrites it with the state it found.
        int expected = Free;
        if (GSlots[i].State.compare_exchange_strong(expected, Writing, std::memory_order_acq_rel)) {
            std::memcpy(GSlots[i].Path, native.constData(), size_t(native.size()) + 1);
            GSlots[i].IsFolder = FEntry == TRemovedEntry::EmptyFolder;
            GSlots[i].State.store(Ready, std::memory_order_release);
            FSlot = i;
            return;
        }
    }
    throw EOutOfMemory(QStringLiteral("Too many files to remove at a termination signal"));
}

void InstallTerminationHandlers(TTerminationStyle style, std::function<void(int)> quit, int graceSeconds)
{
    GStyle.store(style);
    if (style == TTerminationStyle::ThroughEventLoop) {
        GGraceSeconds = graceSeconds > 0 ? graceSeconds : 1;
        GQuit = std::move(quit);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || (GWakePipe[0] < 0 && ::pipe2(GWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
            GStyle.store(TTerminationStyle::Immediate);  // no loop to hand over to: end at once
        } else {
            auto* notifier = new QSocketNotifier(GWakePipe[0], QSocketNotifier::Read, application);
            QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
                unsigned char byte = 0;
                // Empties the pipe so that the notifier does not fire again for the same bytes;
                // the non-blocking read ends the loop once nothing is left.
                while (::read(GWakePipe[0], &byte, 1) == 1) {
                }
                if (GQuit)
                    GQuit(int(GSignal));
                else
                    QCoreApplication::exit(128 + int(GSignal));
            });
        }
        // Installed before the other three, because the first of them arms the alarm, and an
        // unhandled SIGALRM would end the process with the registered files still in place.
        Handle(SIGALRM);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        Handle(signal);
}

int TerminationSignal() { return int(GSignal); }
