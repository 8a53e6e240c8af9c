#include "bench/editor_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>
#include <wx/app.h>
#include <wx/xrc/xmlres.h>

double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of several runs; prepare runs untimed before each.
double Median(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        prepare();
        times.push_back(Seconds(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// About 10 MB of lines of words; Japanese text when japanese is true. Every line holds "the" (or "の").
std::string Document(bool japanese)
{
    const char* const ascii[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and", "cat"};
    const char* const kana[] = {"の", "日本語", "文章", "検索", "置換", "テキスト", "秘密", "鍵", "と", "窓"};
    std::string text;
    text.reserve(10u << 20);
    unsigned seed = 7;
    while (text.size() < (10u << 20))
    {
        text += japanese ? kana[0] : ascii[0];
        for (int w = 0; w < 11; ++w)
        {
            seed = seed * 1103515245 + 12345;
            text += ' ';
            text += japanese ? kana[(seed >> 16) % 10] : ascii[(seed >> 16) % 10];
        }
        text += '\n';
    }
    return text;
}

int failures = 0;

void Report(const char* what, double ours, double theirs, double goal)
{
    double ratio = ours / theirs;
    bool ok = ratio <= goal;
    failures += !ok;
    bool small = theirs < 1e-3;
    double scale = small ? 1e6 : 1e3;
    std::printf("  %-52s %8.1f %s / %8.1f %s = %5.2f  (goal <= %.2f) %s\n", what, ours * scale, small ? "us" : "ms",
                theirs * scale, small ? "us" : "ms", ratio, goal, ok ? "meets the goal" : "ABOVE THE GOAL");
}

void ReportTime(const char* what, double seconds, double goal)
{
    bool ok = seconds <= goal;
    failures += !ok;
    std::printf("  %-52s %8.2f ms                  (goal <= %.0f ms) %s\n", what, seconds * 1e3, goal * 1e3,
                ok ? "meets the goal" : "ABOVE THE GOAL");
}

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0)
    {
        bytes.resize(static_cast<size_t>(st.st_size));
        if (read(fd, &bytes[0], bytes.size()) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    if (fd >= 0)
        close(fd);
    return bytes;
}

// Well-formed UTF-8, checked the simplest way a program would.
bool IsUtf8Text(const unsigned char* s, size_t n)
{
    return g_utf8_validate(reinterpret_cast<const char*>(s), static_cast<gssize>(n), nullptr) != 0;
}

void Settle()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
}

// Until the view has laid out everything it will (its background layout runs in idle time and on the frame
// clock): nothing to do over a few frames in a row.
void SettleLayout()
{
    for (int quiet = 0; quiet < 3;)
    {
        bool busy = wxTheApp->Pending();
        Settle();
        g_usleep(20000);
        quiet = busy ? 0 : quiet + 1;
    }
}

// One key press as the text view handles it: a user action that inserts at the caret.
void TypeKey(GtkTextBuffer* buffer)
{
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", 1, TRUE);
    gtk_text_buffer_end_user_action(buffer);
}

// What the update rules ask of the editor when the menu is refreshed.
void Rules(MyFrame* frame)
{
    for (const char* item : {"mi_undo", "mi_cut", "mi_copy", "mi_paste", "mi_delete", "mi_find", "mi_find_next",
                             "mi_wrap", "mi_statusbar"})
    {
        wxUpdateUIEvent event(wxXmlResource::GetXRCID(item));
        frame->ProcessWindowEvent(event);
    }
}
