/*
 * Wipes a GTK string before freeing it, both on destruction and when another's text is moved in.
 */
#include "frame/gtk_text.h"

#include <cstring>
#include <glib.h>
#include <openssl/crypto.h>

GtkText::GtkText(char* text) : m_text(text), m_bytes(text ? strlen(text) : 0) {}

GtkText& GtkText::operator=(GtkText&& other) noexcept
{
    if (this != &other)
    {
        Wipe();
        m_text = other.m_text;
        m_bytes = other.m_bytes;
        other.m_text = nullptr;
    }
    return *this;
}

GtkText::~GtkText()
{
    Wipe();
}

void GtkText::Wipe()
{
    if (m_text)
    {
        // Unlike a plain memset, this is not optimised away before the free.
        OPENSSL_cleanse(m_text, m_bytes);
        g_free(m_text);
    }
    m_text = nullptr;
    m_bytes = 0;
}
