#pragma once
// Memory for secret bytes (document text, passwords): wiped before it goes back to the allocator, also when a
// container grows and moves its contents.

#include <atomic>
#include <cstddef>
#include <new>
#include <openssl/crypto.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

template <class T>
struct WipingAllocator
{
    using value_type = T;

    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept
    {
        OPENSSL_cleanse(p, n * sizeof(T));
        ::operator delete(p);
    }

    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const WipingAllocator<U>&) const noexcept
    {
        return false;
    }
};

using SecretBytes = std::vector<char, WipingAllocator<char>>;

// A piece of plain text with one owner, wiped when it goes and then freed by the function it came with, so that it
// passes from thread to thread without a copy. A borrowed piece only points at bytes someone else owns and wipes.
class TextPiece
{
public:
    using Free = void (*)(char* data);

    TextPiece() = default;
    TextPiece(char* data, std::size_t size, Free free) noexcept : m_data(data), m_size(size), m_free(free) {}
    static TextPiece Borrowed(const char* data, std::size_t size)
    {
        TextPiece piece;
        piece.m_data = const_cast<char*>(data);
        piece.m_size = size;
        return piece;
    }
    TextPiece(TextPiece&& other) noexcept { Swap(other); }
    TextPiece& operator=(TextPiece&& other) noexcept
    {
        TextPiece gone(std::move(other));
        Swap(gone);
        return *this;
    }
    ~TextPiece()
    {
        if (m_free && m_data)
        {
            OPENSSL_cleanse(m_data, m_size);
            m_free(m_data);
        }
    }

    const char* data() const { return m_data ? m_data : ""; }
    std::size_t size() const { return m_size; }

private:
    void Swap(TextPiece& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_free, other.m_free);
    }

    char* m_data = nullptr;
    std::size_t m_size = 0;
    Free m_free = nullptr;
};

// Set once the system refused to hold a password's memory (no right to lock memory, or its limit reached): a
// password may then reach swap, which the person is to be told.
inline std::atomic<bool> g_secretLockRefused{false};

// Memory for a password: whole pages of its own, held in memory (mlock) while in use so that they never reach
// swap, and wiped before they go. (Pages of its own, since an unlock would free the lock of any other secret on a
// shared page.) Where the system refuses the lock (a limit reached), the bytes are still wiped.
template <class T>
struct LockingAllocator
{
    using value_type = T;

    LockingAllocator() = default;
    template <class U>
    LockingAllocator(const LockingAllocator<U>&) noexcept
    {
    }

    static std::size_t Page()
    {
        static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return page;
    }
    static std::size_t Pages(std::size_t n)
    {
        return (n * sizeof(T) + Page() - 1) / Page() * Page();
    }
    T* allocate(std::size_t n)
    {
        void* p = ::operator new(Pages(n), std::align_val_t(Page()));
        if (mlock(p, Pages(n)) != 0)
            g_secretLockRefused = true;
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        OPENSSL_cleanse(p, Pages(n));
        munlock(p, Pages(n));
        ::operator delete(p, std::align_val_t(Page()));
    }

    template <class U>
    bool operator==(const LockingAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const LockingAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A password as the UTF-8 bytes it was typed in, from the prompt to the key derivation: one owner, wiped when
// it goes; copies are owned and wiped the same way. There is no conversion to any other form.
class Secret
{
public:
    Secret() = default;
    Secret(const char* utf8, std::size_t size) : m_bytes(utf8, utf8 + size) {}
    Secret(const char* utf8) : Secret(utf8, std::char_traits<char>::length(utf8)) {}

    // Never null, also when empty: the key derivation takes a null password for no derivation at all.
    const unsigned char* data() const
    {
        static const char none = 0;
        return reinterpret_cast<const unsigned char*>(m_bytes.empty() ? &none : m_bytes.data());
    }
    int size() const { return static_cast<int>(m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }
    void clear() { decltype(m_bytes)().swap(m_bytes); }

    // Compared in time that does not depend on where the bytes differ.
    bool operator==(const Secret& o) const
    {
        return m_bytes.size() == o.m_bytes.size() &&
               (m_bytes.empty() || CRYPTO_memcmp(m_bytes.data(), o.m_bytes.data(), m_bytes.size()) == 0);
    }
    bool operator!=(const Secret& o) const { return !(*this == o); }

private:
    std::vector<char, LockingAllocator<char>> m_bytes;
};
