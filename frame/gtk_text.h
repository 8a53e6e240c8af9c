#pragma once
// Text that GTK handed out (g_malloc'ed UTF-8): owned here, wiped and freed when it goes.

#include <cstddef>

class GtkText
{
public:
    GtkText() = default;
    // Takes text, of bytes bytes, from GTK.
    GtkText(char* text, size_t bytes) : m_text(text), m_bytes(bytes) {}
    // Takes a NUL-terminated text from GTK.
    explicit GtkText(char* text);
    GtkText(GtkText&& other) noexcept : m_text(other.m_text), m_bytes(other.m_bytes) { other.m_text = nullptr; }
    GtkText& operator=(GtkText&& other) noexcept;
    ~GtkText();

    const char* data() const { return m_text ? m_text : ""; }
    size_t size() const { return m_bytes; }

private:
    void Wipe();

    char* m_text = nullptr;
    size_t m_bytes = 0;
};
