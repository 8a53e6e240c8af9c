#include "sealed/sealed_file.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Pieces of plain text on their way from the thread that reads them (the editor's, which only that thread may
// touch) to the one that seals and writes them, so that both work at once. Only a few pieces wait at a time;
// each is handed over as it was read, and wiped when done with.
class PieceQueue
{
public:
    // False once the writer has given up: the reader can stop.
    bool Push(TextPiece&& piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_pieces.size() < kWaiting; });
        if (m_stopped)
            return false;
        m_pieces.push_back(std::move(piece));
        m_changed.notify_all();
        return true;
    }
    // No more pieces will come.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The next piece; false when there is none left and none will come.
    bool Pop(TextPiece& piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || !m_pieces.empty(); });
        if (m_pieces.empty())
            return false;
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The writer is done, for good or not: nothing more is taken.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_pieces.clear();
        m_changed.notify_all();
    }

private:
    static constexpr size_t kWaiting = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TextPiece> m_pieces;
    bool m_closed = false, m_stopped = false;
};
}

ByteSource FromFile(int fd)
{
    return [fd](unsigned char* buffer, size_t room, size_t& got) { return ReadUpTo(fd, buffer, room, got); };
}

bool WriteSealedText(const HeldFolder& folder, const TextPieces& text, const Secret& password,
                     FileIdentity* written, WriteFailure* failure, const FileForm& form)
{
    SealStream seal;
    unsigned char header[kHeaderLength];
    if (!seal.Begin(password.data(), password.size(), header, form.key))
    {
        if (failure)
            *failure = {WriteFailure::kProduce, 0};
        return false;
    }

    // This thread hands the text over piece by piece while another seals and writes it.
    PieceQueue queue;
    bool saved = false;
    std::thread writer([&] {
        saved = ReplaceFile(
            folder,
            [&](const ByteSink& file) {
                ArmourWriter sink(form.armour, file);
                if (!sink.Write(header, sizeof header))
                    return false;
                // Ciphertext only passes through here, in pieces small enough to stay in the caches.
                const size_t step = 1 << 16;
                std::vector<unsigned char> out(step + kBlockLength);
                TextPiece piece;
                while (queue.Pop(piece))
                {
                    for (size_t done = 0; done < piece.size();)
                    {
                        int now = static_cast<int>(std::min(step, piece.size() - done));
                        int n = seal.Update(reinterpret_cast<const unsigned char*>(piece.data()) + done, now,
                                            out.data());
                        if (n < 0 || !sink.Write(out.data(), static_cast<size_t>(n)))
                            return false;
                        done += static_cast<size_t>(now);
                    }
                }
                int n = seal.Final(out.data());
                return n >= 0 && sink.Write(out.data(), static_cast<size_t>(n)) && sink.Finish();
            },
            written, failure);
        queue.Stop();
    });
    for (TextPiece piece; text(piece);)
        if (!queue.Push(std::move(piece)))
            break;
    queue.Close();
    writer.join();
    return saved;
}

