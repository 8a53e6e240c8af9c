#pragma once
// What the tests and the benchmarks reach in the main window that a person reaches only through its dialogs.

#include "editor/editor.h"
#include "frame/chooser.h"
#include "frame/frame.h"

struct FrameAccess
{
    // Opens path under password, as the open flow does once the password is given.
    static bool Open(MyFrame& frame, const wxString& path, const Secret& password)
    {
        DocumentFile file;
        return file.Examine(PathBytes(path)).Done() && frame.Load(file, password).Done();
    }
    // Saves under path and password, as Save As does once everything is asked.
    static bool Save(MyFrame& frame, const wxString& path, const Secret& password)
    {
        return frame.WritePlannedSave(DiskDocument::PlanSaveAs(PathBytes(path)), &password, nullptr);
    }
};

// The editor a window shows among its children (while a document loads, a second one waits hidden); null when
// there is none.
inline Editor* ShownEditor(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
        if (Editor* editor = dynamic_cast<Editor*>(child); editor && editor->IsShown())
            return editor;
    return nullptr;
}
