/*
 * Keeps sealed copies of unsaved text in a private folder and finds them again by the document
 * path sealed inside. Each copy's text opens with a three-line header, which Header writes and
 * HeaderReader strips off again. Finding a copy means trying the password on each candidate's last
 * block, then unsealing just far enough to read the header. Writing runs on one thread that shares
 * a state, a queue of pieces and a condition variable with its callers. A caller begins a copy,
 * adds pieces and then finishes or abandons it; the state returns to idle when the thread is done.
 */
#include "document/recovery.h"
#include "replace/held_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const char kPrefix[] = "recovery-";
const char kSuffix[] = ".txts";
const size_t kRandomLength = 16;
// What a copy's text begins with, sealed: the mark, the document's path (in hexadecimal: a path may hold any byte
// but NUL), and when the copy's text was taken.
const char kMark[] = "quorvelle recovery 1\n";

// Guards what may be opened or deleted here: 9 characters of prefix, 16 random ones and 5 of
// suffix make exactly 30. The middle may hold only the letters and digits NewName draws from, so
// the two must change together.
bool IsCopyName(const std::string& name)
{
    const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    if (name.size() != prefix + kRandomLength + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<long>(prefix), name.end() - static_cast<long>(suffix),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Two digits per byte, high half first: "/a" becomes "2f61". A newline in a path therefore cannot
// end the header's line early.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Header(const std::string& documentPath, time_t made)
{
    return kMark + Hex(documentPath) + "\n" + std::to_string(static_cast<long long>(made)) + "\n";
}

// Reads the header a copy's text begins with off the text as it comes, and hands what follows it to rest.
class HeaderReader
{
public:
    // Without a rest, the reader wants the header alone and stops the unsealing as soon as it has
    // it.
    explicit HeaderReader(TextSink rest = nullptr) : m_rest(std::move(rest)) {}
    bool Take(const char* text, size_t size)
    {
        while (m_lines < 3 && size > 0)
        {
            // Bounds what is gathered from a text whose lines never end. With the path doubled by
            // its hexadecimal form, this leaves room for one of about 4,080 bytes.
            if (m_header.size() > 8192)
                return false;  // no copy of ours
            m_header.push_back(*text);
            const bool lineEnds = *text == '\n';
            m_lines += lineEnds;
            ++text;
            --size;
            // The mark is checked as soon as the first line is complete, newline included, so
            // another text is turned away early.
            if (lineEnds && m_lines == 1 && m_header != kMark)
                return false;
        }
        // The header may be split anywhere between calls; true asks for more.
        if (m_lines < 3)
            return true;
        // A call that ends exactly with the header leaves nothing over, and rest is not called
        // with an empty piece.
        return m_rest ? size == 0 || m_rest(text, size) : false;
    }
    // The document's path and the time, once the header has come.
    bool Parse(std::string& path, time_t& made) const
    {
        if (m_lines < 3)
            return false;
        size_t first = m_header.find('\n'), second = m_header.find('\n', first + 1);
        std::string hex = m_header.substr(first + 1, second - first - 1);
        if (hex.size() % 2)
            return false;
        path.clear();
        for (size_t i = 0; i < hex.size(); i += 2)
            path += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        made = static_cast<time_t>(std::atoll(m_header.c_str() + second + 1));
        return true;
    }

private:
    TextSink m_rest;
    std::string m_header;
    int m_lines = 0;
};

// Opens a copy of this user's in the folder: a regular file, no link.
int OpenCopy(int folder, const std::string& name)
{
    // O_NONBLOCK keeps the open from waiting on a pipe that bears a copy's name; O_NOFOLLOW makes
    // a link fail. The checks then look at the opened file itself, not at its name again. The
    // caller owns the descriptor returned.
    Fd fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        !IsSealedLength(st.st_size))
        return -1;
    int kept = fd.fd;
    fd.fd = -1;
    return kept;
}

// The key for the copy open at fd, when its last block's padding holds under it.
bool KeyFor(int fd, const Secret& password, KeyForm form, FileKey& key)
{
    struct stat st;
    unsigned char header[kHeaderLength], tail[2 * kBlockLength];
    const size_t tailLength = 2 * kBlockLength;
    // Two full blocks are required after the file's header. pread leaves the file position alone,
    // so the unsealing that follows is not disturbed.
    if (fstat(fd, &st) != 0 || st.st_size < kHeaderLength + 2 * kBlockLength ||
        pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        pread(fd, tail, tailLength, st.st_size - static_cast<off_t>(tailLength)) != static_cast<ssize_t>(tailLength))
        return false;
    return key.Derive(header, password.data(), password.size(), form) && LastBlockFits(key, tail, tailLength);
}

template <class Each>
void EachCopy(const std::string& path, Each each)
{
    Fd folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return;
    // closedir also closes the descriptor the listing was given, so it gets a duplicate and
    // folder.fd stays open for the calls to each.
    std::unique_ptr<DIR, int (*)(DIR*)> list(fdopendir(dup(folder.fd)), closedir);
    if (!list)
        return;
    // The names are gathered before any is acted on, because each may delete files and a folder
    // should not change while it is being listed.
    std::vector<std::string> names;
    while (dirent* entry = readdir(list.get()))
        if (IsCopyName(entry->d_name))
            names.push_back(entry->d_name);
    for (const std::string& name : names)
        each(folder.fd, name);
}
}

std::string RecoveryFolder::DefaultPath()
{
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/quorvelle";
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/quorvelle";
}

bool RecoveryFolder::Usable() const
{
    // Only an absolute path will do, so the copies' place never depends on the working directory.
    if (m_path.empty() || m_path[0] != '/')
        return false;
    // The folders above are made as mkdir -p would, for this user alone.
    for (size_t slash = m_path.find('/', 1); slash != std::string::npos; slash = m_path.find('/', slash + 1))
        mkdir(m_path.substr(0, slash).c_str(), 0700);
    // Failures of mkdir are passed over, since a folder that already exists is one of them; the
    // open below decides.
    mkdir(m_path.c_str(), 0700);
    Fd folder(open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (folder.fd < 0 || fstat(folder.fd, &st) != 0 || st.st_uid != geteuid())
        return false;
    // A folder of this user's that others can enter is tightened rather than turned down: 0755 &
    // 077 leaves 055, so it is set to 0700. Only if that fails is it unusable.
    return (st.st_mode & 077) == 0 || fchmod(folder.fd, 0700) == 0;
}

std::string RecoveryFolder::NewName()
{
    unsigned char random[kRandomLength];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(std::rand());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = kPrefix;
    // Each byte picks one of 36 characters by its remainder: 255 % 36 is 3, which gives "d".
    for (unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name + kSuffix;
}

std::optional<RecoveryFolder::Copy> RecoveryFolder::Find(const std::string& documentPath, const Secret& password,
                                                          KeyForm form) const
{
    std::optional<Copy> found;
    EachCopy(m_path, [&](int folder, const std::string& name) {
        Fd fd(OpenCopy(folder, name));
        FileKey key;
        // The last block is tried first, so a copy under another password or form is passed over
        // without being unsealed.
        if (fd.fd < 0 || !KeyFor(fd.fd, password, form, key))
            return;
        HeaderReader header;
        UnsealText(FromFile(fd.fd), key, [&](const char* text, size_t size) { return header.Take(text, size); });
        std::string path;
        time_t made = 0;
        // The result of the unsealing is not looked at, as stopping after the header is expected;
        // Parse tells whether the header came whole. Of several copies for the path the newest
        // wins, and on equal times the first listed.
        if (header.Parse(path, made) && path == documentPath && (!found || made > found->made))
            found = Copy{name, made};
    });
    return found;
}

UnsealResult RecoveryFolder::Read(const Copy& copy, const Secret& password, KeyForm form, const TextSink& take) const
{
    Fd folder(open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Fd fd(folder.fd >= 0 ? OpenCopy(folder.fd, copy.name) : -1);
    FileKey key;
    if (fd.fd < 0 || !KeyFor(fd.fd, password, form, key))
        return UnsealResult::kReadFailed;
    HeaderReader header(take);
    return UnsealText(FromFile(fd.fd), key, [&](const char* text, size_t size) { return header.Take(text, size); });
}

void RecoveryFolder::Remove(const std::string& name) const
{
    // The name check also rules out a slash, so nothing outside the folder can be named.
    if (!IsCopyName(name))
        return;
    Fd folder(open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd >= 0)
        unlinkat(folder.fd, name.c_str(), 0);
}

void RecoveryFolder::RemoveOlderThan(time_t age) const
{
    const time_t now = time(nullptr);
    EachCopy(m_path, [&](int folder, const std::string& name) {
        struct stat st;
        // Age counts from the last modification, so reading a copy does not prolong its life.
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid() && st.st_mtime < now - age)
            unlinkat(folder, name.c_str(), 0);
    });
}

// The thread starts using the other members at once, so m_thread has to stay the last one
// declared: members are built in that order.
RecoveryWriter::RecoveryWriter() : m_thread([this] { Run(); }) {}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // No Finish can come any more, and the thread would wait for it forever. A copy already
        // closed is left to complete, and the join waits for it.
        if (m_state == State::kWriting)
            m_state = State::kAbandoned;
        m_changed.notify_all();
    }
    m_thread.join();
}

void RecoveryWriter::Begin(const RecoveryFolder& folder, const std::string& name, const std::string& documentPath,
                           const Secret& password, KeyForm form, time_t made)
{
    // Wait takes the same mutex, so it has to come before the lock. A copy begun earlier must have
    // been finished or abandoned, or this can wait without end.
    Wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = folder.Path() + "/" + name;
    m_password = password;
    m_form = form;
    const std::string header = Header(documentPath, made);
    auto* copy = static_cast<char*>(malloc(header.size()));
    memcpy(copy, header.data(), header.size());
    m_pieces.clear();
    // The header goes in as the first piece, so Run seals it like any other text. The deleter
    // matches the malloc above.
    m_pieces.emplace_back(copy, header.size(), [](char* data) { free(data); });
    m_state = State::kWriting;
    m_written = false;
    m_changed.notify_all();
}

void RecoveryWriter::Add(TextPiece&& piece)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no copy open, for instance after a failed write, the piece is not taken and stays with
    // the caller.
    if (m_state != State::kWriting)
        return;
    m_pieces.push_back(std::move(piece));
    m_changed.notify_all();
}

void RecoveryWriter::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == State::kWriting)
        m_state = State::kClosed;
    m_changed.notify_all();
}

void RecoveryWriter::Abandon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A finished copy can still be dropped while the thread is writing it. The state stays
    // abandoned until the thread has noticed and set it to idle.
    if (m_state == State::kWriting || m_state == State::kClosed)
        m_state = State::kAbandoned;
    m_pieces.clear();
    m_changed.notify_all();
}

bool RecoveryWriter::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_state == State::kIdle; });
    return m_written;
}

void RecoveryWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [&] { return m_stopping || m_state != State::kIdle; });
        // Stopping is obeyed only when idle, so a closed copy is written before the thread ends.
        if (m_state == State::kIdle)
            return;  // stopping
        // Taken under the lock, so that sealing and disk writes can run without it and callers are
        // not held up.
        const std::string path = m_path;
        const Secret password = m_password;
        const KeyForm form = m_form;
        lock.unlock();
        auto produce = [&](const ByteSink& sink) {
            SealStream seal;
            unsigned char header[kHeaderLength];
            if (!seal.Begin(password.data(), password.size(), header, form) || !sink(header, sizeof header))
                return false;
            // One block more than is fed in at a time, because bytes the cipher held back from an
            // earlier piece may come out with a later one.
            std::vector<unsigned char> out((1 << 16) + kBlockLength);
            for (;;)
            {
                TextPiece piece;
                {
                    std::unique_lock<std::mutex> wait(m_mutex);
                    m_changed.wait(wait, [&] { return m_state != State::kWriting || !m_pieces.empty(); });
                    // Abandonment is checked before the queue, which Abandon empties: the other
                    // way round, a dropped copy would look complete.
                    if (m_state == State::kAbandoned)
                        return false;
                    if (m_pieces.empty())
                        break;  // closed, and every piece written
                    piece = std::move(m_pieces.front());
                    m_pieces.pop_front();
                }
                for (size_t done = 0; done < piece.size();)
                {
                    // Feeds at most 65,536 bytes at once, to suit out: a piece of 150,000 goes as
                    // 65,536, 65,536 and 18,928.
                    const int now = static_cast<int>(std::min<size_t>(1 << 16, piece.size() - done));
                    const int n = seal.Update(reinterpret_cast<const unsigned char*>(piece.data()) + done, now,
                                              out.data());
                    if (n < 0 || !sink(out.data(), static_cast<size_t>(n)))
                        return false;
                    done += static_cast<size_t>(now);
                }
            }
            const int n = seal.Final(out.data());
            return n >= 0 && sink(out.data(), static_cast<size_t>(n));
        };
        const bool written = ReplaceFile(HeldFolder(path, false), produce);
        lock.lock();
        // An Abandon that arrived during the last steps makes Wait answer false, even if the
        // writing itself succeeded.
        m_written = written && m_state == State::kClosed;
        m_pieces.clear();
        // After a failure pieces may still be arriving; from here Add and Finish ignore them until
        // the next Begin.
        m_state = State::kIdle;
        m_changed.notify_all();
    }
}
