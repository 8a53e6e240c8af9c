#pragma once
// The person's input held back for a moment and handed on later, in its order: keys typed while a new editor
// waits for its text, or while the password prompt for a dropped file is still on its way.

#include <functional>
#include <vector>

typedef union _GdkEvent GdkEvent;
typedef struct _GtkWidget GtkWidget;

class HeldInput
{
public:
    enum Kinds
    {
        kKeys,     // key presses and releases
        kAllInput  // keys, clicks, scrolls and touches
    };
    // Holds events of kinds while it lives and holdNow says so; every other event is handled as it comes.
    HeldInput(Kinds kinds, std::function<bool()> holdNow);
    // Hands what it holds on to where it was going, in its order.
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // Throws away what it holds, and holds nothing more.
    void Discard();
    // Handles the keys it holds in the window of toplevel now, in their order, and holds nothing more.
    void GiveTo(GtkWidget* toplevel);

private:
    static void Hold(GdkEvent* event, void* data);
    void Stop();

    Kinds m_kinds;
    std::function<bool()> m_holdNow;
    std::vector<GdkEvent*> m_held;
    bool m_holding = true;
};
