#pragma once
// Memory for secret bytes (document text, passwords): wiped before it goes back to the allocator, also when a
// container grows and moves its contents.

#include <cstddef>
#include <new>
#include <openssl/crypto.h>
#include <string>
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
