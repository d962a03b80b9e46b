#pragma once

class QWidget;

namespace notavo {

class TPadMemo;

// What a feature of the notes window (find and replace, insert commands, reminders, the
// desktop display, ...) may see of it: the pages' editors and the window that owns its
// dialogs. The notes window implements it; features never reach the whole window.
class INotesHost
{
public:
    virtual ~INotesHost() = default;

    // The editor of the page on screen, made when needed; nullptr when there is no page.
    virtual TPadMemo *ActiveEditor() const = 0;
    // The editor of page index (0 ≤ index < PageCount()), made when needed.
    virtual TPadMemo *EditorAt(int index) const = 0;
    virtual int PageCount() const = 0;
    // The window that owns the feature's dialogs and message boxes.
    virtual QWidget *OwnerWindow() = 0;
};

} // namespace notavo
