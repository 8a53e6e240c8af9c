#pragma once
// The watch over the window while a document is being read or written. The toolkit's own busy cursor, when it
// ends, has the text view restore its cursor by laying out and redrawing all of its text, which takes long
// over a large document; this one only puts the text view's own cursor back.

typedef struct _GdkWindow GdkWindow;
class wxTextCtrl;
class wxWindow;

class BusyCursor
{
public:
    BusyCursor(wxWindow* window, wxTextCtrl* text);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    GdkWindow* m_window;
    GdkWindow* m_text;
};
