// Whatever the program frees is wiped first, its own memory and the toolkit's alike: the text passes through
// many of GTK's and Pango's buffers, and a freed one would keep the words until the allocator hands it out
// again (a free list keeps a block as it was). Defining free and realloc in the program puts these in the place
// of the C library's for every library it loads; both end in the library's own. GLib's slice allocator (before
// GLib 2.76) keeps freed blocks in lists of its own: the toolkit's frees there are wiped on their way.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <glib.h>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

namespace
{
// The word before a block: its chunk's size, with the allocator's flags in the three low bits.
size_t Header(void* block)
{
    return static_cast<size_t*>(block)[-1];
}

// Blocks the allocator maps on their own go back to the system whole, which hands them to no one unwiped.
bool MappedOnItsOwn(void* block)
{
    return (Header(block) & 2) != 0;
}

// What malloc_usable_size says of a block in use the allocator did not map on its own: its chunk less the size
// word. Every block the program frees passes here, most of them a few bytes long; the call would cost more.
size_t UsableInTheHeap(void* block)
{
    return (Header(block) & ~size_t{7}) - sizeof(size_t);
}

void Wipe(void* block, size_t from, size_t to)
{
    if (to > from)
    {
        char* start = static_cast<char*>(block) + from;
        memset(start, 0, to - from);
        // The compiler must take the zeros as read: the block is freed next.
        asm volatile("" : : "r"(start) : "memory");
    }
}
}

void free(void* block)
{
    if (block && !MappedOnItsOwn(block))
        Wipe(block, 0, UsableInTheHeap(block));
    __libc_free(block);
}

void* realloc(void* block, size_t size)
{
    if (!block)
        return __libc_malloc(size);
    if (size == 0)
    {
        free(block);
        return nullptr;
    }
    size_t old = malloc_usable_size(block);
    if (size <= old)
    {
        // A shrink may give the tail back as a block of its own.
        if (!MappedOnItsOwn(block))
            Wipe(block, size, old);
        return __libc_realloc(block, size);
    }
    // Growing could move the block and leave the old one unwiped: the move is made here.
    void* moved = __libc_malloc(size);
    if (!moved)
        return nullptr;
    memcpy(moved, block, old);
    free(block);
    return moved;
}

void g_slice_free1(gsize size, gpointer block)
{
    using Free = void (*)(gsize, gpointer);
    static Free next = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "g_slice_free1"));
    if (block)
        Wipe(block, 0, size);
    next(size, block);
}

void g_slice_free_chain_with_offset(gsize size, gpointer chain, gsize linkAt)
{
    using FreeChain = void (*)(gsize, gpointer, gsize);
    static FreeChain next = reinterpret_cast<FreeChain>(dlsym(RTLD_NEXT, "g_slice_free_chain_with_offset"));
    // The links stay: the allocator follows them.
    for (gpointer block = chain; block;)
    {
        gpointer following = *reinterpret_cast<gpointer*>(static_cast<char*>(block) + linkAt);
        Wipe(block, 0, linkAt);
        Wipe(block, linkAt + sizeof(gpointer), size);
        block = following;
    }
    next(size, chain, linkAt);
}
}

#endif
